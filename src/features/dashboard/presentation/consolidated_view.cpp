/*
 * Builds the widgets that show several shops together: a totals card per currency and a card per
 * shop, plus the sort by health score. Both cards get their period lines from summaryPeriodRow,
 * the totals card in the full form inside TroisPeriodes, the shop card in the compact form. The
 * shop card is coloured by its score's band, and the optional texts of alerteStock and alerteDette
 * become pills, so an absent text means no pill. The functions work from the summary passed in and
 * keep no state; TroisPeriodes alone remembers which layout it currently has.
 */
#include "features/dashboard/presentation/consolidated_view.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/dashboard/domain/sante_de_la_boutique.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonnes_de_cartes.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The colour's own alpha is ignored: the second argument decides, from 0 for clear to 255 for
// opaque, so 24 gives a tint of about 9 %.
QString cssConsolide(const QColor& c, int alpha = 255)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The name serves both as object name and as the #selector of the style, which keeps the
// background and rounded corners on the frame and off the labels inside it. The text label gets
// the same name with "-texte" added.
QWidget* pastilleAlerte(AppIcon icone, const QColor& couleur, const QString& texte, const QString& name)
{
    auto* w = new QFrame;
    w->setObjectName(name);
    w->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(name, cssConsolide(couleur, 24)));
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(10, 6, 10, 6);
    auto* i = new QLabel;
    i->setPixmap(appIcon(icone, couleur, 16).pixmap(16, 16));
    r->addWidget(i);
    QLabel* t = styledLabel(texte, TextRole::bodySmall, couleur);
    t->setObjectName(name + QStringLiteral("-texte"));
    r->addWidget(t, 1);
    return w;
}

// Three rows stacked with dividers, or three columns when the box is wide enough.
class TroisPeriodes : public QWidget
{
public:
    // The rows become children of this widget when the layout takes them, so m_rows merely points
    // at them and deletes nothing. The first layout is the stacked one, which matches m_cote
    // starting at false.
    TroisPeriodes(QList<QWidget*> rows, bool compact) : m_rows(std::move(rows)), m_compact(compact)
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
        for (QWidget* r : m_rows)
            l->addWidget(r);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A compact box stays stacked at any width.
        if (m_compact)
            return;
        const bool cote = colonnesDeCartes(width(), 300) >= 3;
        // Resize events come in quick succession while a window is dragged; the layout is rebuilt
        // only when the answer changes.
        if (cote == m_cote)
            return;
        m_cote = cote;
        // A widget accepts no second layout while it has one, so the old one has to go first.
        // Deleting it leaves the rows alive, as they belong to this widget and not to the layout.
        delete layout();
        QBoxLayout* l = cote ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        // The equal stretch gives the three periods the same share of the width when they stand
        // side by side.
        for (QWidget* r : m_rows)
            l->addWidget(r, 1);
    }

private:
    QList<QWidget*> m_rows;
    bool m_compact;
    bool m_cote = false;
};

} // namespace

// The compact form puts label, count and amount on one line and ignores estimatedProfit. The full
// form stacks label over count on the left and amount over profit on the right.
QWidget* summaryPeriodRow(const QString& label, int salesCount, double revenue, const QString& currency,
    std::optional<double> estimatedProfit, bool compact)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("periode-resumee"));
    const QString ventes = QString::number(salesCount) + QStringLiteral(" vente(s)");
    if (compact) {
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(8);
        // The stretches 5, 4 and 6 are the same in each compact row, so separate rows stacked in a
        // card line up like a table. At 300 px, less two gaps of 8, they come to about 95, 76 and
        // 114 px.
        r->addWidget(styledLabel(label, TextRole::bodySmall, kGrisSecondaire), 5);
        QLabel* n = styledLabel(ventes, TextRole::bodySmall, kGrisSecondaire);
        n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(n, 4);
        auto* m = new QLabel(formatMoneyWhole(revenue, currency));
        m->setFont(AppTypography::font(14, QFont::Bold));
        m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(m, 6);
        return w;
    }
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    auto* gauche = new QVBoxLayout;
    QLabel* titre = styledLabel(label, TextRole::titleSmall);
    gauche->addWidget(titre);
    gauche->addWidget(styledLabel(ventes, TextRole::bodySmall, kGrisSecondaire));
    r->addLayout(gauche, 4);
    auto* droite = new QVBoxLayout;
    auto* m = new QLabel(formatMoneyForDocument(revenue, currency));
    m->setFont(AppTypography::font(20, QFont::Bold));
    m->setAlignment(Qt::AlignRight);
    droite->addWidget(m);
    // An absent profit drops the line, while a profit of 0 is still written, in grey; red starts
    // below zero.
    if (estimatedProfit) {
        QLabel* b
            = styledLabel(QStringLiteral("Bénéfice estimé : ") + formatMoneyForDocument(*estimatedProfit, currency),
                TextRole::bodySmall, *estimatedProfit < 0 ? kRougeAlerte : kGrisSecondaire);
        b->setAlignment(Qt::AlignRight);
        droite->addWidget(b);
    }
    r->addLayout(droite, 6);
    return w;
}

