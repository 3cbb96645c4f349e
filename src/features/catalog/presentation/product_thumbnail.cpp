#include "features/catalog/presentation/product_thumbnail.h"

#include "design/app_icons.h"
#include "design/palette_produits.h"
#include "features/catalog/data/catalog_providers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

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
    m_shopId = std::move(shopId);
    if (productId == m_productId && hasPhoto == m_hasPhoto)
        return;
    m_productId = std::move(productId);
    m_hasPhoto = hasPhoto;
    m_image = QImage();
    m_generation += 1;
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
    m_loadAsked = true;
    if (!m_hasPhoto)
        co_return;
    QPointer<ProductThumbnail> self(this);
    const int generation = m_generation;
    std::optional<QByteArray> bytes;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).productPhoto(m_productId, m_shopId);
        bytes = co_await std::move(reading);
    } catch (...) {
    }
    if (!self || generation != m_generation)
        co_return;
    m_image = bytes ? QImage::fromData(*bytes) : QImage();
    update();
    emit photoLoaded();
}

void ProductThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 8, 8);
    if (!m_image.isNull()) {
        // Scaled to cover the square, then cropped to it.
        const QImage scaled = m_image.scaled(m_size, m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect source((scaled.width() - m_size) / 2, (scaled.height() - m_size) / 2, m_size, m_size);
        painter.setClipPath(rounded);
        painter.drawImage(box, scaled, source);
        return;
    }
    const QColor colour = couleurDeProduit(m_productId);
    QColor tint = colour;
    tint.setAlphaF(0.16f);
    painter.fillPath(rounded, tint);
    const int icon = 22 * m_size / 40;
    appIcon(AppIcon::inventory, colour, icon)
        .paint(&painter, QRect((m_size - icon) / 2, (m_size - icon) / 2, icon, icon));
}

#include "moc_product_thumbnail.cpp"
