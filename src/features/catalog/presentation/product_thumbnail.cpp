/*
 * Paints a product's square picture and loads its photo only when the widget is first shown. Until
 * an image is there, paintEvent draws a tinted placeholder from a cache shared by all thumbnails.
 * setProduct lets a list reuse the widget: it drops the image, outdates the pending read and
 * starts another at once or at the next show. m_loadAsked keeps repeated shows from reading again.
 */
#include "features/catalog/presentation/product_thumbnail.h"

#include "design/app_icons.h"
#include "design/palette_produits.h"
#include "features/catalog/data/catalog_providers.h"
#include "shared/widgets/screen_guard.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

// The placeholder of one colour and size, drawn once: a list paints dozens at every frame, and filling a rounded
// square with antialiasing was most of painting one.
QPixmap placeholder(const QColor& colour, int size, qreal ratio)
{
    static QHash<quint64, QPixmap> drawn;
    // Six colours and a few sizes; a cap keeps an odd caller from growing it without end.
    static constexpr qsizetype kDrawnAtMost = 256;
    // Colour takes the high 32 bits, size the next 16, and the pixel ratio in hundredths the low
    // ones: 1.25 gives 125. The ratio is needed because size 40 takes 40 pixels at 1.0 but 50 at
    // 1.25.
    const quint64 key = (quint64(colour.rgba()) << 32) | (quint64(quint16(size)) << 16) | quint64(qRound(ratio * 100));
    if (const auto known = drawn.constFind(key); known != drawn.cend())
        return *known;
    QPixmap pixmap(qCeil(size * ratio), qCeil(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, size, size), 8, 8);
    QColor tint = colour;
    tint.setAlphaF(0.16f);
    painter.fillPath(rounded, tint);
    // Keeps the icon in proportion in whole pixels: size 40 gives 22 with a margin of 9, size 64
    // gives 35 with a margin of 14.
    const int icon = 22 * size / 40;
    appIcon(AppIcon::inventory, colour, icon).paint(&painter, QRect((size - icon) / 2, (size - icon) / 2, icon, icon));
    painter.end();
    if (drawn.size() >= kDrawnAtMost)
        drawn.clear();
    return *drawn.insert(key, pixmap);
}

} // namespace

ProductThumbnail::ProductThumbnail(
    ProviderContainer& container, QString shopId, QString productId, bool hasPhoto, int size, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shopId(std::move(shopId)),
      m_productId(std::move(productId)),
      m_hasPhoto(hasPhoto),
      m_size(size)
{
    setObjectName(QStringLiteral("vignette-") + m_productId);
    setFixedSize(size, size);
}

void ProductThumbnail::setProduct(QString shopId, QString productId, bool hasPhoto)
{
    // Stored before the early return, so a later read uses the new shop even when the product is
    // the same.
    m_shopId = std::move(shopId);
    if (productId == m_productId && hasPhoto == m_hasPhoto)
        return;
    m_productId = std::move(productId);
    m_hasPhoto = hasPhoto;
    m_image = QImage();
    // A read under way for the former product can still end after this; load() then finds its
    // request outdated and leaves the image alone.
    m_photoRequest.outdateAll();
    update();
    if (isVisible())
        load();
    else
        m_loadAsked = false;
}

void ProductThumbnail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadAsked)
        load();
}

QCoro::Task<> ProductThumbnail::load()
{
    // Set before the photo check, so a product without a photo is not asked about again at each
    // show.
    m_loadAsked = true;
    if (!m_hasPhoto)
        co_return;
    const ScreenGuard guard(this);
    const quint64 request = m_photoRequest.begin();
    std::optional<QByteArray> bytes;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).productPhoto(m_productId, m_shopId);
        bytes = co_await guard(reading);
    } catch (const std::exception&) {
    }
    // Checked after failures too, so a late error cannot wipe the photo of the product now shown.
    if (!m_photoRequest.isLatest(request))
        co_return;
    m_image = bytes ? QImage::fromData(*bytes) : QImage();
    update();
    emit photoLoaded();
}

void ProductThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.drawPixmap(0, 0, placeholder(couleurDeProduit(m_productId), m_size, devicePixelRatio()));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 8, 8);
    // Scaled to cover the square, then cropped to it.
    const QImage scaled = m_image.scaled(m_size, m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // With size 40, an 80 by 60 photo is scaled to 53 by 40, and the crop starts at x = 6, y = 0.
    const QRect source((scaled.width() - m_size) / 2, (scaled.height() - m_size) / 2, m_size, m_size);
    painter.setClipPath(rounded);
    painter.drawImage(box, scaled, source);
}

#include "moc_product_thumbnail.cpp"
