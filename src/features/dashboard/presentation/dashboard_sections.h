#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/shop_dashboard.h"

#include <QString>
#include <functional>

class QWidget;

// The sections of a shop's home below its greeting, each drawn from the figures read: built again whole when
// the figures or the width change.

// The key figures of the day and the month, with the month's profit detail (open when `benefitOpen`), the
// day's returns and the partial-profit warning. `width` is the home's (0 before it is laid out).
QWidget* buildKpiCards(const ShopDashboard& d, int width, bool benefitOpen, std::function<void(bool)> onBenefitToggled);
// The stock's state and its value: side by side when the home is wide enough.
QWidget* buildStockBlock(const ShopDashboard& d, int width);
// The month's best sellers, the first `count` of them, with the choice of how many (`onCount`).
QWidget* buildTopProductsSection(const ShopDashboard& d, int count, std::function<void(int)> onCount,
    ProviderContainer& container, const QString& shopId);
// The products under their minimum stock.
QWidget* buildLowStockCard(const ShopDashboard& d);
