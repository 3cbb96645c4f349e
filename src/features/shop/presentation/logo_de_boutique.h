#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QLabel>
#include <QPixmap>
#include <optional>

// The shop's logo from the server; none when it has none or cannot be read (no message: it is decoration).
QCoro::Task<std::optional<QByteArray>> chargerLogo(ProviderContainer& container, Shop shop);

// The picture cropped to fill a square of `side` with corners rounded at `radius`.
QPixmap logoArrondi(const QByteArray& bytes, int side, qreal radius, qreal ratio);

// The logo zone of the shop's app bar: the shop's icon, replaced by its logo once loaded.
class LogoDeBoutique : public QLabel
{
    Q_OBJECT
public:
    LogoDeBoutique(ProviderContainer& container, const Shop& shop, int side = 36, QWidget* parent = nullptr);

    bool showsLogo() const { return m_showsLogo; }

private:
    QCoro::Task<> load(ProviderContainer& container, Shop shop);

    int m_side;
    bool m_showsLogo = false;
};
