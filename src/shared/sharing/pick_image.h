#pragma once

#include "core/sharing/picked_image.h"

#include <QCoroTask>
#include <chrono>
#include <functional>

class QWidget;

// Where a picture is taken from. The desktop has picture files only: the camera is never offered.
enum class ImageSource { Fichiers };

// Shows a message to the user for a while: screens pass their snack bar.
using ShowMessage = std::function<void(const QString& text, std::chrono::milliseconds duration)>;

inline constexpr std::chrono::milliseconds kImageRefusalDuration { 4000 };

// Always the picture files: no question is asked.
std::optional<ImageSource> demanderLaSourceDeLImage(QWidget* screen);

// The picture file the user chooses, the source asked first; empty when they cancel or `screen` is gone by then.
QCoro::Task<QString> askPicturePath(QWidget* screen);

// A picture file the user chose, read and brought down to `maxWidth` pixels wide (JPEG at `quality`, or PNG
// when it uses transparency); or, without one, why it is not taken, in French: the file can no longer be read
// (moved or deleted since it was chosen), it does not open as a picture (damaged, or not a picture at all
// under a picture's name), or it is of a kind the device does not take.
struct ChosenPicture
{
    std::optional<PickedImage> picture;
    QString refusal;
};
QCoro::Task<ChosenPicture> readChosenPicture(QString path, int maxWidth, int quality);

// How every screen says that a chosen picture is not taken: its snack bar, in the colour of a failure, for
// 4 seconds; nothing once `screen` is gone.
void sayPictureRefused(QWidget* screen, const QString& refusal);

// Lets the user choose a picture file and brings it down to 1024 pixels wide (JPEG at quality 80, or PNG
// when it uses transparency). None when the user cancels, or when the file is not taken: then the refusal is
// said for 4 seconds, if `screen` is still there, through `showMessage` (by default as every screen says it).
QCoro::Task<std::optional<PickedImage>> pickImageFromUser(QWidget* screen, ShowMessage showMessage = {});
