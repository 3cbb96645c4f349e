/*
 * Builds the cards and notices of a shop's dashboard: key figures, returns, profit detail, stock,
 * customer debt and the product count selector. chiffresCles turns the dashboard data into three
 * figures, DashboardKpiCard draws one such figure, with a Sparkline when it has values, and
 * DashboardKpiRow arranges the cards by width. The remaining functions mostly build a widget once
 * from the values passed in, whereas ProfitBreakdownNotice keeps an open or closed state and
 * rebuilds its lines on each toggle. A function that may return null or an absent text leaves it
 * to the caller to skip that element.
 */
#include "features/dashboard/presentation/dashboard_cards.h"

#include "core/formatting/pluriel.h"
#include "features/dashboard/presentation/ligne_a_taper.h"

#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/texte_ajuste.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

// As in a style sheet, alpha goes from 0 to 255; 31 makes a tint of about 12 %. The alpha held by
// the colour itself is not used.
QString couleurCss(const QColor& c, int alpha = 255)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Returns the label it was given, so that naming fits inside the expression that creates the
// label.
QLabel* nommeDashboardCards(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

// A round-cornered square tinted with the colour, holding the icon in it.
QLabel* pastilleIcone(AppIcon icon, const QColor& color)
{
    auto* l = new QLabel;
    l->setFixedSize(32, 32);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(appIcon(icon, color, 18).pixmap(18, 18));
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(couleurCss(color, 31)));
    return l;
}

// A line with an icon, in one colour.
QWidget* ligneIconee(AppIcon icon, const QColor& color, const QString& text, const QString& name)
{
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 2, 0, 2);
    r->setSpacing(8);
    auto* i = new QLabel;
    i->setPixmap(appIcon(icon, color, 18).pixmap(18, 18));
    // Top alignment keeps the icon at the start of the text when the text takes more height than
    // the icon.
    r->addWidget(i, 0, Qt::AlignTop);
    QLabel* t = nommeDashboardCards(styledLabel(text, TextRole::bodySmall, color), name);
    r->addWidget(t, 1);
    return w;
}

} // namespace

// Without an average basket there is no text at all, and the day's card then has no subtitle line.
std::optional<QString> averageBasketTodaySubtitle(const ShopDashboard& d)
{
    const std::optional<double> panier = d.averageBasketToday();
    if (!panier)
        return std::nullopt;
    return QStringLiteral("Panier moyen : ") + formatMoneyWhole(*panier, d.currency);
}

// The order matters: the day comes first and is the one marked main, and DashboardKpiRow gives its
// first card the full width in the middle arrangement. Figures are stored without the currency,
// which the card adds when it writes them.
QList<ChiffreCle> chiffresCles(const ShopDashboard& d)
{
    ChiffreCle jour;
    jour.label = QStringLiteral("Ventes du Jour");
    jour.figure = formatAmountWhole(d.revenueToday);
    jour.currency = d.currency;
    // A red accent does more than colour a dot: on the main card it also switches the painted
    // background to the red gradient.
    jour.accent = d.revenueToday < 0 ? kRougeAlerte : kVertSante;
    // Without a variation, the badge stays absent and the card shows neither text nor arrow.
    if (const auto v = variationDuJour(d)) {
        jour.badge = v->first;
        jour.fleche = v->second;
    }
    for (const DailySales& s : d.dailySales)
        jour.sparkline.append(s.revenue);
    jour.subtitle = averageBasketTodaySubtitle(d);
    jour.main = true;
    ChiffreCle mois;
    mois.label = QStringLiteral("Ventes du Mois");
    mois.figure = formatAmountWhole(d.revenueMonth);
    mois.currency = d.currency;
    mois.accent = kAmbreVentes;
    mois.subtitle = QStringLiteral("Cette semaine : ") + formatMoneyWhole(d.revenueWeek, d.currency);
    ChiffreCle benefice;
    benefice.label = QStringLiteral("Bénéfice du Mois");
    benefice.figure = formatAmountWhole(d.estimatedProfitMonth);
    benefice.currency = d.currency;
    benefice.accent = d.estimatedProfitMonth < 0 ? kRougeAlerte : kBleuBenefice;
    // The margin comes without an arrow being set, so its badge is meant to take the card's accent
    // rather than the up or down colours.
    benefice.badge = margeDuMois(d);
    return { jour, mois, benefice };
}

