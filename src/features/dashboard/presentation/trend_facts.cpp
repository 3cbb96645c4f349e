/*
 * Lays out, once and in the constructor, a column of labelled rows computed from a sales trend.
 * One helper builds each row as an icon, a label with an optional grey detail, and a right-aligned
 * amount. Rows without a meaningful figure are left out, and nothing here updates them later.
 */
#include "features/dashboard/presentation/trend_facts.h"
#include "design/app_theme.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "features/dashboard/domain/statement_wording.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget* repere(AppIcon icon, const QString& label, const std::optional<QString>& detail, const QString& value)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tendance-repere"));
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 4, 0, 4);
    r->setSpacing(8);
    auto* i = new QLabel;
    i->setPixmap(appIcon(icon, AppColors::neutralGrey, 18).pixmap(18, 18));
    r->addWidget(i, 0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(0);
    textes->addWidget(styledLabel(label, TextRole::bodyMedium));
    // Without a detail no second label is added, so the row keeps the height of one line of text.
    if (detail)
        textes->addWidget(styledLabel(*detail, TextRole::bodySmall, AppColors::neutralGrey));
    // Stretch 3 against 2 for the value: the text column gets the larger share of the spare width.
    r->addLayout(textes, 3);
    QLabel* v = styledLabel(value, TextRole::labelLarge);
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    r->addWidget(v, 2);
    return w;
}

} // namespace

TrendFacts::TrendFacts(tendance::SalesTrend trend, QWidget* parent) : QWidget(parent), m_trend(std::move(trend))
{
    setObjectName(QStringLiteral("tendance-reperes"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Read from the member, because the parameter has been moved from by now.
    const tendance::SalesTrend& t = m_trend;
    if (const std::optional<tendance::TrendPoint> best = t.bestPoint()) {
        // "Semaine" is feminine, so the quarter needs its own wording; the other periods join
        // "Meilleur" to their unit.
        const QString label = t.period == tendance::TrendPeriod::quarter
            ? QStringLiteral("Meilleure semaine")
            : QStringLiteral("Meilleur ") + tendance::uniteDe(t.period);
        l->addWidget(repere(AppIcon::statistics, label, tendance::nomDuPoint(t.period, best->periodStart.date()),
            formatMoneyForDocument(best->revenue, t.currency)));
    }
    l->addWidget(repere(AppIcon::calendar, QStringLiteral("En moyenne par jour"), tendance::pointsSansVente(t),
        formatMoneyForDocument(t.averagePerDay(), t.currency)));
    // The count is the divisor below, so a trend with no sales gets no row.
    if (t.totalSalesCount != 0)
        l->addWidget(repere(AppIcon::receipt, QStringLiteral("Par client, en moyenne"), std::nullopt,
            formatMoneyForDocument(t.totalRevenue / t.totalSalesCount, t.currency)));
}

#include "moc_trend_facts.cpp"
