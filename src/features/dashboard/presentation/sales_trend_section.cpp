/*
 * Draws the sales trend shown on the home and loads the data behind it. TendanceDeLAccueil holds
 * the state: charger reads a trend, stores the outcome and emits change, and carte turns that
 * state into a new SalesTrendCard. The card reports back through two callbacks: a chosen period
 * goes through changerPeriode to a new load, while a chosen point is only stored for the next
 * card. SalesTrendChart works on its own copy of the trend and redraws its marker, bubble and
 * labels through placerSelection. The functions in tendance turn trend data into order, text,
 * colours, weights and curve points.
 */
#include "features/dashboard/presentation/sales_trend_section.h"
#include "core/formatting/taux_format.h"
#include "design/app_theme.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/providers/provider_container.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/domain/statement_wording.h"
#include "features/dashboard/presentation/trend_facts.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QAreaSeries>
#include <QChart>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

using namespace tendance;

namespace {

// Set by charger for a read that fails with a standard exception; the exception's own text is not
// shown.
const QString horsLigne = QStringLiteral("Hors ligne — aucune tendance des ventes en cache pour cette période.");

QString majuscule(const QString& s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// Day and month are padded to two digits: 5 March gives "05/03".
QString dateCourte(const QDate& d)
{
    return QStringLiteral("%1/%2").arg(d.day(), 2, 10, QChar(u'0')).arg(d.month(), 2, 10, QChar(u'0'));
}

// Returns the label it was given, so a label can be named inside the call that adds it to a
// layout.
QLabel* nommee(QLabel* l, const QString& nom)
{
    l->setObjectName(nom);
    return l;
}

QWidget* pastilleTendance(const QString& icone, const QString& texte, const QColor& couleur, const QColor& fond)
{
    auto* w = new QFrame;
    w->setObjectName(QStringLiteral("tendance-evolution"));
    // The selector names this frame only; a bare "background" rule would also reach the two labels
    // inside. HexArgb keeps the alpha of the colour, which the plain colour name drops.
    w->setStyleSheet(QStringLiteral("QFrame#tendance-evolution { background: %1; border-radius: 12px; }")
                         .arg(fond.name(QColor::HexArgb)));
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(8, 4, 8, 4);
    r->setSpacing(2);
    const QString style = QStringLiteral("color: %1; font-weight: bold; font-size: 12px;").arg(couleur.name());
    auto* i = new QLabel(icone);
    i->setStyleSheet(style);
    auto* t = new QLabel(texte);
    t->setObjectName(QStringLiteral("tendance-evolution-texte"));
    t->setStyleSheet(style);
    r->addWidget(i);
    r->addWidget(t);
    return w;
}

// The colour comes in by value, so the shared AppColors constants keep their own alpha.
QColor transparente(QColor c, double opacite)
{
    c.setAlphaF(opacite);
    return c;
}

// Three cases: no percentage to give (grey, with a tooltip saying why), zero or more (up arrow,
// primary colour), below zero (down arrow, error colour). A change of exactly zero takes the
// second case.
QWidget* badgeDeVariation(const SalesTrend& trend)
{
    const std::optional<double> v = variationEnPourcent(trend);
    if (!v) {
        QWidget* p = pastilleTendance(QStringLiteral("−"), QStringLiteral("Sans comparaison"), AppColors::neutralGrey,
            transparente(AppColors::neutralGrey, 0.12));
        p->setToolTip(
            QStringLiteral("Aucune vente sur la période précédente : l'évolution ne peut pas être calculée."));
        return p;
    }
    if (*v >= 0)
        return pastilleTendance(
            QStringLiteral("↑"), texteDeVariation(*v), AppColors::primary, transparente(AppColors::primary, 0.12));
    return pastilleTendance(QStringLiteral("↓"), texteDeVariation(*v), AppColors::error, AppColors::errorContainer);
}

// Total and number of sales on the left, badge on the right. The left column has stretch 1 and the
// badge 0, so spare width goes to the figures and the badge stays at its natural size against the
// top right.
QWidget* resume(const SalesTrend& trend)
{
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(0);
    gauche->addWidget(
        nommee(styledLabel(formatMoneyForDocument(trend.totalRevenue, trend.currency), TextRole::headlineSmall),
            QStringLiteral("tendance-total")));
    // The singular is used below 2, as French does for zero as well: "0 vente", "1 vente", "2
    // ventes". The span comes from the trend's own period, which can differ from the selected
    // button while a new period loads.
    const QString ventes = QString::number(trend.totalSalesCount)
        + (trend.totalSalesCount < 2 ? QStringLiteral(" vente") : QStringLiteral(" ventes")) + QStringLiteral(" sur ")
        + etendueDe(trend.period);
    QLabel* nombre = styledLabel(ventes, TextRole::bodySmall, AppColors::neutralGrey);
    gauche->addWidget(nombre);
    r->addLayout(gauche, 1);
    r->addWidget(badgeDeVariation(trend), 0, Qt::AlignTop);
    return w;
}

// One button per period, the chosen one filled. The buttons do not track the choice themselves: a
// new choice shows once the card is rebuilt with another `choisie`. `changer` is copied into each
// click handler and called unchecked, so it must hold a function.
QWidget* selecteur(TrendPeriod choisie, const std::function<void(TrendPeriod)>& changer)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tendance-periodes"));
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    for (TrendPeriod p : { TrendPeriod::week, TrendPeriod::month, TrendPeriod::quarter, TrendPeriod::year }) {
        auto* b = new QPushButton(libelleDe(p));
        b->setObjectName(QStringLiteral("tendance-periode-") + codeDe(p).toLower());
        b->setCheckable(true);
        b->setChecked(p == choisie);
        b->setStyleSheet(p == choisie
                ? QStringLiteral(
                    "QPushButton { background: %1; color: white; border: 1px solid %1; padding: 4px 12px; }")
                      .arg(AppColors::primary.name())
                : QStringLiteral(
                    "QPushButton { background: white; color: %1; border: 1px solid #C4C7C5; padding: 4px 12px; }")
                      .arg(AppColors::primary.name()));
        // A click has already toggled the checkable button, so its state is put back to what the
        // card was drawn with. This comes before changer(p), which can lead to the card being
        // replaced; the button must not be touched after that call.
        QObject::connect(b, &QPushButton::clicked, w, [changer, p, b, choisie] {
            b->setChecked(p == choisie);
            changer(p);
        });
        r->addWidget(b);
    }
    r->addStretch();
    return w;
}

// The line under the chart for one point: its date, revenue and number of sales. `index` must be a
// valid index of trend.points, since at() does not tolerate another.
QWidget* legendeDeSelection(const SalesTrend& trend, int index)
{
    const TrendPoint& p = trend.points.at(index);
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("tendance-point-choisi"));
    l->setTextFormat(Qt::RichText);
    // The label is rich text, so the date and the amount are escaped before they go into the
    // markup. All four values go into one arg call, which fills the markers in a single pass: a
    // "%" inside a value is not taken for another marker. That call takes strings, hence the
    // conversion of the count.
    l->setText(
        QStringLiteral("<span style='color:#757575;font-size:12px'>☝ %1 : </span>"
                       "<span style='color:%2;font-weight:bold;font-size:13px'>%3</span>"
                       "<span style='color:#757575;font-size:12px'>  ·  %4 vente(s)</span>")
            .arg(legendeDuPoint(trend.period, p.periodStart.date()).toHtmlEscaped(), AppColors::primary.name(),
                formatMoneyForDocument(p.revenue, trend.currency).toHtmlEscaped(), QString::number(p.salesCount)));
    return l;
}

