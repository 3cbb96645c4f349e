/*
 * Fetches a shop's logo, checks that it is a readable picture, and draws it as a rounded square in
 * a label. The label starts with an icon, and its constructor starts load only for a shop that has
 * a logo. load waits for chargerLogo, then replaces the icon with the result of logoArrondi; when
 * no bytes come back, the icon stays.
 */
#include "features/shop/presentation/logo_de_boutique.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "shared/widgets/screen_guard.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

QCoro::Task<std::optional<QByteArray>> chargerLogo(ProviderContainer& container, Shop shop)
{
    std::optional<QByteArray> bytes;
    if (!shop.hasLogo)
        co_return bytes;
    try {
        auto reading = container.read(shopRepositoryProvider).getShopLogo(shop.organizationId, shop.id);
        bytes = co_await std::move(reading);
    } catch (...) {
        // Whatever was thrown, of any type, becomes "no logo", so callers have no exception to
        // handle from the request.
        bytes.reset();
    }
    // Bytes that do not decode as an image are dropped here, so the label never swaps its icon for
    // an empty picture.
    if (bytes && QImage::fromData(*bytes).isNull())
        bytes.reset();
    co_return bytes;
}

QPixmap logoArrondi(const QByteArray& bytes, int side, qreal radius, qreal ratio)
{
    const QImage picture = QImage::fromData(bytes);
    // The drawing is done in device pixels: a side of 36 at a ratio of 1.5 gives 54 pixels, and a
    // radius of 8 becomes 12.
    const int pixels = qRound(side * ratio);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    if (!picture.isNull()) {
        const QImage filled = picture.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius * ratio, radius * ratio);
        painter.setClipPath(clip);
        // The scaled picture covers the square and overflows on one axis at most. A 200 x 100
        // picture for 54 pixels becomes 108 x 54 and is drawn at x = (54 - 108) / 2 = -27, which
        // cuts 27 pixels off each side.
        painter.drawImage(QPoint((pixels - filled.width()) / 2, (pixels - filled.height()) / 2), filled);
    }
    // Set after the painting: set earlier, the painter would work in logical units and the sizes
    // above would be scaled twice.
    result.setDevicePixelRatio(ratio);
    return result;
}

LogoDeBoutique::LogoDeBoutique(ProviderContainer& container, const Shop& shop, int side, QWidget* parent)
    : QLabel(parent), m_side(side)
{
    setObjectName(QStringLiteral("logo-boutique"));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel#logo-boutique { background: %1; border-radius: 8px; }")
                      .arg(AppColors::lightGreen.name()));
    // The icon takes two thirds of the side, 24 for 36. The multiplication comes first because 2 /
    // 3 alone is 0 in integers.
    setPixmap(appIcon(AppIcon::storefront, AppColors::primary, side * 2 / 3).pixmap(side * 2 / 3));
    if (shop.hasLogo)
        load(container, shop);
}

// `shop` is taken by value, as the constructor's reference may no longer be valid when the
// coroutine resumes.
QCoro::Task<> LogoDeBoutique::load(ProviderContainer& container, Shop shop)
{
    const ScreenGuard guard(this);
    auto reading = chargerLogo(container, shop);
    const std::optional<QByteArray> bytes = co_await guard(reading);
    if (!bytes)
        co_return;
    m_showsLogo = true;
    // Removes the green background, which would otherwise show through the transparent corners of
    // the logo.
    setStyleSheet({});
    setPixmap(logoArrondi(*bytes, m_side, 8, devicePixelRatioF()));
}

#include "moc_logo_de_boutique.cpp"