QWidget* healthScoreBadge(double score)
{
    const QColor c = couleurDe(bandeDe(score));
    auto* l = new QLabel(scoreEcrit(score));
    l->setObjectName(QStringLiteral("badge-sante"));
    // Keeps the band's colour readable from outside as a property, since the style sheet holds it
    // only inside a longer text.
    l->setProperty("couleur", c.name());
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 11px; "
                                    "padding: 2px 10px; font-weight: 700; }")
                         .arg(cssConsolide(c), cssConsolide(c, 26), cssConsolide(c, 140)));
    return l;
}

QWidget* currencyTotalCard(const CurrencyTotal& t)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("total-devise"));
    auto* tete = new QHBoxLayout;
    tete->addWidget(new TuileAvatar(appIcon(AppIcon::wallet, kVertSante, 20), 36));
    auto* titre = new QLabel(QStringLiteral("Total (") + deviseEcrite(t.currency) + u')');
    titre->setFont(AppTypography::font(16, QFont::Bold));
    tete->addWidget(titre, 1);
    tete->addWidget(styledLabel(QStringLiteral("toutes boutiques"), TextRole::bodySmall, kGrisSecondaire));
    card->body()->addLayout(tete);
    card->body()->addWidget(new TroisPeriodes(
        {
            summaryPeriodRow(QStringLiteral("Aujourd'hui"), t.salesCountToday, t.revenueToday, t.currency,
                t.estimatedProfitToday, false),
            summaryPeriodRow(QStringLiteral("Cette semaine"), t.salesCountWeek, t.revenueWeek, t.currency,
                t.estimatedProfitWeek, false),
            summaryPeriodRow(QStringLiteral("Ce mois-ci"), t.salesCountMonth, t.revenueMonth, t.currency,
                t.estimatedProfitMonth, false),
        },
        false));
    // Pairs each period's profit detail and returns with the words that end their sentences, so
    // one loop serves the three periods.
    const QList<std::tuple<ProfitBreakdown, ReturnsSummary, QString>> periodes {
        { t.profitBreakdownToday, t.returnsToday, QStringLiteral("du jour") },
        { t.profitBreakdownWeek, t.returnsWeek, QStringLiteral("de la semaine") },
        { t.profitBreakdownMonth, t.returnsMonth, QStringLiteral("du mois") },
    };
    for (const auto& [detail, retours, mots] : periodes) {
        // A period whose sales, costs, expenses and losses are all zero gets no detail line.
        if (!ProfitBreakdownNotice::estVide(detail))
            card->body()->addWidget(new ProfitBreakdownNotice(detail, mots, t.currency));
        // returnsNotice gives null for a period without returns, and a null widget must not reach
        // the layout.
        if (QWidget* r = returnsNotice(retours, mots, t.currency))
            card->body()->addWidget(r);
    }
    if (t.estimatedProfitIsPartial)
        card->body()->addWidget(partialProfitNotice(t.productsWithoutPurchasePrice));
    return card;
}

// The low-stock count alone decides whether there is a text; the out-of-stock count just adds the
// "dont" part, as a share of the first number.
std::optional<QString> alerteStock(const ShopPerformanceSummary& s)
{
    if (s.lowStockCount <= 0)
        return std::nullopt;
    QString texte = QString::number(s.lowStockCount) + QStringLiteral(" produit(s) en alerte stock");
    if (s.outOfStockCount > 0)
        texte += QStringLiteral(", dont ") + QString::number(s.outOfStockCount) + QStringLiteral(" épuisé(s)");
    return texte;
}