// A stacked bar of the payment methods, then one row for each with its amount and share. Bar and
// rows walk the same sorted list, so segments and rows come in the same order and a method has the
// same colour in both.
QWidget* ventilation(const SalesTrend& trend)
{
    const QList<QPair<QString, double>> moyens = moyensDansLOrdre(trend.revenueByPaymentMethod);
    const QList<int> poids = poidsDesMoyens(moyens);
    double total = 0;
    for (const auto& m : moyens)
        total += m.second;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tendance-moyens"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(styledLabel(QStringLiteral("Par mode de paiement"), TextRole::labelMedium));
    auto* barre = new QWidget;
    barre->setFixedHeight(10);
    auto* b = new QHBoxLayout(barre);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(0);
    for (qsizetype i = 0; i < moyens.size(); ++i) {
        auto* s = new QFrame;
        s->setObjectName(QStringLiteral("tendance-segment-") + moyens.at(i).first);
        s->setStyleSheet(QStringLiteral("background: %1;").arg(couleurDuMoyen(moyens.at(i).first).name()));
        // The weight is a stretch factor: the layout divides the width in proportion. Weights 750
        // and 250 fill three quarters and one quarter of the bar.
        b->addWidget(s, poids.at(i));
    }
    l->addWidget(barre);
    l->addSpacing(8);
    for (const auto& [code, montant] : moyens) {
        auto* ligne = new QWidget;
        ligne->setObjectName(QStringLiteral("tendance-moyen-") + code);
        auto* r = new QHBoxLayout(ligne);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(4);
        auto* point = new QLabel(QStringLiteral("●"));
        point->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(couleurDuMoyen(code).name()));
        r->addWidget(point);
        r->addWidget(styledLabel(libelleDuMoyen(code), TextRole::bodySmall), 1);
        r->addWidget(
            styledLabel(formatAmountExact(montant) + u' ' + deviseEcrite(trend.currency), TextRole::labelMedium));
        // With a total of zero there is no share to compute, so the label stays empty instead of
        // dividing by zero. The minimum width below keeps the column aligned from row to row,
        // empty label included.
        QLabel* part
            = styledLabel(total > 0 ? formatPercent(montant / total, PercentRounding::wholeOfFraction) : QString(),
                TextRole::bodySmall, AppColors::neutralGrey);
        part->setMinimumWidth(36);
        part->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(part);
        l->addWidget(ligne);
    }
    return w;
}

} // namespace

