/*
 * Shows a shop's monthly statement summaries as a scrolling column: a revenue curve, an error line
 * when there is one, then a tappable card per month. Loading fills the member fields in up to two
 * passes, first from the cached list and then from the repository's answer. Each pass that changes
 * the fields calls render(), which rebuilds the body from them, so fields must be set before that
 * call. Tapping a card pushes the detail screen and hands it the list currently held.
 */
#include "features/dashboard/presentation/monthly_statements_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/dashboard/data/monthly_statement_providers.h"
#include "features/dashboard/domain/statement_wording.h"
#include "features/dashboard/presentation/monthly_statement_screen.h"
#include "features/dashboard/presentation/statement_pieces.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Painted bars of the monthly revenue on a common baseline, with the short month under each.
class Courbe : public QWidget
{
public:
    explicit Courbe(QList<MonthlyStatementsScreen::BarreDuMois> barres) : m_barres(std::move(barres))
    {
        // Only the width follows the layout. The height stays at 72 so that paintEvent can split
        // it between the bars and the month labels.
        setFixedHeight(72);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Besides having nothing to draw, an empty list would make the slot width below a division
        // by zero.
        if (m_barres.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont police = AppTypography::font(9, QFont::Normal);
        p.setFont(police);
        const int hauteurDuTexte = QFontMetrics(police).height();
        // The bars get what is left above the labels, less a 4 pixel gap. If the font is 12 high,
        // 72 - 12 - 4 leaves 56, and y = 56 is the common baseline.
        const double disponible = height() - hauteurDuTexte - 4;
        // The cast keeps the fraction, so the slots fill the width exactly instead of leaving a
        // strip at the right.
        const double largeur = double(width()) / m_barres.size();
        for (int i = 0; i < m_barres.size(); ++i) {
            const auto& barre = m_barres.at(i);
            const double h = disponible * barre.facteur;
            // The y axis points down, so the top is the baseline minus the bar's height: with 56
            // available and a factor of 0.5, the bar runs from y = 28 to y = 56. Two pixels are
            // left free on each side of the slot, which puts 4 between neighbours.
            const QRectF r(i * largeur + 2, disponible - h, largeur - 4, h);
            QColor couleur = AppColors::primary;
            couleur.setAlphaF(barre.derniere ? 1.0 : 0.45);
            QPainterPath forme;
            forme.addRoundedRect(r, 2, 2);
            p.fillPath(forme, couleur);
            p.setPen(AppColors::neutralGrey);
            p.drawText(QRectF(i * largeur, disponible + 4, largeur, hauteurDuTexte), Qt::AlignCenter,
                bilan_mensuel::moisCourt(barre.month));
        }
    }

private:
    QList<MonthlyStatementsScreen::BarreDuMois> m_barres;
};

} // namespace

// The first render() runs while m_chargement is still true, so the waiting body is in place at
// once. The zero timer starts charger() from the event loop, after the constructor has returned,
// which lets the creator connect to the signals before either is emitted.
MonthlyStatementsScreen::MonthlyStatementsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("bilans-du-mois-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Bilans du mois"));
    // What a pull to refresh does on a phone.
    bar->addRefreshAction(QStringLiteral("bilans-actualiser"), [this] { charger(); });
    layout->addWidget(bar);
    m_bandeau = pieces_du_bilan::texteDeBilan(
        QStringLiteral("Hors ligne — vos bilans déjà reçus restent lisibles."), 12, QFont::Normal, AppColors::offline);
    m_bandeau->setObjectName(QStringLiteral("bilans-hors-ligne"));
    m_bandeau->setAlignment(Qt::AlignCenter);
    m_bandeau->setFixedHeight(28);
    m_bandeau->setAutoFillBackground(true);
    m_bandeau->setStyleSheet(QStringLiteral("color: #ED6C02; background: #FFF3E0; padding: 4px 0;"));
    // Hidden from the start; afterwards render() alone decides its visibility, from
    // m_depuisLaCopie.
    m_bandeau->hide();
    layout->addWidget(m_bandeau);
    m_bodyLayout = colonneDuCorps(layout);
    render();
    QTimer::singleShot(0, this, [this] { charger(); });
}

