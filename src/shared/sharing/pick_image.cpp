/*
 * Takes a picture from the user's choice of file to a reduced image ready for upload, or to a
 * French sentence saying why it was refused. The path comes from the shared file dialogs; the file
 * is then read, reduced, and its resulting type checked. Failures along that path become refusal
 * text rather than exceptions when the read fails. Because the screen can be destroyed while a
 * coroutine waits, it is held through a QPointer and tested again after the wait.
 */
#include "shared/sharing/pick_image.h"

#include "core/sharing/file_io.h"
#include "core/sharing/image_reduction.h"
#include "shared/sharing/file_dialogs.h"
#include "shared/widgets/navigator.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

constexpr int kPickedWidth = 1024;
constexpr int kPickedQuality = 80;

QString unreadablePicture(const QString& name)
{
    return QStringLiteral("L’image « %1 » n’a pas pu être lue : le fichier a été déplacé, supprimé ou n’est plus "
                          "lisible. Choisissez-la à nouveau.")
        .arg(name);
}

QString damagedPicture(const QString& name)
{
    return QStringLiteral("L’image « %1 » ne s’ouvre pas : le fichier est abîmé ou n’est pas une image. "
                          "Choisissez-en une autre.")
        .arg(name);
}

} // namespace

std::optional<ImageSource> demanderLaSourceDeLImage(QWidget* screen)
{
    Q_UNUSED(screen);
    return ImageSource::Fichiers;
}

QCoro::Task<QString> askPicturePath(QWidget* screen)
{
    // Turns null if the screen is destroyed while the dialog is open, in which case the chosen
    // path is dropped.
    const QPointer<QWidget> shown(screen);
    if (!demanderLaSourceDeLImage(screen))
        co_return QString();
    auto asking = FileDialogs::shared().askImagePath(screen);
    const QString path = co_await std::move(asking);
    co_return shown ? path : QString();
}

QCoro::Task<ChosenPicture> readChosenPicture(QString path, int maxWidth, int quality)
{
    const QString name = QFileInfo(path).fileName();
    std::optional<QByteArray> bytes;
    // Whatever the read throws leaves `bytes` unset, which is answered below as an unreadable
    // file.
    try {
        auto reading = readWholeFile(path);
        bytes = co_await std::move(reading);
    } catch (...) {
    }
    if (!bytes)
        co_return ChosenPicture { std::nullopt, unreadablePicture(name) };
    std::optional<PickedImage> reduced;
    // An empty file skips the reduction and is refused below according to the type its name
    // suggests.
    if (!bytes->isEmpty()) {
        auto reducing = reduireSiLaPlateformeNeLaFaitPas(*bytes, maxWidth, quality);
        reduced = co_await std::move(reducing);
    }
    // The type tested is that of the reduced bytes, not the one the file name announces.
    if (reduced && isUploadableImageType(reduced->contentType))
        co_return ChosenPicture { std::move(reduced), QString() };
    // Named as a picture the device takes, yet it does not open: damaged, or something else under that name.
    if (isUploadableImageType(imageContentTypeForPath(path)))
        co_return ChosenPicture { std::nullopt, damagedPicture(name) };
    co_return ChosenPicture { std::nullopt, refusDeLImage() };
}

void sayPictureRefused(QWidget* screen, const QString& refusal)
{
    if (Navigator* navigator = Navigator::of(screen))
        navigator->showSnackBar({ refusal, {}, {}, int(kImageRefusalDuration.count()), true });
}

QCoro::Task<std::optional<PickedImage>> pickImageFromUser(QWidget* screen, ShowMessage showMessage)
{
    // Noted before waiting: afterwards a null `shown` could mean either that no screen was given
    // or that it has been destroyed.
    const bool hasScreen = screen != nullptr;
    const QPointer<QWidget> shown(screen);
    if (!demanderLaSourceDeLImage(screen))
        co_return std::nullopt;
    auto asking = FileDialogs::shared().askImagePath(screen);
    const QString path = co_await std::move(asking);
    if (path.isEmpty())
        co_return std::nullopt;
    auto reading = readChosenPicture(path, kPickedWidth, kPickedQuality);
    ChosenPicture chosen = co_await std::move(reading);
    // A good picture is returned even if the screen has gone; only the refusal message depends on
    // it.
    if (chosen.picture)
        co_return std::move(chosen.picture);
    // Without a screen from the start, the refusal is still passed to `showMessage` when there is
    // one; a screen destroyed meanwhile silences both ways of saying it.
    if (shown || !hasScreen) {
        if (showMessage)
            showMessage(chosen.refusal, kImageRefusalDuration);
        else if (shown)
            sayPictureRefused(shown, chosen.refusal);
    }
    co_return std::nullopt;
}