namespace tendance {

// The sort is stable and works on a copy. Codes absent from the list all take the same rank, 6,
// after the six known ones, and so keep the order they came in. "CHEQUE", "CARD", "CASH" becomes
// "CASH", "CARD", "CHEQUE".
QList<QPair<QString, double>> moyensDansLOrdre(const QList<QPair<QString, double>>& moyens)
{
    static const QStringList ordre = { "CASH", "MOBILE_MONEY", "ORANGE_MONEY", "CARD", "CREDIT", "LAYAWAY" };
    QList<QPair<QString, double>> tries = moyens;
    std::stable_sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) {
        const auto rang = [](const QString& c) {
            const qsizetype i = ordre.indexOf(c);
            return i < 0 ? ordre.size() : i;
        };
        return rang(a.first) < rang(b.first);
    });
    return tries;
}

// An unknown code is returned as it is, so a new payment method still shows up under its raw code.
QString libelleDuMoyen(const QString& code)
{
    static const QHash<QString, QString> libelles
        = { { "CASH", "Espèces" }, { "MOBILE_MONEY", "Mobile Money" }, { "ORANGE_MONEY", "Orange Money" },
              { "CARD", "Carte bancaire" }, { "CREDIT", "Crédit" }, { "LAYAWAY", "Déjà versé (épargne)" } };
    return libelles.value(code, code);
}

// "CARD", "LAYAWAY" and unknown codes have no branch here and share the grey.
QColor couleurDuMoyen(const QString& code)
{
    if (code == QLatin1String("CASH"))
        return AppColors::primary;
    if (code == QLatin1String("MOBILE_MONEY"))
        return AppColors::filterBlue;
    if (code == QLatin1String("ORANGE_MONEY"))
        return AppColors::offline;
    if (code == QLatin1String("CREDIT"))
        return AppColors::error;
    return AppColors::neutralGrey;
}

// Each amount over the total, times 1000, rounded and held between 1 and 1000. With 99990 and 10
// the parts are 999.9 and 0.1, giving 1000 and 1. The sum may therefore pass 1000, which does no
// harm to stretch factors, where only the ratio counts. A total of zero or less gives each method
// 1, so equal segments.
QList<int> poidsDesMoyens(const QList<QPair<QString, double>>& moyens)
{
    double total = 0;
    for (const auto& m : moyens)
        total += m.second;
    QList<int> poids;
    for (const auto& m : moyens)
        poids.append(total <= 0 ? 1 : std::clamp(static_cast<int>(std::round(m.second / total * 1000)), 1, 1000));
    return poids;
}

// Steps of 5 for a month, 2 for a quarter, 1 otherwise, then the last index if the steps missed
// it. For a month of 30 points: 0, 5, 10, 15, 20, 25, then 29; with 31 points the steps already
// end on 30 and nothing is added. For a count of zero the test on count comes first, so last() is
// not called on an empty list.
QList<int> indexDesEtiquettes(TrendPeriod period, int count)
{
    const int intervalle = period == TrendPeriod::month ? 5 : period == TrendPeriod::quarter ? 2 : 1;
    QList<int> indexes;
    for (int i = 0; i < count; i += intervalle)
        indexes.append(i);
    if (count > 0 && indexes.last() != count - 1)
        indexes.append(count - 1);
    return indexes;
}