// Zero or negative debt gives no text. The overdue part is added when it is above zero, and both
// amounts use the shop's own currency.
std::optional<QString> alerteDette(const ShopPerformanceSummary& s)
{
    if (s.totalOutstandingDebt <= 0)
        return std::nullopt;
    QString texte = QStringLiteral("Dette clients : ") + formatMoneyForDocument(s.totalOutstandingDebt, s.currency);
    if (s.overdueDebtAmount > 0)
        texte += QStringLiteral(" (dont ") + formatMoneyForDocument(s.overdueDebtAmount, s.currency)
            + QStringLiteral(" en retard)");
    return texte;
}

QWidget* shopSummaryCard(const ShopPerformanceSummary& s, std::function<void()> open)
{
    const BandeDeSante bande = bandeDe(s.healthScore);
    const QColor c = couleurDe(bande);
    // An empty function means the card does not react to taps.
    Carte* card = open ? new CarteATaper(open) : new Carte;
    // The shop id in the name makes the #selector below match this card and not another shop's.
    const QString name = QStringLiteral("boutique-resumee-") + s.shopId;
    card->setObjectName(name);
    card->setProperty("bande", int(bande));
    card->setStyleSheet(QStringLiteral("#%1 { border-left: 4px solid %2; %3 }")
                            .arg(name, cssConsolide(c),
                                bande == BandeDeSante::critique ? QStringLiteral("border-top: 1px solid #D32F2F; "
                                                                                 "border-right: 1px solid #D32F2F; "
                                                                                 "border-bottom: 1px solid #D32F2F;")
                                                                : QString()));
    // The left edge carries the band's colour for every shop; a shop in the critique band also
    // gets the three other edges in red.
    auto* tete = new QHBoxLayout;
    // A shop without a name shows "?" in its tile.
    const QString initiale = s.shopName.isEmpty() ? QStringLiteral("?") : s.shopName.left(1).toUpper();
    tete->addWidget(new TuileAvatar(initiale, 36, QColor(c.red(), c.green(), c.blue(), 40), c));
    auto* nom = new QLabel(s.shopName);
    nom->setFont(AppTypography::font(15, QFont::Bold));
    // An explicit minimum replaces the one a label derives from its text, so a long shop name can
    // be cut short instead of forcing the card wider.
    nom->setMinimumWidth(40);
    // Shop names are free text: without this, a name containing tags could be rendered as rich
    // text.
    nom->setTextFormat(Qt::PlainText);
    tete->addWidget(nom, 1);
    auto* sante = new QVBoxLayout;
    sante->setSpacing(2);
    sante->addWidget(healthScoreBadge(s.healthScore), 0, Qt::AlignHCenter);
    sante->addWidget(styledLabel(QStringLiteral("santé"), TextRole::labelSmall, kGrisSecondaire), 0, Qt::AlignHCenter);
    tete->addLayout(sante);
    card->body()->addLayout(tete);
    card->body()->addWidget(summaryPeriodRow(
        QStringLiteral("Aujourd'hui"), s.salesCountToday, s.revenueToday, s.currency, std::nullopt, true));
    card->body()->addWidget(summaryPeriodRow(
        QStringLiteral("Cette semaine"), s.salesCountWeek, s.revenueWeek, s.currency, std::nullopt, true));
    card->body()->addWidget(summaryPeriodRow(
        QStringLiteral("Ce mois-ci"), s.salesCountMonth, s.revenueMonth, s.currency, std::nullopt, true));
    if (const auto stock = alerteStock(s))
        card->body()->addWidget(pastilleAlerte(AppIcon::warning, kRougeAlerte, *stock, QStringLiteral("alerte-stock")));
    if (const auto dette = alerteDette(s))
        card->body()->addWidget(pastilleAlerte(AppIcon::people,
            s.overdueDebtAmount > 0 ? kRougeAlerte : kGrisSecondaire, *dette, QStringLiteral("alerte-dette")));
    return card;
}

// The list is taken by value, so the sort works on this function's own copy and the caller's order
// is left alone.
QList<ShopPerformanceSummary> classeesParSante(QList<ShopPerformanceSummary> shops)
{
    std::stable_sort(shops.begin(), shops.end(),
        [](const ShopPerformanceSummary& a, const ShopPerformanceSummary& b) { return a.healthScore < b.healthScore; });
    return shops;
}
