/*
 * Turns a cash forecast into the French sentences, figures and chart of a 30-day money view. The
 * section functions read a forecast or its reading, some with the scenario to show, and build a
 * new widget tree from small label, icon and card helpers. Nothing is kept between calls, so a new
 * scenario or balance shows only once the caller builds the sections again. User choices leave
 * through callbacks: a chip hands over its scenario, a customer row its customer. The widgets are
 * returned without a parent, so the caller has to take them into a layout, after testing for null
 * where a section may have nothing to say.
 */
#include "features/dashboard/presentation/cash_forecast_sections.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

namespace prevision {

namespace {

// The typographic minus, drawn to match the width of a plus, so that the outgoing amounts of
// summary() mirror the "+ " of the incoming ones.
const QString minus = QStringLiteral("\u2212");

// The object name is set only when given, so that unnamed labels do not end up sharing an empty
// lookup key by intent of the caller.
QLabel* label(const QString& text, TextRole role, const QColor& color = {}, const QString& name = {})
{
    QLabel* l = styledLabel(text, role, color);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// The weight is changed on a copy of the font that label() has already set, so the role's size and
// family stay. Weights follow the Qt 6 scale, where 600 is DemiBold and 700 is Bold.
QLabel* gras(const QString& text, TextRole role, int weight, const QColor& color = {}, const QString& name = {})
{
    QLabel* l = label(text, role, color, name);
    QFont f = l->font();
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    return l;
}

Carte* carteCashForecastSections(const QString& name = {})
{
    auto* c = new Carte;
    if (!name.isEmpty())
        c->setObjectName(name);
    return c;
}

// The fixed size stops a layout from stretching the label, which would move the picture away from
// the text beside it.
QLabel* icone(AppIcon icon, const QColor& color, int size = 22)
{
    auto* l = new QLabel;
    l->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

// One line cut with an ellipsis at the width it gets; the whole text stays in the tooltip.
class TexteCoupe : public QLabel
{
public:
    // The Ignored width policy is what makes the cutting work: the layout hands out the free width
    // without looking at the text's length. With a policy that follows the size hint, a long name
    // would push its neighbours aside, and each new cut would change the hint again.
    TexteCoupe(const QString& text, const QFont& font, const QColor& color) : m_text(text)
    {
        setFont(font);
        setTextColor(this, color);
        setToolTip(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The whole text goes in first, which gives the label its height hint; the first resize
        // then cuts it.
        setText(text);
    }
    // Gives the uncut text, where text() gives what is drawn and may end with an ellipsis.
    QString fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_text and not from text(), so that letters come back when the label widens.
        // The floor of 20 pixels keeps a very narrow row from asking for a cut at zero width.
        setText(fontMetrics().elidedText(m_text, Qt::ElideRight, qMax(20, width())));
    }

private:
    QString m_text;
};

// The sign is the caller's business: semaines() negates a shortage before passing it and says in
// words that money is missing.
QString enDevise(double amount, const QString& currency)
{
    return formatAmountWhole(amount) + QLatin1Char(' ') + deviseEcrite(currency);
}

// The sentence carries its own trailing space, so that verdict() can join it to the next one
// without a test. For 1 it speaks of tomorrow, for 5 it gives "C’est dans 5 jours. ", and for 0 or
// less it is empty and leaves no double space.
QString phraseDuJour(int daysUntil)
{
    if (daysUntil == 1)
        return QStringLiteral("C’est demain. ");
    if (daysUntil >= 2)
        return QStringLiteral("C’est dans ") + QString::number(daysUntil) + QStringLiteral(" jours. ");
    return {};
}

// Both limits belong to the better group: 70 gives "paie en général", 69 and 40 give "paie
// parfois", 39 gives "paie rarement".
QString habitude(int probabilityPercent)
{
    if (probabilityPercent >= 70)
        return QStringLiteral("paie en général");
    if (probabilityPercent >= 40)
        return QStringLiteral("paie parfois");
    return QStringLiteral("paie rarement");
}

// Day and month without leading zeros or year, such as 5/3, to keep the axis labels short. Two
// dates a year apart would therefore read the same.
QString jourSurMois(const QDateTime& date)
{
    return QString::number(date.date().day()) + QLatin1Char('/') + QString::number(date.date().month());
}

} // namespace

MontantEntier::MontantEntier(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : TexteAjuste(text, font, color, parent)
{
    // The limit leaves the rest of a row to its label; an amount that needs more has to be fitted
    // by TexteAjuste.
    setMaximumWidth(190);
    // Its natural width beside a stretching label, up to 190.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Bold acts on both sides: the label goes to 700 and the amount from DemiBold to Bold. The colour
// applies to the amount alone.
QWidget* ligne(const QString& libelle, const QString& amount, const OptionsDeLigne& options)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* left = options.gras ? gras(libelle, options.base, 700) : label(libelle, options.base);
    layout->addWidget(left, 1);
    QFont f = AppTypography::font(options.base);
    f.setWeight(options.gras ? QFont::Bold : QFont::DemiBold);
    // An OptionsDeLigne left without a colour holds an invalid QColor, which stands for the normal
    // text colour here.
    const QColor color = options.couleur.isValid() ? options.couleur : AppColors::onSurface;
    auto* value = new MontantEntier(amount, f, color);
    // Rows built here share this name for their amount, so a lookup has to start from the row and
    // not from the whole card.
    value->setObjectName(QStringLiteral("montant"));
    layout->addWidget(value);
    return row;
}

// Picks the icon, colours and texts from the status, then builds one block with them. The scenario
// is no parameter because the status settles which case is quoted: the probable one for alerte,
// the prudent one for vigilance.
QWidget* verdict(const CashForecastReading& reading)
{
    const std::optional<ForecastStatus> status = reading.status();
    // Only the sain text quotes the end balance, so a missing end figure hides the block in that
    // case alone; the two others take their figures from a shortfall.
    const std::optional<double> end = reading.endBalance(ForecastScenario::probable);
    if (!status || (*status == ForecastStatus::sain && !end))
        return nullptr;
    const QString currency = reading.forecast().currency;
    // These starting values are the look of the sain case, which sets only its two texts below;
    // the other cases replace them.
    AppIcon icon = AppIcon::checkCircle;
    QColor color = vert;
    QColor background(0xF2F1EC);
    QString title;
    QString body;
    switch (*status) {
    case ForecastStatus::alerte: {
        // Read without a test: an alerte status has to come with a shortfall in the probable case.
        // Keep the two in step if the way the status is worked out changes.
        const Shortfall s = *reading.shortfall(ForecastScenario::probable);
        icon = AppIcon::errorOutline;
        color = rouge;
        background = AppColors::errorContainer;
        title = QStringLiteral("Vous allez manquer d’argent vers le ") + formatJourMois(s.date.date());
        // The lowest balance is below zero, so it is negated to read as a missing amount: a lowest
        // of -12000 is announced as 12000.
        body = QStringLiteral("Il vous manquera environ ") + formatMoneyWhole(-s.lowest, currency)
            + QStringLiteral(". ") + phraseDuJour(s.daysUntil) + QStringLiteral("Préparez-vous dès maintenant.");
        break;
    }
    case ForecastStatus::vigilance: {
        // The same bond as above, with the prudent case: vigilance has to come with a shortfall
        // there.
        const Shortfall s = *reading.shortfall(ForecastScenario::prudent);
        icon = AppIcon::warning;
        color = orange;
        background = AppColors::offlineBackground;
        title = QStringLiteral("Attention : ça peut devenir serré");
        body = QStringLiteral("Si les ventes sont moins bonnes que d’habitude, il pourrait vous manquer environ ")
            + formatMoneyWhole(-s.lowest, currency) + QStringLiteral(" vers le ") + formatJourMois(s.date.date())
            + QStringLiteral(". Si tout va comme d’habitude, vous tenez.");
        break;
    }
    case ForecastStatus::sain:
        title = QStringLiteral("Votre argent devrait tenir pendant 30 jours");
        body = QStringLiteral("Dans 30 jours, vous devriez avoir environ ") + formatMoneyWhole(*end, currency)
            + QStringLiteral(". Même si les ventes baissent, vous ne manquez pas d’argent.");
        break;
    }
    auto* block = new QFrame;
    // One name serves as object name and as style selector. The selector limits the background,
    // corners and margin to this frame; a rule without it would also reach the labels inside. The
    // two must stay identical, or the block loses its look.
    const QString name = QStringLiteral("prevision-verdict-") + nomDuStatut(*status);
    block->setObjectName(name);
    // The cards' outer margin, so that the block lines up with them.
    block->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 14px; margin: 4px; }").arg(name, background.name()));
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(icone(icon, color, 28), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(gras(title, TextRole::titleMedium, 700, color, QStringLiteral("prevision-verdict-titre")));
    texts->addWidget(
        label(body, TextRole::bodyMedium, AppColors::onSurface, QStringLiteral("prevision-verdict-texte")));
    layout->addLayout(texts, 1);
    return block;
}

// The chips are not grouped, and both their checked state and the explanation are taken from the
// scenario at construction. The caller therefore has to build the section again after onChange,
// with the new value, for the display to follow.
QWidget* scenarioToggle(ForecastScenario scenario, std::function<void(ForecastScenario)> onChange)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("prevision-cas"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    layout->addWidget(gras(QStringLiteral("Voir ce qui va se passer"), TextRole::titleSmall, 600));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Capturing by reference is fine for this helper because it is called only before the function
    // returns.
    const auto chip = [&](const QString& text, const QString& name, ForecastScenario value) {
        auto* button = new QPushButton(text);
        button->setObjectName(name);
        button->setProperty("variant", "chip");
        button->setCheckable(true);
        button->setChecked(scenario == value);
        button->setCursor(Qt::PointingHandCursor);
        // The callback and the value are copied, since the click comes after this function's
        // locals are gone. Listening to clicked and not to toggled means that setting the checked
        // state from code never reports a choice.
        QObject::connect(button, &QPushButton::clicked, button, [onChange, value] {
            if (onChange)
                onChange(value);
        });
        chips->addWidget(button);
    };
    chip(QStringLiteral("Comme d’habitude"), QStringLiteral("prevision-cas-habituel"), ForecastScenario::probable);
    chip(QStringLiteral("Si les ventes baissent"), QStringLiteral("prevision-cas-baisse"), ForecastScenario::prudent);
    chips->addStretch();
    layout->addLayout(chips);
    // The fifth and the half are plain text, repeated in hypotheses(); they have to be changed
    // together, and with the calculation they describe.
    layout->addWidget(label(scenario == ForecastScenario::probable
            ? QStringLiteral("Vos ventes continuent au même rythme que ces dernières semaines.")
            : QStringLiteral("On imagine un mois plus calme : un cinquième de ventes en moins, et seulement la "
                             "moitié des clients en retard qui vous paient."),
        TextRole::bodySmall, gris, QStringLiteral("prevision-cas-explication")));
    return block;
}

// Lays out the calculation from today's money to the end figure. The rows show the scenario's
// totals, while the result comes from endBalance(); nothing is added up here, so the rows and the
// result agree only as far as the reading does.
QWidget* summary(const CashForecastReading& reading, ForecastScenario scenario)
{
    const QString currency = reading.forecast().currency;
    const ForecastTotals t = reading.totals(scenario);
    // A missing starting balance counts as 0, so the card can still be built.
    const double start = reading.startingBalance().value_or(0);
    Carte* card = carteCashForecastSections(QStringLiteral("prevision-resume"));
    QVBoxLayout* body = card->body();
    body->addWidget(gras(QStringLiteral("Comment on arrive à ce chiffre"), TextRole::titleMedium, 700));
    body->addWidget(ligne(QStringLiteral("Aujourd’hui, vous avez"), formatMoneyWhole(start, currency),
        OptionsDeLigne { TextRole::bodyMedium, {}, true }));
    body->addWidget(label(QStringLiteral("Ce qui va rentrer"), TextRole::labelLarge, gris));
    body->addWidget(
        ligne(QStringLiteral("Ventes encaissées"), QStringLiteral("+ ") + formatMoneyWhole(t.sales, currency),
            OptionsDeLigne { TextRole::bodyMedium, vert, false }));
    body->addWidget(ligne(QStringLiteral("Clients qui vous remboursent"),
        QStringLiteral("+ ") + formatMoneyWhole(t.collections, currency),
        OptionsDeLigne { TextRole::bodyMedium, vert, false }));
    body->addWidget(label(QStringLiteral("Ce qui va sortir"), TextRole::labelLarge, gris));
    body->addWidget(ligne(QStringLiteral("À payer (loyer, factures…)"),
        minus + QLatin1Char(' ') + formatMoneyWhole(t.obligations, currency),
        OptionsDeLigne { TextRole::bodyMedium, rouge, false }));
    body->addWidget(ligne(QStringLiteral("Dépenses de tous les jours"),
        minus + QLatin1Char(' ') + formatMoneyWhole(t.variableExpenses, currency),
        OptionsDeLigne { TextRole::bodyMedium, rouge, false }));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    // A plain horizontal line is drawn in the frame's foreground colour, which is why the text
    // colour is what tints it.
    setTextColor(divider, AppColors::outlineVariant);
    body->addWidget(divider);
    // Without an end figure the starting balance stands in, as if nothing moved.
    const double end = reading.endBalance(scenario).value_or(start);
    // Exactly zero counts as money left. Below zero the wording carries the sign, so the amount is
    // shown without it: -8000 becomes 8000 under "il vous manquera".
    QWidget* result = end >= 0
        ? ligne(QStringLiteral("Dans 30 jours, il vous restera"), formatMoneyWhole(end, currency),
            OptionsDeLigne { TextRole::titleMedium, vert, true })
        : ligne(QStringLiteral("Dans 30 jours, il vous manquera"), formatMoneyWhole(std::abs(end), currency),
            OptionsDeLigne { TextRole::titleMedium, rouge, true });
    result->setObjectName(QStringLiteral("prevision-resultat"));
    body->addWidget(result);
    return card;
}

// Picks a few milestones out of the daily series, then draws one row for each with a tick or a
// warning.
QWidget* semaines(const CashForecastReading& reading, ForecastScenario scenario)
{
    const QList<BalancePoint> points = reading.series(scenario);
    if (points.size() < 7)
        return nullptr;
    const QString currency = reading.forecast().currency;
    QList<std::pair<QString, BalancePoint>> milestones;
    const std::pair<int, const char*> weeks[]
        = { { 7, "Dans 1 semaine" }, { 14, "Dans 2 semaines" }, { 21, "Dans 3 semaines" } };
    // The first point is day 1, so week n sits at index n - 1: day 7 is at index 6. The comparison
    // is strict so that the last point is not listed twice. With 30 points the rows come from
    // indexes 6, 13, 20 and 29; with 14 points only from 6 and 13.
    for (const auto& [n, text] : weeks)
        if (points.size() > n)
            milestones.append({ QString::fromUtf8(text), points.at(n - 1) });
    // The last point closes the list under a fixed label; the early return guarantees that there
    // is one.
    milestones.append({ QStringLiteral("Dans 30 jours"), points.last() });

    Carte* card = carteCashForecastSections(QStringLiteral("prevision-semaines"));
    QVBoxLayout* body = card->body();
    body->addWidget(gras(QStringLiteral("Votre argent, semaine après semaine"), TextRole::titleMedium, 700));
    for (const auto& [text, point] : milestones) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("prevision-semaine"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(12);
        // Zero still counts as enough, as in summary().
        const bool enough = point.balance >= 0;
        layout->addWidget(enough ? icone(AppIcon::checkCircle, vert) : icone(AppIcon::warning, rouge));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(gras(text, TextRole::bodyLarge, 600, {}, QStringLiteral("prevision-semaine-titre")));
        texts->addWidget(
            label(QStringLiteral("vers le ") + formatJourMois(point.date.date()), TextRole::bodySmall, gris));
        layout->addLayout(texts, 1);
        QFont f = AppTypography::font(TextRole::bodyLarge);
        f.setWeight(QFont::Bold);
        // A negative balance is negated because "Il manque" already says that it is a lack.
        layout->addWidget(enough
                ? new MontantEntier(enDevise(point.balance, currency), f, AppColors::onSurface)
                : new MontantEntier(QStringLiteral("Il manque ") + enDevise(-point.balance, currency), f, rouge));
        body->addWidget(row);
    }
    return card;
}

// Draws the balance by day number, not by date: point i sits at x = i, and the dates appear only
// as axis labels. A second series draws the dashed zero line over the whole width.
QWidget* chart(const CashForecastReading& reading, ForecastScenario scenario)
{
    const QList<BalancePoint> points = reading.series(scenario);
    if (points.isEmpty())
        return nullptr;
    const int n = int(points.size());
    const QString currency = reading.forecast().currency;

    auto* line = new QLineSeries;
    // Both bounds start at 0 and not at the first balance, which keeps the zero line in view.
    // Balances between 500 and 900 give 0 to 900.
    double low = 0;
    double high = 0;
    for (int i = 0; i < n; ++i) {
        line->append(i, points.at(i).balance);
        low = std::min(low, points.at(i).balance);
        high = std::max(high, points.at(i).balance);
    }
    QPen pen(scenario == ForecastScenario::probable ? vert : orange, 3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line->setPen(pen);
    line->setPointsVisible(false);

    auto* zero = new QLineSeries;
    // Room before the first day, so that its label fits in the plot: the axis hides a label that overflows it.
    const double left = -1.2;
    // Half a day of room after the last point, so 29.5 for 30 points. The minimum of 1 keeps a
    // usable width when there is a single point.
    const double right = std::max(n - 1, 1) + 0.5;
    zero->append(left, 0);
    zero->append(right, 0);
    QColor zeroColor = rouge;
    zeroColor.setAlphaF(0.6);
    QPen dashed(zeroColor, 1);
    dashed.setDashPattern({ 4, 4 });
    zero->setPen(dashed);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 8, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    // The zero line goes in first so that the balance is drawn over it.
    chart->addSeries(zero);
    chart->addSeries(line);

    auto* x = new QCategoryAxis;
    // Puts a label at the category's end value, thus under its day, and not in the middle of the
    // interval.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setStartValue(left);
    x->setRange(left, right);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    QFont small = AppTypography::font(11, 400);
    x->setLabelsFont(small);
    x->setLabelsColor(gris);
    // Rounds n / 5 up, which gives at most 5 candidates: 30 points give a step of 6 and positions
    // 0, 6, 12, 18 and 24; 7 points give a step of 2 and positions 0, 2, 4 and 6. repereDeDate()
    // can still drop some of them.
    const int step = n <= 5 ? 1 : (n + 4) / 5;
    QSet<QString> used;
    for (int position = 0; position < n; position += step) {
        if (!repereDeDate(position, n))
            continue;
        const QString text = jourSurMois(points.at(position).date);
        // A category axis takes a label text only once, so a repeated date is passed over here.
        // Positions have to grow from one append to the next, which the loop's direction ensures.
        if (used.contains(text))
            continue;
        used.insert(text);
        x->append(text, position);
    }
    auto* y = new QValueAxis;
    const double span = high - low;
    // A tenth of the span is added above and below: 0 to 900 becomes -90 to 990. The span is 0
    // only when the balances are all zero, and the fixed 1 then avoids an empty range.
    const double pad = span > 0 ? span * 0.1 : 1;
    y->setRange(low - pad, high + pad);
    y->setLabelsVisible(false);
    y->setLineVisible(false);
    y->setGridLineColor(AppColors::outlineVariant);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Series and axes must already belong to the chart when they are attached. Both series share
    // the same axes; otherwise the zero line would not stand at the balance's own zero.
    for (QLineSeries* s : { zero, line }) {
        s->attachAxis(x);
        s->attachAxis(y);
    }

    // The view takes ownership of the chart, which owns its series and axes, so they go away
    // together with the card.
    auto* view = new QChartView(chart);
    view->setObjectName(QStringLiteral("prevision-graphique"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(190);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setRubberBand(QChartView::NoRubberBand);

    Carte* card = carteCashForecastSections(QStringLiteral("prevision-jours"));
    QVBoxLayout* body = card->body();
    body->addWidget(gras(QStringLiteral("Votre argent, jour après jour"), TextRole::titleMedium, 700));
    body->addWidget(view);
    body->addWidget(label(QStringLiteral("La ligne rouge en pointillés, c’est zéro : en dessous, il vous manque de "
                                         "l’argent."),
        TextRole::bodySmall, gris));
    const QString fin = scenario == ForecastScenario::probable
        ? QStringLiteral("Dans 30 jours : environ ")
        : QStringLiteral("Dans 30 jours, si les ventes baissent : environ ");
    // The series is not empty at this point, thanks to the early return at the top.
    body->addWidget(gras(fin + formatMoneyWhole(points.last().balance, currency), TextRole::bodyLarge, 600, {},
        QStringLiteral("prevision-fin")));
    return card;
}

// Builds the advice from one shortfall: customers to chase first, then a payment to move, and a
// general tip when there is neither.
QWidget* whatToDo(const CashForecastReading& reading, std::function<void(ForecastToCollect)> onOpenCustomer)
{
    // The probable case comes first because it is the more pressing; the prudent one serves only
    // when the usual course holds. The gap, the plan and the payment below all follow from the one
    // chosen.
    std::optional<Shortfall> s = reading.shortfall(ForecastScenario::probable);
    if (!s)
        s = reading.shortfall(ForecastScenario::prudent);
    if (!s)
        return nullptr;
    const QString currency = reading.forecast().currency;
    // Turns the lowest balance into a positive amount to find: -30000 gives a gap of 30000.
    const double gap = -s->lowest;
    const CollectionPlan plan = reading.planToCover(gap);
    const std::optional<ForecastObligation> biggest = reading.biggestObligationBefore(s->date);

    Carte* card = carteCashForecastSections(QStringLiteral("prevision-plan"));
    QVBoxLayout* body = card->body();
    body->addWidget(gras(QStringLiteral("Que faire ?"), TextRole::titleMedium, 700));
    if (!plan.customers.isEmpty()) {
        body->addWidget(
            gras(QStringLiteral("1. Demandez à vos clients en retard de vous payer"), TextRole::bodyLarge, 600));
        // The count only settles the French wording, singular for one customer and plural with the
        // number beyond.
        const qsizetype count = plan.customers.size();
        const QString who = count == 1
            ? QStringLiteral("ce client paie")
            : QStringLiteral("ces ") + QString::number(count) + QStringLiteral(" clients paient");
        body->addWidget(label(QStringLiteral("Si ") + who + QStringLiteral(", vous récupérez environ ")
                + formatMoneyWhole(plan.expected, currency)
                + (plan.covered ? QStringLiteral(" : de quoi couvrir ce qui manque.")
                                : QStringLiteral(". Ça ne suffira pas seul : regardez aussi le point suivant.")),
            TextRole::bodyMedium, {}, QStringLiteral("prevision-plan-texte")));
        for (const ForecastToCollect& customer : plan.customers) {
            // The row keeps its own copies of the callback and the customer, because the plan is
            // gone once this function returns. Without a callback a plain card is used, and the
            // chevron is left out further down so that nothing suggests a tap.
            Carte* row = onOpenCustomer ? new CarteATaper([onOpenCustomer, customer] { onOpenCustomer(customer); })
                                        : new Carte;
            row->setObjectName(QStringLiteral("prevision-relancer-") + customer.customerId);
            row->body()->setContentsMargins(12, 8, 12, 8);
            auto* layout = new QHBoxLayout;
            layout->setSpacing(8);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            QFont nameFont = AppTypography::font(TextRole::bodyLarge);
            nameFont.setWeight(QFont::DemiBold);
            texts->addWidget(new TexteCoupe(customer.name, nameFont, AppColors::onSurface));
            QString detail = QStringLiteral("Doit ") + enDevise(customer.balance, currency);
            // The late part is named only when it is smaller than the debt. A debt of 50000 with
            // 20000 late shows both amounts; with 50000 late, only the debt is shown.
            if (customer.overdue < customer.balance)
                detail
                    += QStringLiteral(", dont ") + enDevise(customer.overdue, currency) + QStringLiteral(" en retard");
            detail += QStringLiteral(" · ") + habitude(customer.probabilityPercent);
            texts->addWidget(label(detail, TextRole::bodySmall, gris, QStringLiteral("prevision-relancer-detail")));
            layout->addLayout(texts, 1);
            if (onOpenCustomer)
                layout->addWidget(icone(AppIcon::chevronRight, gris, 20));
            row->body()->addLayout(layout);
            body->addWidget(row);
        }
    } else {
        body->addWidget(label(QStringLiteral("Vous n’avez aucun client en retard à relancer."), TextRole::bodyMedium,
            {}, QStringLiteral("prevision-aucun-client")));
    }
    if (biggest) {
        // The number follows the customers' section: 2 after it, 1 when there is no customer to
        // chase.
        body->addWidget(gras((plan.customers.isEmpty() ? QStringLiteral("1") : QStringLiteral("2"))
                + QStringLiteral(". Voyez si vous pouvez décaler un paiement"),
            TextRole::bodyLarge, 600, {}, QStringLiteral("prevision-a-decaler-titre")));
        body->addWidget(label(QStringLiteral("Le plus gros avant cette date : ") + biggest->label + QStringLiteral(", ")
                + formatMoneyWhole(biggest->amount, currency) + QStringLiteral(", le ")
                + formatJourMois(biggest->date.date()) + QLatin1Char('.'),
            TextRole::bodyMedium, {}, QStringLiteral("prevision-a-decaler")));
    } else if (plan.customers.isEmpty()) {
        // The tip appears only with neither a customer nor a payment to propose, so the card does
        // not end without advice.
        body->addWidget(label(QStringLiteral("Pensez à retarder un achat de marchandise, ou à prévoir ")
                + formatMoneyWhole(gap, currency) + QStringLiteral(" d’avance."),
            TextRole::bodyMedium, {}, QStringLiteral("prevision-conseil")));
    }
    // The gap that follows the card.
    auto* holder = new QWidget;
    // The margin lives inside the returned widget, so the gap disappears with the section when
    // there is no shortfall.
    auto* h = new QVBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 8);
    h->addWidget(card);
    return holder;
}

// Is never null: an empty list gives a sentence in place of the rows. Payments keep the order of
// the forecast; nothing is sorted here.
QWidget* obligations(const CashForecast& forecast)
{
    Carte* card = carteCashForecastSections(QStringLiteral("prevision-a-payer"));
    QVBoxLayout* body = card->body();
    body->addWidget(gras(QStringLiteral("Ce que vous devez payer bientôt"), TextRole::titleMedium, 700));
    if (forecast.obligations.isEmpty()) {
        body->addWidget(label(QStringLiteral("Rien de prévu : ni loyer, ni facture de fournisseur."),
            TextRole::bodyMedium, gris, QStringLiteral("prevision-rien-a-payer")));
        return card;
    }
    for (const ForecastObligation& obligation : forecast.obligations) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("prevision-paiement"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(12);
        QLabel* date = gras(formatJourMois(obligation.date.date()), TextRole::bodyMedium, 600);
        date->setWordWrap(false);
        // A common width, without wrapping, lines up the labels that follow the dates.
        date->setFixedWidth(96);
        layout->addWidget(date);
        // The mention comes last, so it is the first thing cut in a narrow row; the orange still
        // marks the payment as late, and the tooltip holds the whole text.
        const QString text
            = obligation.overdue ? obligation.label + QStringLiteral(" (déjà en retard)") : obligation.label;
        layout->addWidget(new TexteCoupe(text, AppTypography::font(TextRole::bodyMedium),
                              obligation.overdue ? orange : AppColors::onSurface),
            1);
        layout->addWidget(new MontantEntier(enDevise(obligation.amount, forecast.currency),
            AppTypography::font(TextRole::bodyMedium), AppColors::onSurface));
        body->addWidget(row);
    }
    return card;
}

// The periods, shares and exclusions are fixed sentences about a calculation made elsewhere; only
// the trend, the recoverable amount and the daily expenses come from the forecast. A change in the
// calculation has to be carried over here by hand. The list has 7 points, or 8 with a trend.
QStringList hypotheses(const CashForecast& forecast)
{
    QStringList points;
    points << QStringLiteral("Vos ventes : on regarde ce que vous avez encaissé les 4 dernières semaines, jour de la "
                             "semaine par jour de la semaine, les semaines récentes pesant plus que les anciennes. Les "
                             "ventes à crédit ne comptent que quand le client paie.");
    if (forecast.trendPercent != 0) {
        // The sign chooses the wording, and the percentage is then printed with its sign as it
        // stands: the halving the sentence speaks of is not done here.
        const bool down = forecast.trendPercent < 0;
        points << QStringLiteral("La tendance : vos 2 dernières semaines ont ")
                + (down ? QStringLiteral("moins bien") : QStringLiteral("mieux"))
                + QStringLiteral(" vendu que les 2 d’avant. On en tient compte à moitié : ")
                + formatPercent(forecast.trendPercent, PercentRounding::whole, PercentSign::plusMinusTypographic)
                + QStringLiteral(" sur les ventes prévues.");
    }
    points << QStringLiteral("Vos clients : on compte ce qu’ils vous ont déjà remboursé ces 30 derniers jours, sans "
                             "dépasser ce qu’ils ont des chances de vous payer (environ ")
            + formatMoneyWhole(forecast.recoverable, forecast.currency)
            + QStringLiteral(", selon leur façon de payer).");
    points << QStringLiteral(
        "Ce que vous devez : le loyer et vos autres dépenses fixes à leur date, et vos factures de fournisseurs.");
    points << QStringLiteral("Les dépenses de tous les jours : la moyenne des 4 dernières semaines (environ ")
            + formatMoneyWhole(forecast.dailyVariableExpenses, forecast.currency) + QStringLiteral(" par jour).");
    points << QStringLiteral("« Si les ventes baissent » : 20 % de ventes en moins, et seulement la moitié des clients "
                             "qui vous remboursent.");
    points << QStringLiteral("Pas comptés : les achats de marchandise sans facture, les salaires, les impôts, les "
                             "remboursements faits aux clients.");
    points << QStringLiteral("C’est une estimation, pas une certitude : elle devient plus juste avec le temps.");
    return points;
}

// Puts the method behind a heading that opens and closes it. The open state lives in the button
// alone, so a newly built section starts closed.
QWidget* howItWorks(const CashForecast& forecast)
{
    Carte* card = carteCashForecastSections(QStringLiteral("prevision-methode"));
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("prevision-hypotheses"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QPushButton(QStringLiteral("Comment on fait ce calcul ?"));
    header->setObjectName(QStringLiteral("prevision-hypotheses-titre"));
    header->setProperty("variant", "text");
    header->setCheckable(true);
    header->setIcon(appIcon(AppIcon::chevronRight, AppColors::onSurface, 20));
    header->setStyleSheet(QStringLiteral("text-align: left;"));
    header->setCursor(Qt::PointingHandCursor);
    layout->addWidget(header);
    auto* points = new QWidget;
    points->setObjectName(QStringLiteral("prevision-hypotheses-points"));
    auto* list = new QVBoxLayout(points);
    list->setContentsMargins(8, 0, 0, 0);
    list->setSpacing(6);
    for (const QString& point : hypotheses(forecast))
        list->addWidget(label(QStringLiteral("•  ") + point, TextRole::bodyMedium));
    // Has to match the unchecked heading: the connection below acts only on a change, so a list
    // visible at the start would need two clicks to close.
    points->setVisible(false);
    layout->addWidget(points);
    QObject::connect(header, &QPushButton::toggled, points, &QWidget::setVisible);
    card->body()->addWidget(block);
    return card;
}

} // namespace prevision

#include "moc_cash_forecast_sections.cpp"