// The date must be valid. Qt numbers days 1 (Monday) to 7 and months 1 to 12, hence the minus one;
// for an invalid date both give 0, and the index would be -1.
QString etiquetteDAxe(TrendPeriod period, const QDate& date)
{
    static const QStringList jours = { "L", "M", "M", "J", "V", "S", "D" };
    static const QStringList mois
        = { "Jan", "Fév", "Mar", "Avr", "Mai", "Juin", "Juil", "Août", "Sep", "Oct", "Nov", "Déc" };
    switch (period) {
    case TrendPeriod::week:
        return jours.at(date.dayOfWeek() - 1);
    case TrendPeriod::month:
        return QString::number(date.day());
    case TrendPeriod::quarter:
        return dateCourte(date);
    // The year leaves the switch and takes the month name below, which also gives the function a
    // return value after the switch.
    case TrendPeriod::year:
        break;
    }
    return mois.at(date.month() - 1);
}

// The longer form of the date, for the selected point. A quarter's point is worded as a week by
// its start date, for example "Semaine du 05/03"; a year's point is a month name with its year.
QString legendeDuPoint(TrendPeriod period, const QDate& date)
{
    switch (period) {
    case TrendPeriod::week:
        return majuscule(nomDuJourDeSemaine(date.dayOfWeek())) + u' ' + dateCourte(date);
    case TrendPeriod::month:
        return dateCourte(date);
    case TrendPeriod::quarter:
        return QStringLiteral("Semaine du ") + dateCourte(date);
    case TrendPeriod::year:
        break;
    }
    return majuscule(nomDuMois(date.month())) + u' ' + QString::number(date.year());
}

// First the slope of each segment (d), then a slope at each point (m), then the samples. The x
// values must increase strictly, as their differences are divisors. Fewer than three points come
// back unchanged, which draws nothing or a straight line.
QList<QPointF> courbeMonotone(const QList<QPointF>& points, int pas)
{
    const qsizetype n = points.size();
    if (n < 3)
        return points;
    // Fritsch–Carlson: slopes made zero at a turn and limited elsewhere, so no segment leaves its points' range.
    QList<double> d(n - 1), m(n);
    for (qsizetype i = 0; i + 1 < n; ++i)
        d[i] = (points[i + 1].y() - points[i].y()) / (points[i + 1].x() - points[i].x());
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    // Inner points take the mean of the two neighbouring slopes, or zero where the direction
    // changes or one side is flat. For heights 0, 10, 0 at x = 0, 1, 2 the slopes are 10 and -10,
    // so the middle point gets 0 and the curve peaks exactly there.
    for (qsizetype i = 1; i + 1 < n; ++i)
        m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // A flat segment needs zero slope at both ends to stay flat, and skipping it avoids
        // dividing by d[i] below.
        if (d[i] == 0) {
            m[i] = m[i + 1] = 0;
            continue;
        }
        const double a = m[i] / d[i], b = m[i + 1] / d[i];
        const double s = a * a + b * b;
        // Slopes too steep for their segment are scaled back so that a² + b² is 9. With heights 0,
        // 1, 11 at x = 0, 1, 2, the first segment has a = 1 and b = 5.5, so s = 31.25 and t is
        // about 0.54; the slopes 1 and 5.5 become about 0.54 and 2.95. The next segment starts
        // from the reduced value, and a later reduction cannot break an earlier segment since it
        // only makes the slope smaller.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            m[i] = t * a * d[i];
            m[i + 1] = t * b * d[i];
        }
    }
    QList<QPointF> courbe;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double h = points[i + 1].x() - points[i].x();
        // k stops before `pas`, so a point shared by two segments is added once, as the start of
        // the second; the very last point is added after the loop. Seven points with 8 samples
        // give 6 × 8 + 1 = 49. The slopes are multiplied by h because t runs from 0 to 1 over a
        // segment of width h.
        for (int k = 0; k < pas; ++k) {
            const double t = double(k) / pas, t2 = t * t, t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * points[i].y() + (t3 - 2 * t2 + t) * h * m[i]
                + (-2 * t3 + 3 * t2) * points[i + 1].y() + (t3 - t2) * h * m[i + 1];
            courbe.append({ points[i].x() + t * h, y });
        }
    }
    courbe.append(points.last());
    return courbe;
}

} // namespace tendance