// Scales each month against the best one, on a sorted copy, so the caller's order doesn't matter.
// Revenues of 1000, 500 and 0 give factors 1.0, 0.5 and 0.03. Fewer than two months give an empty
// list, which courbe() turns into no card.
QList<MonthlyStatementsScreen::BarreDuMois> MonthlyStatementsScreen::barresDeLaCourbe(
    const QList<MonthlyStatementSummary>& bilans)
{
    if (bilans.size() < 2)
        return {};
    QList<MonthlyStatementSummary> tries = bilans;
    // The order is that of the month values under <, so it is chronological only as long as their
    // format sorts by date.
    std::stable_sort(tries.begin(), tries.end(),
        [](const MonthlyStatementSummary& a, const MonthlyStatementSummary& b) { return a.month < b.month; });
    // Starting from 0 means that months with no positive revenue leave haut at 0, which the factor
    // below tests before dividing.
    double haut = 0;
    for (const MonthlyStatementSummary& b : tries)
        haut = std::max(haut, b.revenue);
    QList<BarreDuMois> barres;
    for (qsizetype i = 0; i < tries.size(); ++i) {
        const double revenue = tries.at(i).revenue;
        // The 0.03 floor keeps a thin bar visible for a month with zero, negative or very small
        // revenue: 10 against a best of 1000 would be 0.01 and is raised to 0.03.
        const double facteur = haut <= 0 || revenue <= 0 ? 0.03 : std::clamp(revenue / haut, 0.03, 1.0);
        barres.append({ tries.at(i).month, facteur, i == tries.size() - 1 });
    }
    return barres;
}

// Runs on opening and again on each refresh. It doesn't set m_chargement back to true, so a
// refresh keeps the current list on screen rather than returning to the waiting body.
QCoro::Task<> MonthlyStatementsScreen::charger()
{
    const ScreenGuard guard(this);
    MonthlyStatementRepository& depot = m_container.read(monthlyStatementRepositoryProvider);
    const QString shopId = m_shop.id;
    auto lectureDeLaCopie = depot.listeEnCache(shopId);
    const QList<MonthlyStatementSummary> copie = co_await guard(lectureDeLaCopie);
    // An empty copy is not shown: on a first opening the waiting body stays until the repository
    // answers, instead of announcing too early that there are no statements.
    if (!copie.isEmpty()) {
        m_bilans = copie;
        m_chargement = false;
        render();
        emit copieAffichee();
    }
    std::optional<BilansMensuelsLus> lus;
    std::exception_ptr echec;
    try {
        auto lecture = depot.liste(shopId);
        lus = co_await guard(lecture);
    } catch (const std::exception&) {
        // The exception is kept so that success and failure meet in the single ending below, with
        // one render() and one chargementTermine().
        echec = std::current_exception();
    }
    m_chargement = false;
    if (lus) {
        m_bilans = lus->bilans;
        // The answer itself may come from the device's copy; this flag is what raises the offline
        // banner.
        m_depuisLaCopie = lus->depuisLaCopie;
        m_erreur.reset();
    } else {
        // m_bilans is left untouched on failure, so months already loaded stay readable under the
        // error message.
        m_erreur = serverMessageOr(echec, QStringLiteral("Impossible de lire vos bilans pour le moment."));
    }
    render();
    emit chargementTermine();
}

void MonthlyStatementsScreen::render()
{
    m_bandeau->setVisible(m_depuisLaCopie);
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Deletion waits for the event loop, so a widget of the old body that is still handling an
        // event can finish. The scroll area goes with it, so the new body starts at the top.
        m_body->deleteLater();
    }
    m_body = corps();
    m_bodyLayout->addWidget(m_body);
}

// Loading takes precedence, then the empty state, then the list. The error label is built either
// here or in vide(), never in both, so its object name stays unique within a body.
QWidget* MonthlyStatementsScreen::corps()
{
    if (m_chargement) {
        return pieces_du_bilan::attenteDuBilan(QStringLiteral("bilans-chargement"));
    }
    auto* contenu = new QWidget;
    auto* liste = new QVBoxLayout(contenu);
    liste->setContentsMargins(16, 16, 16, 16);
    if (m_bilans.isEmpty()) {
        liste->addWidget(vide());
    } else {
        liste->setSpacing(12);
        // courbe() returns null below two months, hence the test before adding it.
        if (QWidget* c = courbe())
            liste->addWidget(c);
        if (m_erreur) {
            QLabel* erreur = pieces_du_bilan::texteDeBilan(*m_erreur, 12, QFont::Normal, AppColors::error);
            erreur->setObjectName(QStringLiteral("bilans-erreur"));
            liste->addWidget(erreur);
        }
        for (const MonthlyStatementSummary& resume : std::as_const(m_bilans))
            liste->addWidget(carteDeMois(resume));
    }
    // The stretch absorbs spare height, which keeps a short list packed at the top.
    liste->addStretch(1);
    auto* defilement = ColonneDeFormulaire::defilante(contenu);
    return defilement;
}