Sparkline::Sparkline(QList<double> values, QColor color, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_color(std::move(color))
{
    setObjectName(QStringLiteral("dashboard-sparkline"));
}

// Turns values into fractions of the widget's height, between 0.08 and 1, relative to the largest
// value. With 0, 50 and 100 the result is 0.08, 0.54 and 1. The floor of 0.08 keeps a day without
// sales visible as a short bar.
QList<double> Sparkline::hauteurs(const QList<double>& values)
{
    // Starting from 0 means that a list with no positive value ends with m at 0. The test below
    // then gives each bar the minimum height and avoids dividing by zero.
    double m = 0;
    for (double v : values)
        m = std::max(m, v);
    QList<double> parts;
    // The clamp matters for negative values: -50 against a peak of 100 would give -0.38 and is
    // raised to 0.08.
    for (double v : values)
        parts.append(m <= 0 ? 0.08 : std::clamp(v / m * 0.92 + 0.08, 0.08, 1.0));
    return parts;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    // An empty list has no bar to draw, and the width computed below divides by the number of
    // bars.
    if (m_values.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<double> parts = hauteurs(m_values);
    const int n = int(parts.size());
    // The n bars share what remains after n - 1 gaps of 4 px. At 112 px, seven bars leave 88 px,
    // or about 12.6 px each.
    const qreal largeur = (width() - 4.0 * (n - 1)) / n;
    for (int i = 0; i < n; ++i) {
        QColor c = m_color;
        // The last value stands out in the full colour; the ones before it are faded to 28 %.
        if (i < n - 1)
            c.setAlphaF(0.28);
        const qreal h = parts.at(i) * height();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Widget coordinates grow downwards, so a bar starts at height() - h in order to rest on
        // the bottom edge.
        p.drawRoundedRect(QRectF(i * (largeur + 4), height() - h, largeur, h), 2, 2);
    }
}

// Lays out label, figure with currency, optional badge, optional subtitle and optional sparkline
// from top to bottom. The card's own background is drawn in paintEvent, which reads the copy kept
// in m_chiffre. sparklineBeside has an effect on the main card alone.
DashboardKpiCard::DashboardKpiCard(const ChiffreCle& c, bool sparklineBeside, QWidget* parent)
    : QFrame(parent), m_chiffre(c)
{
    setObjectName(c.main ? QStringLiteral("kpi-principal") : QStringLiteral("kpi-carte"));
    setAttribute(Qt::WA_StyledBackground, false);
    // The main card has a coloured background, so its text is white. Other cards write their
    // figure in the normal text colour, or in red when the accent is red.
    const QColor ink = c.main ? QColor(Qt::white) : (c.accent == kRougeAlerte ? kRougeAlerte : AppColors::onSurface);
    QColor doux = c.main ? QColor(255, 255, 255, 209) : kGrisSecondaire;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(12);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(6);
    outer->addLayout(textes, 1);

    auto* tete = new QHBoxLayout;
    tete->setSpacing(6);
    auto* point = new QLabel;
    point->setFixedSize(8, 8);
    point->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;").arg(couleurCss(c.main ? QColor(Qt::white) : c.accent)));
    tete->addWidget(point, 0, Qt::AlignVCenter);
    QLabel* label = styledLabel(c.label, TextRole::labelLarge, doux);
    label->setObjectName(QStringLiteral("kpi-libelle"));
    tete->addWidget(label, 1);
    textes->addLayout(tete);

    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(6);
    auto* figure = new TexteAjuste(
        c.figure + u' ' + deviseEcrite(c.currency), AppTypography::font(c.main ? 34 : 26, QFont::Bold), ink);
    figure->setObjectName(QStringLiteral("kpi-chiffre"));
    ligne->addWidget(figure, 1);
    // Stays null when the figure has no badge; both placements below test it.
    QWidget* badge = nullptr;
    if (c.badge) {
        QString fleche = c.fleche == Fleche::haut ? QStringLiteral("▲ ")
            : c.fleche == Fleche::bas             ? QStringLiteral("▼ ")
                                                  : QString();
        // White wins on the main card whatever the arrow says. Elsewhere down is red, up is green,
        // and a badge without an arrow takes the accent.
        QColor texte = c.main          ? QColor(Qt::white)
            : c.fleche == Fleche::bas  ? kRougeAlerte
            : c.fleche == Fleche::haut ? kVertSante
                                       : c.accent;
        QString fond = c.main          ? couleurCss(Qt::white, 56)
            : c.fleche == Fleche::bas  ? AppColors::errorContainer.name()
            : c.fleche == Fleche::haut ? AppColors::lightGreen.name()
                                       : couleurCss(c.accent, 31);
        auto* b = new QLabel(fleche + *c.badge);
        b->setObjectName(QStringLiteral("kpi-badge"));
        // Exposes the direction as a number, so it can be read without parsing the arrow from the
        // text.
        b->setProperty("fleche", int(c.fleche));
        b->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; "
                                        "font-weight: 600; }")
                             .arg(couleurCss(texte), fond));
        badge = b;
    }
    // The main card has its badge beside the figure, the others below it. The two conditions
    // exclude each other, so an existing badge is placed exactly once.
    if (badge && c.main)
        ligne->addWidget(badge, 0, Qt::AlignVCenter);
    textes->addLayout(ligne);
    if (badge && !c.main)
        textes->addWidget(badge, 0, Qt::AlignLeft);
    if (c.subtitle) {
        QLabel* s = styledLabel(*c.subtitle, TextRole::bodySmall, doux);
        s->setObjectName(QStringLiteral("kpi-sous-titre"));
        textes->addWidget(s);
    }
    if (!c.sparkline.isEmpty()) {
        auto* spark = new Sparkline(c.sparkline, c.main ? QColor(Qt::white) : c.accent);
        // Beside the text the sparkline has a fixed size of 112 by 72; in the other cases it goes
        // under the text, 44 high and as wide as the column.
        if (c.main && sparklineBeside) {
            spark->setFixedSize(112, 72);
            outer->addWidget(spark, 0, Qt::AlignVCenter);
        } else {
            spark->setFixedHeight(44);
            textes->addWidget(spark);
        }
    }
    // Takes up spare height, so the texts stay at the top when the layout makes the card taller
    // than its content.
    textes->addStretch();
}