// A previous total of zero is handled first, as there is nothing to compare with. Otherwise the
// sign of the difference picks words and colour, and a fall is written as a positive amount: 80
// against 100 reads as 20 "de moins que".
TrendComparisonLine::Phrase TrendComparisonLine::phrase(const SalesTrend& trend)
{
    const QString avant = etendueAvantDe(trend.period);
    if (trend.previousTotalRevenue == 0)
        return { QStringLiteral("Rien à comparer : aucune vente sur ") + avant + u'.', AppColors::neutralGrey };
    const double d = trend.totalRevenue - trend.previousTotalRevenue;
    if (d > 0)
        return { formatMoneyForDocument(d, trend.currency) + QStringLiteral(" de plus que ") + avant,
            AppColors::primary };
    if (d < 0)
        return { formatMoneyForDocument(-d, trend.currency) + QStringLiteral(" de moins que ") + avant,
            AppColors::error };
    return { QStringLiteral("Autant que ") + avant + u'.', AppColors::neutralGrey };
}

// Builds everything that does not depend on the selection, then calls placerSelection for the
// rest. The order matters: the series must exist before the axes are attached to them, and the
// marker, the line and the bubble before the selection is placed.
SalesTrendChart::SalesTrendChart(SalesTrend trend, std::optional<int> selection, QWidget* parent)
    : QChartView(new QChart, parent), m_trend(std::move(trend))
{
    setObjectName(QStringLiteral("tendance-graphique"));
    // 160 for the drawing and 22 for the strip of labels, the same 22 that resizeEvent keeps free
    // under the plot.
    setFixedHeight(160 + 22);
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // select nothing.
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // Given at construction: a chart set later leaves the view's own first chart to its caller.
    QChart* c = chart();
    c->legend()->hide();
    c->setBackgroundVisible(false);
    c->setMargins(QMargins(0, 0, 0, 0));
    c->setBackgroundRoundness(0);
    const qsizetype n = m_trend.points.size();
    // With no points the selection stays empty and the item pointers stay null; placerSelection
    // and toucher both test for this case.
    if (n == 0)
        return;
    double haut = 0;
    QList<QPointF> points;
    for (qsizetype i = 0; i < n; ++i) {
        points.append({ double(i), m_trend.points.at(i).revenue });
        haut = std::max(haut, m_trend.points.at(i).revenue);
    }
    // The axis ends 15% above the highest revenue, leaving room over the curve: a top of 100000
    // gives 115000. When all revenues are zero the axis runs to 1, since a range from 0 to 0 has
    // no height to map onto.
    const double maxY = haut > 0 ? haut * 1.15 : 1;

    auto* haute = new QLineSeries;
    haute->append(courbeMonotone(points));
    auto* aire = new QAreaSeries(haute);
    QLinearGradient degrade(QPointF(0, 0), QPointF(0, 1));
    // The gradient runs from 0 to 1 over the box of the filled shape, so it follows the chart's
    // size without being recomputed.
    degrade.setCoordinateMode(QGradient::ObjectBoundingMode);
    degrade.setColorAt(0, transparente(AppColors::primary, 0.28));
    degrade.setColorAt(1, transparente(AppColors::primary, 0.02));
    aire->setBrush(degrade);
    aire->setPen(QPen(AppColors::primary, 3));
    c->addSeries(aire);
    // The area neither owns its line nor does the chart: the line goes with the area.
    haute->setParent(aire);

    m_trait = new QLineSeries;
    m_trait->setPen(QPen(AppColors::primary, 2));
    c->addSeries(m_trait);

    // Dots on the points only up to 31 of them, so a month by day still has them.
    if (n <= 31) {
        auto* points_ = new QScatterSeries;
        points_->setMarkerSize(6);
        points_->setColor(AppColors::primary);
        points_->setBorderColor(AppColors::primary);
        points_->append(points);
        c->addSeries(points_);
    }
    m_point = new QScatterSeries;
    m_point->setMarkerSize(13);
    m_point->setColor(Qt::white);
    m_point->setPen(QPen(AppColors::primary, 3));
    c->addSeries(m_point);

    auto* axeX = new QValueAxis;
    // A single point would give the range 0 to 0; the upper end is therefore at least 1.
    axeX->setRange(0, std::max<qsizetype>(n - 1, 1));
    axeX->setGridLineVisible(false);
    axeX->setLineVisible(false);
    axeX->setLabelsVisible(false);
    auto* axeY = new QValueAxis;
    axeY->setRange(0, maxY);
    axeY->setTickCount(4);
    axeY->setLabelsVisible(false);
    axeY->setLineVisible(false);
    axeY->setGridLinePen(QPen(QColor(0xC4C7C5), 1));
    c->addAxis(axeX, Qt::AlignBottom);
    c->addAxis(axeY, Qt::AlignLeft);
    // Done once all the series are added: each must share both axes, or the selected point and its
    // line would be scaled apart from the curve.
    for (QAbstractSeries* s : c->series()) {
        s->attachAxis(axeX);
        s->attachAxis(axeY);
    }
    for (int i : indexDesEtiquettes(m_trend.period, int(n)))
        m_etiquettes.append({ i, etiquetteDAxe(m_trend.period, m_trend.points.at(i).periodStart.date()) });

    m_bulle = new QGraphicsRectItem(c);
    m_bulle->setBrush(AppColors::primary);
    m_bulle->setPen(Qt::NoPen);
    m_bulle->setZValue(20);
    // The text is a child of the bubble, so moving the bubble moves both. Its own position is then
    // just the padding inside.
    m_valeur = new QGraphicsSimpleTextItem(m_bulle);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    m_valeur->setFont(f);
    m_valeur->setBrush(Qt::white);
    // An index that no longer fits the points, or none at all, falls back to the last point.
    m_selection = selection && *selection >= 0 && *selection < n ? selection : std::optional<int>(int(n - 1));
    placerSelection();
}