QWidget* MonthlyStatementsScreen::vide()
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("bilans-vide"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (m_erreur) {
        QLabel* erreur = pieces_du_bilan::texteDeBilan(*m_erreur, 14, QFont::Normal, AppColors::error);
        erreur->setObjectName(QStringLiteral("bilans-erreur"));
        l->addWidget(erreur);
        l->addSpacing(16);
    }
    auto* icone = new QLabel;
    icone->setPixmap(appIcon(AppIcon::document, AppColors::neutralGrey, 48).pixmap(48, 48));
    l->addWidget(icone, 0, Qt::AlignLeft);
    l->addSpacing(12);
    l->addWidget(styledLabel(QStringLiteral("Aucun bilan pour l’instant"), TextRole::titleMedium));
    l->addSpacing(8);
    l->addWidget(styledLabel(QStringLiteral("Le bilan d’un mois est établi le 2 du mois suivant. Ces deux jours de "
                                            "marge laissent aux téléphones le temps de remonter les dernières "
                                            "ventes, même après une journée sans réseau."),
        TextRole::bodyMedium));
    return w;
}

QWidget* MonthlyStatementsScreen::courbe()
{
    const QList<BarreDuMois> barres = barresDeLaCourbe(m_bilans);
    if (barres.isEmpty())
        return nullptr;
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("bilans-courbe"));
    carte->body()->setSpacing(0);
    carte->body()->addWidget(styledLabel(QStringLiteral("Chiffre d’affaires par mois"), TextRole::titleSmall));
    carte->body()->addSpacing(12);
    carte->body()->addWidget(new Courbe(barres));
    return carte;
}

QWidget* MonthlyStatementsScreen::carteDeMois(const MonthlyStatementSummary& resume)
{
    // The tap handler captures this copy rather than the reference, because resume points into
    // m_bilans, which a later load replaces while the card may still exist.
    const QString month = resume.month;
    auto* carte = new CarteATaper([this, month] { ouvrir(month); });
    carte->setObjectName(QStringLiteral("bilan-mois-") + month);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(8);
    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(4);
    gauche->addWidget(styledLabel(bilan_mensuel::avecMajuscule(resume.monthLabel), TextRole::titleMedium));
    QLabel* chiffre = styledLabel(formatMoneyForDocument(resume.revenue, resume.currency), TextRole::titleLarge);
    QFont police = chiffre->font();
    police.setWeight(QFont::DemiBold);
    chiffre->setFont(police);
    gauche->addWidget(chiffre);
    // The word carries the sign and the amount is shown as an absolute value: a profit of -1250
    // reads as "Perte" followed by 1250. A profit of exactly zero counts as "Bénéfice".
    const bool perte = resume.profit < 0;
    QLabel* resultat = pieces_du_bilan::texteDeBilan((perte ? QStringLiteral("Perte ") : QStringLiteral("Bénéfice "))
            + formatMoneyForDocument(std::abs(resume.profit), resume.currency) + QStringLiteral(" · ")
            + QString::number(resume.salesCount) + QStringLiteral(" vente") + marqueDuPluriel(resume.salesCount),
        13, QFont::Normal, perte ? AppColors::error : AppColors::primary);
    resultat->setObjectName(QStringLiteral("bilan-mois-resultat"));
    resultat->setProperty("couleur", perte ? AppColors::error : AppColors::primary);
    gauche->addWidget(resultat);
    rangee->addLayout(gauche, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(appIcon(AppIcon::chevronRight, AppColors::neutralGrey, 24).pixmap(24, 24));
    rangee->addWidget(chevron, 0, Qt::AlignVCenter);
    carte->body()->addLayout(rangee);
    return carte;
}

// The month is taken by value so that the coroutine owns it across the suspension, even if the
// card that started it is destroyed by a render() meanwhile. Without a navigator above this
// widget, the tap does nothing.
QCoro::Task<> MonthlyStatementsScreen::ouvrir(QString month)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The detail screen receives its own copy of the list as it stands now, so a later refresh
    // here doesn't alter the history it was given.
    auto ouverture = navigator->push(new MonthlyStatementScreen(m_container, m_shop, month, m_bilans));
    co_await guard(ouverture);
}

#include "moc_monthly_statements_screen.cpp"
