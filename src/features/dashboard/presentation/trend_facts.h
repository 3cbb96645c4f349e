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

private:
    tendance::SalesTrend m_trend;
};