void DashboardKpiCard::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the widget
    // instead of cutting it at the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_chiffre.main) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        const bool rouge = m_chiffre.accent == kRougeAlerte;
        g.setColorAt(0, rouge ? AppColors::error : AppColors::primary);
        g.setColorAt(1, rouge ? AppColors::errorDark : AppColors::primaryDark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
    } else {
        p.setPen(QPen(AppColors::outlineVariant, 1));
        p.setBrush(Qt::white);
    }
    p.drawRoundedRect(r, 16, 16);
    QFrame::paintEvent(event);
}

// Takes the cards as its children and places them at once. The grid has to exist before disposer
// runs, because disposer fetches it through layout().
DashboardKpiRow::DashboardKpiRow(QList<QWidget*> cards, QWidget* parent) : QWidget(parent), m_cards(std::move(cards))
{
    setObjectName(QStringLiteral("dashboard-kpi"));
    for (QWidget* c : m_cards)
        c->setParent(this);
    new QGridLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    // Without a positive width yet, 1000 stands in and leads to the single line; later resize
    // events correct the choice.
    disposer(width() > 0 ? width() : 1000);
}

// From 700 px the cards share one line, from 340 to 699 the first card sits above the others, and
// below 340 they are stacked.
DashboardKpiRow::Disposition DashboardKpiRow::dispositionPour(int width)
{
    if (width >= 700)
        return Disposition::ligne;
    return width >= 340 ? Disposition::principaleAuDessus : Disposition::colonne;
}

void DashboardKpiRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    disposer(event->size().width());
}

// Moves the existing cards to other grid cells; none is created or deleted. It does nothing when
// the width still leads to the same arrangement, which keeps ordinary resizing cheap.
void DashboardKpiRow::disposer(int width)
{
    const Disposition d = dispositionPour(width);
    if (m_disposition == d)
        return;
    m_disposition = d;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Removing a card from the grid leaves it a child of this row, ready to be placed in its new
    // cell below.
    for (QWidget* c : m_cards)
        grid->removeWidget(c);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // A grid remembers the stretch of a column even once it is empty. Without this reset, going
    // from three columns to two would leave a blank third one taking its share of the width.
    for (int i = 0; i < 3; ++i)
        grid->setColumnStretch(i, 0);
    switch (d) {
    case Disposition::ligne:
        for (int i = 0; i < m_cards.size(); ++i) {
            grid->addWidget(m_cards.at(i), 0, i);
            grid->setColumnStretch(i, 1);
        }
        break;
    case Disposition::principaleAuDessus:
        // This arrangement reads cards 0, 1 and 2 directly, so the list must hold at least three.
        grid->addWidget(m_cards.at(0), 0, 0, 1, 2);
        grid->addWidget(m_cards.at(1), 1, 0);
        grid->addWidget(m_cards.at(2), 1, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        break;
    case Disposition::colonne:
        for (int i = 0; i < m_cards.size(); ++i)
            grid->addWidget(m_cards.at(i), i, 0);
        grid->setColumnStretch(0, 1);
        break;
    }
}

QWidget* dashboardSectionTitle(const QString& title)
{
    auto* l = new QLabel(title);
    l->setObjectName(QStringLiteral("dashboard-section"));
    l->setFont(AppTypography::font(16, QFont::Bold));
    return l;
}

// Writes one sentence saying how much returns took off the period's sales, then how it was given
// back. A zero refund or credit is left out: 300 refunded and 200 credited give two parts joined
// by a comma, 300 refunded alone gives one. The total is read from the summary, not added up here.
QString texteDesRetours(const ReturnsSummary& r, const QString& periodWords, const QString& currency)
{
    QStringList parts;
    if (r.refunded > 0)
        parts.append(formatMoneyForDocument(r.refunded, currency) + QStringLiteral(" rendus au client"));
    if (r.credited > 0)
        parts.append(formatMoneyForDocument(r.credited, currency) + QStringLiteral(" portés en avoir"));
    return QStringLiteral("Ventes ") + periodWords + QStringLiteral(" déjà diminuées de ")
        + formatMoneyForDocument(r.total, currency) + QStringLiteral(" rapportés par vos clients : ")
        + parts.join(QStringLiteral(", ")) + QStringLiteral(". Retrouvez le détail sur chaque vente concernée.");
}

// Returns null when the period has no returns, so callers must test the result before adding it to
// a layout.
QWidget* returnsNotice(const ReturnsSummary& r, const QString& periodWords, const QString& currency)
{
    if (r.count == 0)
        return nullptr;
    return ligneIconee(AppIcon::history, kBleuBenefice, texteDesRetours(r, periodWords, currency),
        QStringLiteral("dashboard-retours"));
}

// The first sentence is always there; the product count is added from 1 upwards. The verb follows
// the number: "n'a pas" for 1, "n'ont pas" for 3.
QString texteBeneficeIncomplet(int n)
{
    QString texte = QStringLiteral(
        "Bénéfice estimé incomplet : il ne déduit pas le coût des marchandises dont le prix d'achat est inconnu.");
    if (n >= 1)
        texte += u' ' + QString::number(n) + QStringLiteral(" produit") + marqueDuPluriel(n) + QStringLiteral(" n'")
            + (n == 1 ? QStringLiteral("a") : QStringLiteral("ont"))
            + QStringLiteral(" pas de prix d'achat renseigné.");
    return texte;
}

QWidget* partialProfitNotice(int n)
{
    return ligneIconee(AppIcon::info, kOrangePrudence, texteBeneficeIncomplet(n), QStringLiteral("benefice-incomplet"));
}

// Creates the title line once, then lets dessiner write its text. m_titre must therefore be set
// before dessiner is called.
ProfitBreakdownNotice::ProfitBreakdownNotice(
    ProfitBreakdown breakdown, QString periodWords, QString currency, QWidget* parent)
    : QWidget(parent), m_breakdown(breakdown), m_periodWords(std::move(periodWords)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("dashboard-benefice-detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The lambda may hold this pointer because the line ends up as a child of the notice and does
    // not outlive it.
    auto* tete = new LigneATaper([this] { basculer(); });
    tete->setObjectName(QStringLiteral("benefice-detail-titre"));
    auto* r = new QHBoxLayout(tete);
    r->setContentsMargins(0, 0, 0, 0);
    m_titre = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    r->addWidget(m_titre, 1);
    layout->addWidget(tete);
    dessiner();
}

// Looks at the four figures that lead to the profit. Services revenue, the profit itself and paid
// merchandise purchases are not considered, so a period with purchases alone still counts as
// empty.
bool ProfitBreakdownNotice::estVide(const ProfitBreakdown& b)
{
    return b.revenue == 0 && b.costOfGoodsSold == 0 && b.expenses == 0 && b.stockLosses == 0;
}

// The state flips first, then the drawing follows, and the optional callback comes last, so it
// finds the notice already in its new form.
void ProfitBreakdownNotice::basculer()
{
    m_ouvert = !m_ouvert;
    dessiner();
    if (m_onBascule)
        m_onBascule(m_ouvert);
}

// Redraws everything that depends on m_ouvert: the title's arrow and question mark, and the detail
// lines, which exist only while the notice is open.
void ProfitBreakdownNotice::dessiner()
{
    m_titre->setText((m_ouvert ? QStringLiteral("▴ ") : QStringLiteral("▾ "))
        + QStringLiteral("D'où vient le bénéfice ") + m_periodWords + (m_ouvert ? QString() : QStringLiteral(" ?")));
    // The old lines are thrown away, which also takes them out of the layout. Resetting the
    // pointer matters: when closed the method returns early, and the next call would otherwise
    // delete the same widget again.
    delete m_lignes;
    m_lignes = nullptr;
    if (!m_ouvert)
        return;
    m_lignes = new QWidget;
    m_lignes->setObjectName(QStringLiteral("benefice-detail-lignes"));
    auto* grid = new QGridLayout(m_lignes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Adds one line of label and amount to the grid and moves row on; row is captured by
    // reference, so the calls below fill the grid in the order they are written.
    auto ligne = [&](const QString& libelle, double montant, bool discret, bool gras, bool soustrait) {
        QString texte;
        // A subtracted amount shows its effect on the profit: a cost of 500 is written with a
        // minus sign, a cost of -500 as +500. Other amounts keep the sign the formatter gives
        // them.
        if (soustrait && montant >= 0)
            texte = QString(QChar(0x2212)) + formatMoneyForDocument(montant, m_currency);
        else if (soustrait)
            texte = u'+' + formatMoneyForDocument(std::abs(montant), m_currency);
        else
            texte = formatMoneyForDocument(montant, m_currency);
        // Muted lines stay grey whatever their sign; red is kept for a bold line with a negative
        // amount, which here is the profit.
        const QColor couleur = discret ? AppColors::onSurfaceVariant
            : (gras && montant < 0)    ? kRougeAlerte
                                       : AppColors::onSurface;
        QLabel* a = styledLabel(libelle, TextRole::bodySmall, couleur);
        QLabel* b = styledLabel(texte, TextRole::bodySmall, couleur);
        b->setAlignment(Qt::AlignRight);
        if (gras) {
            a->setFont(AppTypography::font(12, QFont::DemiBold));
            b->setFont(AppTypography::font(12, QFont::DemiBold));
        }
        grid->addWidget(a, row, 0);
        grid->addWidget(b, row, 1);
        ++row;
    };
    const ProfitBreakdown& b = m_breakdown;
    ligne(QStringLiteral("Ventes ") + m_periodWords, b.revenue, false, false, false);
    // The split appears only when there is services revenue: sales of 1000 with 300 of services
    // show 700 of goods and 300 of services.
    if (b.servicesRevenue != 0) {
        ligne(QStringLiteral("  dont marchandise"), b.revenue - b.servicesRevenue, true, false, false);
        ligne(QStringLiteral("  dont prestations"), b.servicesRevenue, true, false, false);
    }
    ligne(QStringLiteral("Achat des marchandises vendues"), b.costOfGoodsSold, false, false, true);
    ligne(QStringLiteral("Sorties d'argent"), b.expenses, false, false, true);
    ligne(QStringLiteral("Pertes de stock"), b.stockLosses, false, false, true);
    auto* trait = new QFrame;
    trait->setFrameShape(QFrame::HLine);
    trait->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::outlineVariant.name()));
    // The rule spans both columns and uses up a row of its own, hence the increment outside the
    // lambda.
    grid->addWidget(trait, row++, 0, 1, 2);
    // The profit is the one stored in the breakdown; it is not recomputed from the lines above.
    ligne(QStringLiteral("Bénéfice estimé ") + m_periodWords, b.profit, false, true, false);
    // Shown for information under the result, in grey and without a minus sign, since it does not
    // enter into the profit.
    if (b.merchandisePurchases > 0)
        ligne(QStringLiteral("Achats de marchandise payés (non déduits)"), b.merchandisePurchases, true, false, false);
    layout()->addWidget(m_lignes);
}

namespace {

// A missing alerte gives the neutral look. The two flags count only together with an alert colour:
// fond tints the background and icone adds the warning sign.
QWidget* stockStatusCard(const QString& label, int value, const std::optional<QColor>& alerte, bool fond, bool icone)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("stock-carte"));
    const QColor bord = alerte ? QColor(alerte->red(), alerte->green(), alerte->blue(), 77) : AppColors::outlineVariant;
    card->setStyleSheet(
        QStringLiteral("QFrame#stock-carte { border: 1px solid %1; border-radius: 12px; background: %2; }")
            .arg(couleurCss(bord), fond && alerte ? AppColors::errorContainer.name() : QStringLiteral("white")));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(12, 10, 12, 10);
    l->addWidget(styledLabel(label, TextRole::labelMedium, kGrisSecondaire));
    auto* r = new QHBoxLayout;
    auto* v = new TexteAjuste(
        QString::number(value), AppTypography::font(24, QFont::Bold), alerte ? *alerte : AppColors::onSurface);
    v->setObjectName(QStringLiteral("stock-valeur"));
    r->addWidget(v, 1);
    if (icone && alerte) {
        auto* i = new QLabel;
        i->setPixmap(appIcon(AppIcon::warning, *alerte, 20).pixmap(20, 20));
        r->addWidget(i);
    }
    l->addLayout(r);
    return card;
}

} // namespace