// Converts from chart values to the view's own coordinates, through the chart and then the scene:
// the reverse of the path taken in toucher.
QPoint SalesTrendChart::positionDuPoint(int index) const
{
    const QPointF p = chart()->mapToPosition({ double(index), m_trend.points.value(index).revenue });
    return mapFromScene(chart()->mapToScene(p));
}

void SalesTrendChart::toucher(const QPointF& position)
{
    // Must come before the clamp, whose upper bound would be -1, below its lower bound of 0.
    if (m_trend.points.isEmpty())
        return;
    const QPointF valeur = chart()->mapToValue(chart()->mapFromScene(mapToScene(position.toPoint())));
    // The x axis counts points, so rounding x gives the nearest one: 2.6 selects point 3. A
    // position left or right of the curve is held to the first or last point.
    const int i = std::clamp(int(std::lround(valeur.x())), 0, int(m_trend.points.size() - 1));
    // Moves within reach of the same point stop here, so the signal is sent once per change and
    // not for each mouse event.
    if (i == m_selection)
        return;
    m_selection = i;
    placerSelection();
    emit selectionChangee(i);
}

void SalesTrendChart::mousePressEvent(QMouseEvent* event)
{
    toucher(event->position());
}

void SalesTrendChart::mouseMoveEvent(QMouseEvent* event)
{
    toucher(event->position());
}

// Releasing the button changes nothing: the last point touched stays selected, and the base class
// does not get the event.
void SalesTrendChart::mouseReleaseEvent(QMouseEvent*)
{
}

void SalesTrendChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // Set after the base class has resized the chart. At the fixed height of 182 the plot is 152
    // high, from 8 to 160, which leaves 22 below for the labels. Everything positioned in pixels
    // must then be placed again, hence placerSelection.
    chart()->setPlotArea(QRectF(8, 8, width() - 16, height() - 8 - 22));
    placerSelection();
    update();
}

