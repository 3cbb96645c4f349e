#include "shared/sharing/pick_image.h"

#include "core/sharing/file_io.h"
#include "core/sharing/image_reduction.h"
#include "shared/sharing/file_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace {
constexpr int kPickedWidth = 1024;
constexpr int kPickedQuality = 80;
} // namespace

std::optional<ImageSource> demanderLaSourceDeLImage(QWidget* screen)
{
    Q_UNUSED(screen);
    return ImageSource::Fichiers;
}

QCoro::Task<QString> askPicturePath(QWidget* screen)
{
    const QPointer<QWidget> shown(screen);
    if (!demanderLaSourceDeLImage(screen))
        co_return QString();
    auto asking = FileDialogs::shared().askImagePath(screen);
    const QString path = co_await std::move(asking);
    co_return shown ? path : QString();
}

QCoro::Task<std::optional<PickedImage>> pickImageFromUser(QWidget* screen, ShowMessage showMessage)
{
    const bool hasScreen = screen != nullptr;
    const QPointer<QWidget> shown(screen);
    if (!demanderLaSourceDeLImage(screen))
        co_return std::nullopt;
    const QString path = co_await FileDialogs::shared().askImagePath(screen);
    if (path.isEmpty())
        co_return std::nullopt;
    const QByteArray bytes = co_await readWholeFile(path);
    std::optional<PickedImage> picked = co_await reduireSiLaPlateformeNeLaFaitPas(bytes, kPickedWidth, kPickedQuality);
    if (picked && isUploadableImageType(picked->contentType))
        co_return picked;
    if (showMessage && (shown || !hasScreen))
        showMessage(refusDeLImage(), kImageRefusalDuration);
    co_return std::nullopt;
}