// valueCard may be null, in which case the row has three cards. Otherwise it joins the row and
// becomes a child of the returned widget.
QWidget* stockStatusSection(const StockSummary& s, QWidget* valueCard)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("etat-des-stocks"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(dashboardSectionTitle(QStringLiteral("État des Stocks")));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Typed as an optional so that it can be paired with std::nullopt in the conditional
    // expressions below; a plain QColor has no common type with it.
    const std::optional<QColor> rouge = kRougeAlerte;
    row->addWidget(stockStatusCard(QStringLiteral("Articles Totaux"), s.totalProducts, std::nullopt, false, false), 1);
    row->addWidget(stockStatusCard(QStringLiteral("Alerte Stock Faible"), s.lowStockCount,
                       s.lowStockCount >= 1 ? rouge : std::nullopt, true, true),
        1);
    row->addWidget(stockStatusCard(QStringLiteral("Stock Épuisé"), s.outOfStockCount,
                       s.outOfStockCount >= 1 ? rouge : std::nullopt, false, false),
        1);
    if (valueCard)
        row->addWidget(valueCard, 1);
    l->addLayout(row);
    return w;
}

// The value arrives as finished text and is shown as it is. A positive sansPrix adds a line
// warning that the estimate leaves products out.
QWidget* stockValueCard(const QString& value, int sansPrix)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("valeur-du-stock"));
    auto* tete = new QHBoxLayout;
    tete->addWidget(pastilleIcone(AppIcon::inventory, kVertSante));
    tete->addWidget(styledLabel(QStringLiteral("Valeur du stock"), TextRole::titleSmall), 1);
    card->body()->addLayout(tete);
    auto* v = new TexteAjuste(value, AppTypography::font(22, QFont::Bold), AppColors::onSurface);
    v->setObjectName(QStringLiteral("valeur-du-stock-montant"));
    card->body()->addWidget(v);
    card->body()->addWidget(styledLabel(
        QStringLiteral("Ce que votre marchandise en rayon vous a coûté."), TextRole::bodySmall, kGrisSecondaire));
    if (sansPrix > 0)
        card->body()->addWidget(ligneIconee(AppIcon::info, kOrangePrudence,
            QStringLiteral("Estimation incomplète : ") + QString::number(sansPrix)
                + QStringLiteral(" produit(s) sans prix d'achat renseigné."),
            QStringLiteral("valeur-du-stock-incomplete")));
    return card;
}

