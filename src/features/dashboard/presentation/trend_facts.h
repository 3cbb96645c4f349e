#pragma once

#include "features/dashboard/domain/sales_trend.h"

#include <QWidget>
#include <optional>

// The facts under the sales trend ("tendance-reperes"): the best point, the average per day with the
// points without a sale, the average per sale.
class TrendFacts : public QWidget
{
    Q_OBJECT
public:
    explicit TrendFacts(tendance::SalesTrend trend, QWidget* parent = nullptr);

    // "mardi 7 janvier", "semaine du 6 janvier", "janvier"; none without a period.
    static std::optional<QString> nomDuPoint(std::optional<tendance::TrendPeriod> period, const QDate& date);
    // "1 jour sans vente", "2 semaines sans vente", "2 mois sans vente"; none at 0.
    static std::optional<QString> pointsSansVente(const tendance::SalesTrend& trend);

private:
    tendance::SalesTrend m_trend;
};