// Moves the marker, the vertical line and the bubble to the selected point and redraws the labels.
// It is called for a new selection and for a new size, since the bubble and labels are placed in
// pixels and do not follow the axes by themselves.
void SalesTrendChart::placerSelection()
{
    if (!m_selection || !m_point)
        return;
    const TrendPoint& p = m_trend.points.at(*m_selection);
    m_point->clear();
    m_point->append(*m_selection, p.revenue);
    m_trait->clear();
    m_trait->append(*m_selection, 0);
    m_trait->append(*m_selection, p.revenue);
    m_valeur->setText(formatAmountWhole(p.revenue));
    const QRectF texte = m_valeur->boundingRect();
    const QRectF zone = chart()->plotArea();
    const QPointF centre = chart()->mapToPosition({ double(*m_selection), p.revenue });
    // The extra 12 and 6 are twice the offsets (6, 3) given to the text below, so the padding is
    // equal on both sides.
    const double w = texte.width() + 12, h = texte.height() + 6;
    // Centred on the point but kept inside the plot: a bubble 60 wide for a point at x = 8, with
    // the plot starting at 8, would begin at -22 and is moved to 8. The inner max keeps the upper
    // bound from falling below the lower one when the plot is narrower than the bubble, which
    // std::clamp does not allow.
    const double x = std::clamp(centre.x() - w / 2, zone.left(), std::max(zone.left(), zone.right() - w));
    const double y = std::clamp(centre.y() - h - 10, zone.top(), std::max(zone.top(), zone.bottom() - h));
    m_bulle->setRect(0, 0, w, h);
    m_bulle->setPos(x, y);
    m_valeur->setPos(6, 3);
    // Labels along the bottom, the selected one green and bold.
    for (QGraphicsItem* item : chart()->childItems())
        if (item->data(0).toBool())
            delete item;
    for (const auto& [i, texteDEtiquette] : m_etiquettes) {
        auto* e = new QGraphicsSimpleTextItem(texteDEtiquette, chart());
        // The mark by which the next call finds and deletes the old labels while leaving the
        // chart's other child items, such as the bubble, in place.
        e->setData(0, true);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(i == *m_selection);
        e->setFont(f);
        e->setBrush(i == *m_selection ? AppColors::primary : AppColors::neutralGrey);
        const double cx = chart()->mapToPosition({ double(i), 0 }).x();
        e->setPos(cx - e->boundingRect().width() / 2, zone.bottom() + 4);
    }
}

// Builds the card from top to bottom and stops early in three cases: an error, no trend yet, or a
// trend without sales. An error is tested first and so hides a trend given with it. While another
// period loads, `trend` may still be the former one: the selector follows `period`, the figures
// follow the trend.
SalesTrendCard::SalesTrendCard(TrendPeriod period, std::function<void(TrendPeriod)> onPeriodChanged,
    std::optional<SalesTrend> trend, bool loading, std::optional<QString> error, std::optional<int> selection,
    std::function<void(int)> onSelection, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tendance-ventes"));
    auto* dehors = new QVBoxLayout(this);
    dehors->setContentsMargins(0, 0, 0, 0);
    auto* carte = new Carte;
    dehors->addWidget(carte);
    QVBoxLayout* l = carte->body();
    l->setSpacing(12);
    auto* entete = new QHBoxLayout;
    QLabel* titre = styledLabel(QStringLiteral("Tendance des ventes"), TextRole::titleMedium);
    titre->setWordWrap(false);
    entete->addWidget(titre, 1);
    if (loading) {
        auto* anneau = new QProgressBar;
        anneau->setObjectName(QStringLiteral("tendance-chargement"));
        // A range of 0 to 0 makes the bar a busy indicator, with no progress to report.
        anneau->setRange(0, 0);
        anneau->setFixedSize(16, 16);
        anneau->setTextVisible(false);
        entete->addWidget(anneau);
    }
    l->addLayout(entete);
    l->addWidget(selecteur(period, onPeriodChanged));
    if (error) {
        l->addWidget(nommee(
            styledLabel(*error, TextRole::bodyMedium, AppColors::neutralGrey), QStringLiteral("tendance-erreur")));
        return;
    }
    if (!trend) {
        auto* attente = new QProgressBar;
        attente->setRange(0, 0);
        attente->setTextVisible(false);
        attente->setFixedHeight(6);
        auto* bloc = new QWidget;
        bloc->setFixedHeight(160);
        auto* b = new QVBoxLayout(bloc);
        b->addWidget(attente, 0, Qt::AlignCenter);
        l->addWidget(bloc);
        return;
    }
    l->addWidget(resume(*trend));
    if (trend->totalSalesCount == 0) {
        l->addWidget(nommee(styledLabel(QStringLiteral("Aucune vente sur ") + etendueDe(trend->period) + u'.',
                                TextRole::bodyMedium, AppColors::neutralGrey),
            QStringLiteral("tendance-aucune-vente")));
        return;
    }
    const TrendComparisonLine::Phrase phrase = TrendComparisonLine::phrase(*trend);
    QLabel* comparaison = nommee(new QLabel(phrase.texte), QStringLiteral("tendance-comparaison"));
    comparaison->setWordWrap(true);
    comparaison->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(phrase.couleur.name()));
    l->addWidget(comparaison);
    if (trend->points.isEmpty()) {
        QLabel* vide = styledLabel(
            QStringLiteral("Aucune donnée de vente à afficher."), TextRole::bodyMedium, AppColors::neutralGrey);
        vide->setAlignment(Qt::AlignCenter);
        vide->setMinimumHeight(160);
        l->addWidget(vide);
    } else {
        auto* graphique = new SalesTrendChart(*trend, selection);
        l->addWidget(graphique);
        auto* sousGraphique = new QVBoxLayout;
        l->addLayout(sousGraphique);
        // Keeps its own copy of the trend, since it runs on later selections when the
        // constructor's argument is gone. takeAt only removes the item from the layout, so the old
        // label and its layout item are both deleted here.
        const auto legende = [sousGraphique, t = *trend](int i) {
            while (QLayoutItem* item = sousGraphique->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            sousGraphique->addWidget(legendeDeSelection(t, i));
        };
        // The chart sets its first selection while it is being built, before the connection below
        // exists, so the first caption is written by hand.
        if (graphique->selection())
            legende(*graphique->selection());
        connect(graphique, &SalesTrendChart::selectionChangee, this, [legende, onSelection](int i) {
            legende(i);
            if (onSelection)
                onSelection(i);
        });
    }
    l->addWidget(new TrendFacts(*trend));
    if (!trend->revenueByPaymentMethod.isEmpty())
        l->addWidget(ventilation(*trend));
}