namespace {

// With accent the text takes the dot's colour and a heavier font; without it the text is grey and
// the dot alone is coloured.
QWidget* legendeDette(const QColor& couleur, const QString& texte, bool accent, const QString& name)
{
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(6);
    auto* point = new QLabel;
    point->setFixedSize(9, 9);
    point->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(couleurCss(couleur)));
    r->addWidget(point, 0, Qt::AlignVCenter);
    QLabel* t = nommeDashboardCards(styledLabel(texte, TextRole::bodySmall, accent ? couleur : kGrisSecondaire), name);
    if (accent)
        t->setFont(AppTypography::font(12.5, QFont::DemiBold));
    r->addWidget(t);
    r->addStretch();
    return w;
}

} // namespace

QWidget* customerDebtCard(const CustomerDebtSummary& debt, const QString& currency, std::function<void()> tap)
{
    // A negative balance counts as no debt. This must come before the clamp below, whose upper
    // bound may not be under its lower bound of 0.
    const double total = std::max(0.0, debt.totalOutstanding);
    // The overdue part can never exceed the total: 1500 overdue on a total of 1000 is shown as
    // 1000, which keeps the up-to-date amount from going below zero.
    const double retard = std::clamp(debt.overdueAmount, 0.0, total);
    const double part = total > 0 ? retard / total : 0;
    const QString clients = debt.overdueCustomersCount == 1
        ? QStringLiteral("1 client")
        : QString::number(debt.overdueCustomersCount) + QStringLiteral(" clients");
    Carte* card = tap ? new CarteATaper(tap) : new Carte;
    card->setObjectName(QStringLiteral("dettes-clients"));
    card->setStyleSheet(QStringLiteral("#dettes-clients { border: 1px solid %1; }")
                            .arg(retard > 0 ? couleurCss(kRougeAlerte, 89) : couleurCss(AppColors::outlineVariant)));
    auto* tete = new QHBoxLayout;
    tete->addWidget(pastilleIcone(AppIcon::people, retard > 0 ? kRougeAlerte : kVertSante));
    tete->addWidget(styledLabel(QStringLiteral("Dettes clients"), TextRole::titleSmall), 1);
    if (tap) {
        auto* chevron = new QLabel;
        chevron->setPixmap(appIcon(AppIcon::chevronRight, kGrisSecondaire, 20).pixmap(20, 20));
        tete->addWidget(chevron);
    }
    card->body()->addLayout(tete);
    card->body()->addWidget(styledLabel(QStringLiteral("Encours total"), TextRole::bodySmall, kGrisSecondaire));
    auto* montant = new TexteAjuste(
        formatMoneyForDocument(total, currency), AppTypography::font(22, QFont::Bold), AppColors::onSurface);
    montant->setObjectName(QStringLiteral("dettes-encours"));
    card->body()->addWidget(montant);
    // With nothing owed, the card ends on a reassuring sentence; the bar and its legend would have
    // no proportions to show.
    if (total <= 0) {
        card->body()->addWidget(
            nommeDashboardCards(styledLabel(QStringLiteral("Aucune dette en cours : tous vos clients sont à jour."),
                                    TextRole::bodySmall, kVertSante),
                QStringLiteral("dettes-aucune")));
        return card;
    }
    auto* barre = new QWidget;
    barre->setObjectName(QStringLiteral("dettes-barre"));
    barre->setFixedHeight(8);
    auto* b = new QHBoxLayout(barre);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(0);
    // The two shares become layout stretches out of 1000: 250 overdue on 1000 gives 750 and 250. A
    // tiny share that rounds to 0 is raised to 1, so that its segment still has a stretch.
    const int poidsVert = std::clamp(int(std::lround((1 - part) * 1000)), 1, 1000);
    const int poidsRouge = std::clamp(int(std::lround(part * 1000)), 1, 1000);
    // A segment is added only for an amount above zero, so a debt that is entirely overdue gives a
    // bar of one colour.
    if (total - retard > 0) {
        auto* vert = new QFrame;
        vert->setObjectName(QStringLiteral("dettes-a-jour"));
        vert->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::primary.name()));
        b->addWidget(vert, poidsVert);
    }
    if (retard > 0) {
        auto* rouge = new QFrame;
        rouge->setObjectName(QStringLiteral("dettes-en-retard"));
        rouge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::error.name()));
        b->addWidget(rouge, poidsRouge);
    }
    card->body()->addWidget(barre);
    card->body()->addWidget(
        legendeDette(kVertSante, QStringLiteral("À jour : ") + formatMoneyForDocument(total - retard, currency), false,
            QStringLiteral("dettes-legende-a-jour")));
    // Both branches use the same object name, so the overdue legend can be found whether or not
    // there is a delay.
    if (retard > 0)
        card->body()->addWidget(legendeDette(kRougeAlerte,
            QStringLiteral("Dont en retard : ") + formatMoneyForDocument(retard, currency) + QStringLiteral(" (")
                + clients + u')',
            true, QStringLiteral("dettes-legende-retard")));
    else
        card->body()->addWidget(legendeDette(
            kGrisSecondaire, QStringLiteral("Aucun retard"), false, QStringLiteral("dettes-legende-retard")));
    return card;
}

// choisir is called without a test, so it must not be empty. It receives the chosen number, from 1
// to 10, and not the index in the list.
QWidget* topProductsSelector(int current, std::function<void(int)> choisir)
{
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(6);
    r->addWidget(styledLabel(QStringLiteral("Top"), TextRole::bodySmall, kGrisSecondaire));
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("top-produits-nombre"));
    for (int i = 1; i <= 10; ++i)
        combo->addItem(QString::number(i), i);
    // The number is brought into 1 to 10 before it becomes an index: 0 selects the first entry, 15
    // the last.
    combo->setCurrentIndex(std::clamp(current, 1, 10) - 1);
    // The activated signal answers to the user's choice and not to setCurrentIndex, so building
    // the selector does not call choisir. It is also sent when the same entry is picked again. A
    // negative index falls back on the number given at the start.
    QObject::connect(combo, &QComboBox::activated, combo,
        [combo, choisir, current](int index) { choisir(index < 0 ? current : combo->itemData(index).toInt()); });
    r->addWidget(combo);
    return w;
}

#include "moc_dashboard_cards.cpp"
