#pragma once

#include "features/dashboard/domain/shop_dashboard.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

// One period's line of the view of every shop; the compact form has no profit.
QWidget* summaryPeriodRow(const QString& label, int salesCount, double revenue, const QString& currency,
    std::optional<double> estimatedProfit, bool compact);
// A pill in the score's band colour with the rounded score.
QWidget* healthScoreBadge(double score);
// One totals card per currency, summing every shop.
QWidget* currencyTotalCard(const CurrencyTotal& total);
// One shop: its health band, three periods, stock and debt alerts; tappable only with `open`.
QWidget* shopSummaryCard(const ShopPerformanceSummary& summary, std::function<void()> open);
// The shops from the lowest health score (unrounded) to the highest; equal scores keep their order.
QList<ShopPerformanceSummary> classeesParSante(QList<ShopPerformanceSummary> shops);
// "3 produit(s) en alerte stock, dont 1 épuisé(s)", none without a low-stock count.
std::optional<QString> alerteStock(const ShopPerformanceSummary& summary);
std::optional<QString> alerteDette(const ShopPerformanceSummary& summary);