TendanceDeLAccueil::TendanceDeLAccueil(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container)
{
}

// The shop id is taken by value because the coroutine goes on after the caller has returned, when
// a reference could point to a string that is gone.
QCoro::Task<> TendanceDeLAccueil::charger(QString shopId)
{
    const ScreenGuard guard(this);
    const quint64 demande = m_demande.begin();
    // Kept aside because m_periode can change during the wait; the comparison after the answer
    // relies on this copy.
    const TrendPeriod periode = m_periode;
    m_chargement = true;
    m_erreur.reset();
    // Sent before the read so that the loading state shows at once. m_trend is left alone until
    // the answer comes, so the previous figures stay on screen meanwhile.
    emit change();
    std::optional<SalesTrend> lue;
    try {
        auto lecture = m_container.read(dashboardRepositoryProvider).fetchSalesTrend(shopId, periode);
        const CachedResult<SalesTrend> resultat = co_await guard(lecture);
        lue = resultat.data;
    } catch (const std::exception&) {
    }
    // A late answer (an earlier request, or a period no longer chosen) is dropped.
    if (!m_demande.isLatest(demande) || periode != m_periode)
        co_return;
    if (lue) {
        // The shape is the period and the number of points. Seven days reloaded as seven days keep
        // the selected index; going from a week to a month clears it, as the index would mean
        // another date. It is read before `lue` is moved from. A failed read leaves shape and
        // selection alone, so a later success of the same shape finds the selection again.
        const QPair<TrendPeriod, qsizetype> forme { lue->period, lue->points.size() };
        if (m_forme != forme)
            m_selection.reset();
        m_forme = forme;
        m_trend = std::move(lue);
    } else {
        m_trend.reset();
        m_erreur = horsLigne;
    }
    m_chargement = false;
    emit change();
}

void TendanceDeLAccueil::changerPeriode(TrendPeriod period, const QString& shopId)
{
    if (period == m_periode)
        return;
    // Set before charger, which copies m_periode on entry for its request.
    m_periode = period;
    charger(shopId);
}

// Makes a new card from the current state and returns it without a parent, so the caller has to
// place it. The callbacks hold a QPointer because the card may outlive this object; they then do
// nothing.
QWidget* TendanceDeLAccueil::carte(const QString& shopId)
{
    QPointer<TendanceDeLAccueil> self(this);
    return new SalesTrendCard(
        m_periode,
        [self, shopId](TrendPeriod p) {
            if (self)
                self->changerPeriode(p, shopId);
        },
        m_trend, m_chargement, m_erreur, m_selection,
        [self](int i) {
            // Stored without emitting change: the chart and its caption are already up to date,
            // and the value serves the next card.
            if (self)
                self->m_selection = i;
        });
}

#include "moc_sales_trend_section.cpp"
