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

// Lets the user choose a picture file and brings it down to 1024 pixels wide (JPEG at quality 80, or PNG
// when it uses transparency). None when the user cancels, or when the file does not decode as a picture:
// then `showMessage` gets the refusal for 4 seconds, if `screen` is still there.
QCoro::Task<std::optional<PickedImage>> pickImageFromUser(QWidget* screen, ShowMessage showMessage);
