/*
 * Shows the evening summary of one or several shops, with its settings form and the ways to open
 * it. The summary screen keeps one state per shop in m_etats: missing while the reading runs, then
 * either an error text or what was read. Each arrival stores its state and calls render, which
 * builds the whole body again from those states. The settings screen works the same way, with the
 * form's values held in members so that a rebuild loses nothing typed. A request to open goes from
 * ouvrirBilanDuSoir through the choice of shops to a push on the navigator, while
 * enregistrerLeBilanDuSoir adds the menu entry and the cache step.
 */
#include "features/dashboard/presentation/evening_summary_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/sharing/link_launching.h"
#include "core/sync/cache_warmer.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/dashboard/data/evening_summary_providers.h"
#include "features/dashboard/domain/statement_wording.h"
#include "features/dashboard/presentation/carte_a_faire.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "features/shop/domain/shop.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/share_sheet.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString echecDeLectureDuBilanDuSoir
    = QStringLiteral("Impossible de lire ce bilan. Vérifiez votre connexion et réessayez.");

// Follows the French rule that zero takes the singular: 0 and 1 give "vente", 2 gives "ventes".
// The words are read as UTF-8, which accented ones such as "modifié" need.
QString compteEveningSummary(qint64 n, const char* singulier, const char* pluriel)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n < 2 ? singulier : pluriel);
}

// One row of the summary: icon, label, and a value at the right when there is one. The colour, if
// given, applies to the icon and the value but not to the label, and `cle` names the row only when
// it is not empty.
QWidget* ligneDuBilanDuSoir(AppIcon icone, const QString& label, const std::optional<QString>& valeur = std::nullopt,
    const std::optional<QColor>& couleur = std::nullopt, const QString& cle = {})
{
    auto* w = new QWidget;
    if (!cle.isEmpty())
        w->setObjectName(cle);
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 4, 0, 4);
    r->setSpacing(12);
    auto* i = new QLabel;
    i->setPixmap(appIcon(icone, couleur.value_or(AppColors::neutralGrey), 20).pixmap(20, 20));
    r->addWidget(i);
    r->addWidget(styledLabel(label, TextRole::bodyMedium), 1);
    if (valeur) {
        auto* v = new QLabel(*valeur);
        v->setObjectName(QStringLiteral("bilan-valeur"));
        v->setStyleSheet(QStringLiteral("font-weight: 600;")
            + (couleur ? QStringLiteral("color: %1;").arg(couleur->name()) : QString()));
        r->addWidget(v);
    }
    return w;
}

QWidget* titreEveningSummary(const QString& texte)
{
    QLabel* l = styledLabel(texte, TextRole::titleSmall);
    l->setContentsMargins(0, 12, 0, 0);
    return l;
}

QWidget* message(AppIcon icone, const QString& texte, const QString& cle)
{
    auto* c = new Carte;
    c->setObjectName(cle);
    auto* r = new QHBoxLayout;
    auto* i = new QLabel;
    i->setPixmap(appIcon(icone, AppColors::neutralGrey, 24).pixmap(24, 24));
    r->addWidget(i, 0, Qt::AlignTop);
    QLabel* t = styledLabel(texte, TextRole::bodyMedium);
    t->setObjectName(QStringLiteral("bilan-message"));
    r->addWidget(t, 1);
    c->body()->addLayout(r);
    return c;
}

// Words one till closing. The name and the time are each optional, so the label can shrink to
// "Fermée". The discrepancy decides the value: none means the till was not counted, 0 is "Juste",
// and any other amount is missing or in excess.
QWidget* ligneDeCaisse(const EveningCashClosing& c, const QString& devise)
{
    QStringList parts { QStringLiteral("Fermée") };
    if (c.closedByName)
        parts.append(QStringLiteral("par ") + *c.closedByName);
    if (c.closedAt)
        parts.append(QStringLiteral("à ") + EveningSummaryScreen::libelleHeure(*c.closedAt));
    const QString label = parts.join(u' ');
    // Tested before the comparison with 0, because an uncounted till has no discrepancy to read
    // and must not pass for a correct one.
    if (!c.discrepancy)
        return ligneDuBilanDuSoir(
            AppIcon::pointOfSale, label, QStringLiteral("non comptée"), std::nullopt, "bilan-caisse");
    if (*c.discrepancy == 0)
        return ligneDuBilanDuSoir(
            AppIcon::checkCircle, label, QStringLiteral("Juste"), AppColors::primary, "bilan-caisse");
    // The sign is told in words, so the amount loses it: -500 reads "Il manque" followed by 500,
    // and +500 reads 500 followed by "en trop".
    const QString montant = formatMoneyWhole(std::abs(*c.discrepancy), devise);
    const QString valeur
        = *c.discrepancy < 0 ? QStringLiteral("Il manque ") + montant : montant + QStringLiteral(" en trop");
    // The closing's own alert flag picks the icon and the colour; no threshold is compared here.
    return ligneDuBilanDuSoir(c.alert ? AppIcon::warning : AppIcon::info, label, valeur,
        c.alert ? AppColors::error : AppColors::offline, "bilan-caisse");
}

// A list that scrolls, 16 from the edges; its column is given back in `colonne`.
QScrollArea* listeDefilante(QVBoxLayout*& colonne)
{
    auto* contenu = new QWidget;
    colonne = new QVBoxLayout(contenu);
    colonne->setContentsMargins(16, 16, 16, 16);
    colonne->setSpacing(8);
    return zoneDefilante(contenu);
}

QWidget* anneau()
{
    auto* a = new QProgressBar;
    // An empty range makes the progress bar run without end, as suits a reading of unknown length.
    a->setRange(0, 0);
    a->setTextVisible(false);
    a->setFixedSize(120, 6);
    return a;
}

} // namespace

// Draws the page before anything is read, so each shop first shows its progress bar. A `date` asks
// for the summary of that day; without it each shop shows its latest one.
EveningSummaryScreen::EveningSummaryScreen(
    ProviderContainer& container, QList<Shop> shops, std::optional<QString> date, QWidget* parent)
    : QWidget(parent), m_container(container), m_shops(std::move(shops)), m_date(std::move(date))
{
    setObjectName(QStringLiteral("bilan-du-soir"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Bilan du soir"));
    m_share = bar->addAction(appIcon(AppIcon::update, AppColors::onSurface), QStringLiteral("Partager"));
    m_share->setObjectName(QStringLiteral("bilan-partager"));
    connect(m_share, &QToolButton::clicked, this, [this] { partager(); });
    // Settings belong to one shop, so the button exists only when the screen was opened for
    // exactly one.
    if (m_shops.size() == 1) {
        m_settings = bar->addAction(appIcon(AppIcon::edit, AppColors::onSurface), QStringLiteral("Réglages du bilan"));
        m_settings->setObjectName(QStringLiteral("bilan-reglages"));
        connect(m_settings, &QToolButton::clicked, this, [this] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(new EveningSummarySettingsScreen(m_container, m_shops.first()));
        });
    }
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    render();
    // The reading starts from the event loop, once the constructor has returned, so whoever
    // creates the screen can connect to chargementTermine first. With the screen as context, the
    // call is dropped if the screen is deleted before then.
    QTimer::singleShot(0, this, [this] { charger(); });
}

// Expects year, month and day separated by hyphens and gives the weekday, the day and the month,
// without the year. Text that does not read as a date comes back unchanged, so the screen still
// has something to show.
QString EveningSummaryScreen::libelleDuJour(const QString& date)
{
    const QStringList parts = date.split(u'-');
    if (parts.size() != 3)
        return date;
    bool a = false, m = false, j = false;
    const int annee = parts[0].toInt(&a), numeroMois = parts[1].toInt(&m), jour = parts[2].toInt(&j);
    if (!a || !m || !j || numeroMois < 1 || numeroMois > 12)
        return date;
    const QDate d(annee, numeroMois, jour);
    // A range test on the month is not enough: 31 February gets this far and is stopped by QDate.
    if (!d.isValid())
        return date;
    const QString semaine = nomDuJourDeSemaine(d.dayOfWeek());
    return semaine.left(1).toUpper() + semaine.mid(1) + u' ' + QString::number(jour) + u' ' + nomDuMois(numeroMois);
}

// Converts to the device's local time first. The minutes are padded and the hour is not: 9:05
// gives "9 h 05".
QString EveningSummaryScreen::libelleHeure(const QDateTime& instant)
{
    const QTime t = instant.toLocalTime().time();
    return QString::number(t.hour()) + QStringLiteral(" h ") + QStringLiteral("%1").arg(t.minute(), 2, 10, QChar(u'0'));
}

// The names may be fewer than the count, and the rest is told as a number: 3 names with a count of
// 5 end with "et 2 autres". Without names the "et" is dropped, and when the names cover the count
// nothing is added.
QString EveningSummaryScreen::phraseStockBas(const QStringList& names, qint64 count)
{
    QStringList pieces;
    if (!names.isEmpty())
        pieces.append(names.join(QStringLiteral(", ")));
    const qint64 reste = count - names.size();
    if (reste > 0)
        pieces.append((names.isEmpty() ? QString() : QStringLiteral("et ")) + QString::number(reste)
            + QStringLiteral(" autre") + marqueDuPluriel(reste));
    return pieces.join(u' ');
}

// Collects the summaries there are to share, in the order of the shops. A shop still being read,
// in error or without a summary is skipped; one read from the phone's copy counts like any other.
QList<EveningSummary> EveningSummaryScreen::bilans() const
{
    QList<EveningSummary> liste;
    for (const Shop& shop : m_shops) {
        const auto it = m_etats.constFind(shop.id);
        if (it != m_etats.cend())
            if (const auto* lu = std::get_if<BilanLu>(&*it); lu && lu->bilan)
                liste.append(*lu->bilan);
    }
    return liste;
}

// Starts one reading per shop and returns without waiting for them. The last one to finish, in
// whatever order they end, announces the end of the load.
QCoro::Task<> EveningSummaryScreen::charger()
{
    EveningSummaryRepository& repo = m_container.read(eveningSummaryRepositoryProvider);
    // The count is shared by the readings, which go on after this method has returned; a local
    // variable would be gone by then.
    auto restants = std::make_shared<int>(int(m_shops.size()));
    if (*restants == 0)
        co_return;
    // Every shop read at once, each drawn as it arrives.
    for (const Shop& shop : m_shops) {
        // All that the coroutine needs is passed as parameters, which it copies into its own
        // frame. Captures would live in the lambda object, a temporary destroyed at the end of
        // this statement while the reading is still suspended.
        [](EveningSummaryScreen* screen, EveningSummaryRepository& repo, QString shopId, std::optional<QString> date,
            std::shared_ptr<int> restants) -> QCoro::Task<> {
            const ScreenGuard guard(screen);
            Etat etat;
            try {
                auto reading = date ? repo.duJour(shopId, *date) : repo.dernier(shopId);
                etat = co_await guard(reading);
            } catch (const std::exception&) {
                // A failure becomes this shop's state, a text that section shows as a message, so
                // the other shops' summaries are still drawn.
                etat = serverMessageOr(std::current_exception(), echecDeLectureDuBilanDuSoir);
            }
            screen->m_etats.insert(shopId, etat);
            screen->render();
            // The signal comes after the redraw, so a listener finds the page with all the
            // results.
            if (--*restants == 0)
                emit screen->chargementTermine();
        }(this, repo, shop.id, m_date, restants);
    }
}

// Joins the texts of the available summaries with a blank line between shops and hands them over
// in a single share. The message at the bottom appears only when the share could not be opened.
QCoro::Task<> EveningSummaryScreen::partager()
{
    const ScreenGuard guard(this);
    QStringList textes;
    for (const EveningSummary& b : bilans())
        textes.append(b.texteAPartager());
    auto sharing = partagerTexte(this, m_container.read(linkLauncherProvider), textes.join(QStringLiteral("\n\n")),
        QStringLiteral("Bilan du soir"));
    const bool ouvert = co_await guard(sharing);
    if (ouvert)
        co_return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ QStringLiteral("Impossible d'ouvrir le partage pour le moment."), {}, {}, 4000 });
}

// Rebuilds the page from m_etats alone, so it can be called at any moment of the load. With three
// shops it runs once at opening and once more per arrival.
void EveningSummaryScreen::render()
{
    // Sharing needs at least one summary, so the button stays hidden until the first one arrives
    // and through a load that finds none.
    m_share->setVisible(!bilans().isEmpty());
    // Deleting the old body also takes it out of the layout, so the new one lands in the same
    // place. Pointers to widgets of the old page must not be kept across this call.
    delete m_body;
    QVBoxLayout* l = nullptr;
    QScrollArea* scroll = listeDefilante(l);
    for (const Shop& shop : m_shops) {
        // The shop's name is a heading that tells several shops apart; with one it would add
        // nothing.
        if (m_shops.size() > 1) {
            QLabel* nom = styledLabel(shop.name, TextRole::titleMedium);
            nom->setObjectName(QStringLiteral("bilan-boutique-") + shop.id);
            l->addWidget(nom);
        }
        l->addWidget(section(shop));
        l->addSpacing(16);
    }
    l->addStretch();
    m_body = scroll;
    m_bodyLayout->addWidget(m_body);
}

// Goes from the least known to the best known: still reading, failed, no summary, then a summary.
// The order matters, as the later cases rely on the earlier ones having returned, notably before
// `bilan` is dereferenced.
QWidget* EveningSummaryScreen::section(const Shop& shop)
{
    const auto it = m_etats.constFind(shop.id);
    if (it == m_etats.cend()) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 32, 0, 32);
        l->addWidget(anneau(), 0, Qt::AlignCenter);
        return w;
    }
    if (const auto* erreur = std::get_if<QString>(&*it))
        return message(AppIcon::errorOutline, *erreur, QStringLiteral("bilan-erreur-") + shop.id);
    const BilanLu& lu = std::get<BilanLu>(*it);
    // Nothing found in the phone's copy does not mean that no summary exists, so this case comes
    // before the plain absence below, whose message would say just that.
    if (!lu.bilan && lu.depuisLaCopie)
        return message(AppIcon::cloudOff,
            QStringLiteral(
                "Hors ligne : ce bilan n’est pas encore sur ce téléphone. Il s’affichera au retour du réseau."),
            QStringLiteral("bilan-absent-") + shop.id);
    if (!lu.bilan)
        return message(AppIcon::night,
            m_date ? QStringLiteral("Aucun bilan pour le ") + libelleDuJour(*m_date).toLower() + u'.'
                   : QStringLiteral("Pas encore de bilan pour cette boutique. Il est établi chaque soir, à 22 h par "
                                    "défaut."),
            QStringLiteral("bilan-absent-") + shop.id);
    if (!lu.illisible)
        return carte(*lu.bilan, lu.depuisLaCopie, shop);
    // The server's summary did not read: its message, then the copy kept on the phone.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(
        message(AppIcon::errorOutline, echecDeLectureDuBilanDuSoir, QStringLiteral("bilan-erreur-") + shop.id));
    l->addWidget(carte(*lu.bilan, lu.depuisLaCopie, shop));
    return w;
}

// Lays out one summary from top to bottom: day, time of reception, alert, things to do, then the
// figures by theme. Sales and till say so when there is nothing to tell; the later themes leave
// out both title and rows when their figures are zero. A new theme should test the same figures
// for its title as for its rows, or a title could stand alone.
QWidget* EveningSummaryScreen::carte(const EveningSummary& b, bool depuisLaCopie, const Shop& shop)
{
    auto* c = new Carte;
    c->setObjectName(QStringLiteral("bilan-") + shop.id);
    QVBoxLayout* l = c->body();
    l->setSpacing(4);
    QLabel* jour = styledLabel(libelleDuJour(b.date), TextRole::titleLarge);
    jour->setObjectName(QStringLiteral("bilan-jour"));
    l->addWidget(jour);
    QLabel* recu = styledLabel(QStringLiteral("Chiffres reçus par le serveur à ") + libelleHeure(b.generatedAt)
            + (depuisLaCopie ? QStringLiteral(" · copie gardée sur ce téléphone") : QString()),
        TextRole::bodySmall, AppColors::neutralGrey);
    recu->setObjectName(QStringLiteral("bilan-recu"));
    l->addWidget(recu);
    const QString devise = b.currency;
    // Holds the currency by reference, which is fine as long as the lambda stays inside this
    // method; a callback that outlives it would need a copy.
    const auto argent = [&devise](double montant) { return formatMoneyWhole(montant, devise); };
    if (b.hasCashAlert) {
        auto* alerte = new QFrame;
        alerte->setObjectName(QStringLiteral("bilan-alerte-caisse"));
        alerte->setStyleSheet(QStringLiteral("#bilan-alerte-caisse { background: %1; border-radius: 8px; }")
                                  .arg(AppColors::errorContainer.name()));
        auto* r = new QHBoxLayout(alerte);
        auto* i = new QLabel;
        i->setPixmap(appIcon(AppIcon::warning, AppColors::error, 20).pixmap(20, 20));
        r->addWidget(i);
        // The threshold shown is the one carried by the summary, not the one in the settings,
        // which may have been changed since.
        r->addWidget(
            styledLabel(QStringLiteral("Écart de caisse au-delà de ") + formatAmountWhole(b.cashAlertThreshold),
                TextRole::bodyMedium, AppColors::error),
            1);
        l->addWidget(alerte);
    }
    if (!b.actions.isEmpty())
        l->addWidget(new CarteAFaire(m_container, b.actions, shop));
    auto* trait = new QFrame;
    trait->setFrameShape(QFrame::HLine);
    trait->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    l->addWidget(trait);

    // A day without sales gets a sentence and no amount, and the estimated profit below is left
    // out as well.
    if (b.salesCount != 0) {
        l->addWidget(ligneDuBilanDuSoir(
            AppIcon::payments, compteEveningSummary(b.salesCount, "vente", "ventes"), argent(b.revenue)));
    } else {
        l->addWidget(ligneDuBilanDuSoir(AppIcon::payments, QStringLiteral("Aucune vente enregistrée")));
    }
    if (b.salesCount > 0)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::statistics, QStringLiteral("Bénéfice estimé"), argent(b.profit)));
    if (b.returnsCount > 0)
        l->addWidget(ligneDuBilanDuSoir(
            AppIcon::history, compteEveningSummary(b.returnsCount, "retour", "retours"), argent(b.returnsTotal)));
    l->addWidget(titreEveningSummary(QStringLiteral("Caisse")));
    // Says that there was no till only when none was closed and none is still open. A day with one
    // open till and no closing goes straight to the open till row.
    if (b.cashClosings.isEmpty() && b.openCashSessions == 0)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::pointOfSale, QStringLiteral("Aucune caisse ce jour-là")));
    for (const EveningCashClosing& closing : b.cashClosings)
        l->addWidget(ligneDeCaisse(closing, devise));
    // One open till gets a sentence without a number; 3 give "3 caisses pas encore fermées".
    if (b.openCashSessions > 0)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::lockOpen,
            b.openCashSessions == 1
                ? QStringLiteral("Caisse pas encore fermée")
                : QString::number(b.openCashSessions) + QStringLiteral(" caisses pas encore fermées"),
            std::nullopt, AppColors::offline, QStringLiteral("bilan-caisses-ouvertes")));
    if (!b.cancellations.isEmpty())
        l->addWidget(titreEveningSummary(QStringLiteral("Ventes annulées")));
    // Number, author and time are each optional and joined by a dot in the middle, so a missing
    // one leaves no stray separator. The cancelled total is shown in each case.
    for (const EveningCancellation& a : b.cancellations) {
        QStringList parts;
        if (a.documentNumber)
            parts.append(*a.documentNumber);
        if (a.cancelledByName)
            parts.append(QStringLiteral("par ") + *a.cancelledByName);
        if (a.cancelledAt)
            parts.append(QStringLiteral("à ") + libelleHeure(*a.cancelledAt));
        l->addWidget(ligneDuBilanDuSoir(AppIcon::cancel, parts.join(QStringLiteral(" · ")), argent(a.total)));
    }
    if (b.priceChangedSalesCount > 0 || b.discountsGiven > 0)
        l->addWidget(titreEveningSummary(QStringLiteral("Prix et remises")));
    if (b.priceChangedSalesCount > 0)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::edit,
            compteEveningSummary(b.priceChangedSalesCount, "vente à prix modifié", "ventes à prix modifié")));
    if (b.discountsGiven > 0)
        l->addWidget(
            ligneDuBilanDuSoir(AppIcon::percent, QStringLiteral("Remises accordées"), argent(b.discountsGiven)));
    if (b.lowStockCount > 0) {
        l->addWidget(titreEveningSummary(QStringLiteral("Stock bas")));
        l->addWidget(ligneDuBilanDuSoir(AppIcon::inventory, phraseStockBas(b.lowStockNames, b.lowStockCount)));
    }
    if (b.dormantCount > 0) {
        l->addWidget(titreEveningSummary(QStringLiteral("Stock qui dort")));
        std::optional<QString> valeur;
        // The value appears only above zero. When it is marked partial it is introduced by "au
        // moins", since the real total can be higher.
        if (b.dormantValue > 0)
            valeur = (b.dormantValueIsPartial ? QStringLiteral("au moins ") : QString()) + argent(b.dormantValue);
        l->addWidget(ligneDuBilanDuSoir(AppIcon::night,
            compteEveningSummary(b.dormantCount, "produit", "produits") + QStringLiteral(" sans vente récente"), valeur,
            std::nullopt, QStringLiteral("bilan-stock-qui-dort")));
    }
    // The same test governs the title and the total placed, so the total is shown only on a day
    // when money went in or out, and not merely because savings exist.
    const bool epargne = b.savingsContributions > 0 || b.savingsWithdrawals > 0;
    if (epargne)
        l->addWidget(titreEveningSummary(QStringLiteral("Épargne et cotisations")));
    if (b.savingsContributions > 0)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::piggyBank, QStringLiteral("Cotisé aujourd’hui (pas une dépense)"),
            argent(b.savingsContributions), std::nullopt, QStringLiteral("bilan-cotisations")));
    if (b.savingsWithdrawals > 0)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::download, QStringLiteral("Retiré de l’épargne"),
            argent(b.savingsWithdrawals), std::nullopt, QStringLiteral("bilan-retraits-epargne")));
    if (epargne)
        l->addWidget(ligneDuBilanDuSoir(AppIcon::wallet, QStringLiteral("Placé en tout"), argent(b.savingsPlaced),
            std::nullopt, QStringLiteral("bilan-epargne-placee")));
    if (b.mobileMoneyUncheckedCount > 0) {
        l->addWidget(titreEveningSummary(QStringLiteral("Mobile Money non pointé")));
        l->addWidget(ligneDuBilanDuSoir(AppIcon::phone,
            compteEveningSummary(b.mobileMoneyUncheckedCount, "vente", "ventes")
                + QStringLiteral(" pas encore comparées à votre téléphone"),
            argent(b.mobileMoneyUncheckedAmount), std::nullopt, QStringLiteral("bilan-mobile-money-non-pointe")));
    }
    if (b.overdueCustomersCount > 0) {
        l->addWidget(titreEveningSummary(QStringLiteral("Clients en retard")));
        l->addWidget(ligneDuBilanDuSoir(AppIcon::person,
            compteEveningSummary(b.overdueCustomersCount, "client", "clients"), argent(b.overdueAmount)));
    }
    l->addSpacing(8);
    l->addWidget(styledLabel(
        QStringLiteral("Une vente arrivée au serveur après l’envoi n’apparaît pas ici ; l’accueil, lui, la compte."),
        TextRole::bodySmall, AppColors::neutralGrey));
    return c;
}

// Shows the progress bar at once and reads the settings from the event loop, after construction,
// as the summary screen does.
EveningSummarySettingsScreen::EveningSummarySettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("reglages-bilan"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Réglages du bilan")));
    m_bodyLayout = colonneDuCorps(layout);
    render();
    QTimer::singleShot(0, this, [this] { charger(); });
}

// Lists the hours from the lowest to the highest allowed, both included. A current hour outside
// them is added in its place: limits 18 to 22 with a current hour of 7 give 7, 18, 19, 20, 21, 22.
// Without it the list could not select the saved hour, and would show none.
QList<int> EveningSummarySettingsScreen::heuresProposees(const EveningSummarySettings& settings, int current)
{
    QList<int> heures;
    for (int h = settings.minSendHour; h <= settings.maxSendHour; ++h)
        heures.append(h);
    if (!heures.contains(current)) {
        heures.append(current);
        std::sort(heures.begin(), heures.end());
    }
    return heures;
}

// Reads the shop's settings into the members that the form edits. It also serves the "Réessayer"
// button: the old error is cleared and the page drawn first, so the progress bar replaces the
// message during the new attempt.
QCoro::Task<> EveningSummarySettingsScreen::charger()
{
    const ScreenGuard guard(this);
    m_loadError.reset();
    render();
    std::optional<EveningSummarySettings> lus;
    std::optional<QString> erreur;
    try {
        auto reading = m_container.read(eveningSummaryRepositoryProvider).reglages(m_shop.id);
        lus = co_await guard(reading);
    } catch (const StateError& e) {
        erreur = e.message();
    } catch (const std::exception&) {
        erreur = serverMessageOr(std::current_exception(),
            QStringLiteral("Impossible de lire les réglages. Vérifiez votre connexion et réessayez."));
    }
    if (lus) {
        // Setting m_settings is what makes render pass from the progress bar or the error to the
        // form.
        m_settings = lus;
        m_enabled = lus->enabled;
        m_hour = lus->sendHour;
        // Rounded to whole numbers because the field's validator takes no decimal separator:
        // 1000.0 is put in the field as "1000".
        m_cash = QString::number(qint64(arrondiEntier(lus->cashAlertThreshold)));
        m_stock = QString::number(qint64(arrondiEntier(lus->stockAlertThreshold)));
    }
    m_loadError = erreur;
    render();
    emit chargementTermine();
}

// Checks the two amounts, sends the settings, then either closes the screen or shows the form
// again with the reason. Each way out after the first test emits enregistrementTermine, whether or
// not anything was saved.
QCoro::Task<> EveningSummarySettingsScreen::enregistrer()
{
    const ScreenGuard guard(this);
    // A second tap while a save is under way does nothing, so the same settings are not sent
    // twice.
    if (m_saving)
        co_return;
    // Grouped digits ("1 000", as the application writes amounts) are read like the rest of the product's numbers.
    const std::optional<double> cash = lireNombreSaisi(m_cash);
    const std::optional<double> stock = lireNombreSaisi(m_stock);
    // Accepts whole amounts from 0 up: 1000 passes, while 1000.5, -1 and a text that gave no
    // number are refused. Below 1e15 a double still holds each whole number exactly, so the
    // conversion to qint64 further down loses nothing.
    const auto entier
        = [](const std::optional<double>& n) { return n && *n >= 0 && *n < 1e15 && *n == std::trunc(*n); };
    // Both amounts are checked even when the summary is switched off, because both are sent in
    // either case.
    if (!entier(cash) || !entier(stock)) {
        m_saveError = QStringLiteral("Indiquez un montant en chiffres, par exemple 1000.");
        render();
        emit enregistrementTermine();
        co_return;
    }
    m_saving = true;
    m_saveError.reset();
    // Redrawn during the save so that the button shows it is working; the fields are rebuilt from
    // m_cash and m_stock and keep what was typed.
    render();
    bool fait = false;
    try {
        auto saving = m_container.read(eveningSummaryRepositoryProvider)
                          .modifierReglages(m_shop.id, m_enabled, m_hour, qint64(*cash), qint64(*stock));
        co_await guard(saving);
        fait = true;
    } catch (const StateError& e) {
        m_saveError = e.message();
    } catch (const std::exception&) {
        m_saveError = serverMessageOr(std::current_exception(),
            QStringLiteral("Impossible d'enregistrer. Vérifiez votre connexion et réessayez."));
    }
    m_saving = false;
    Navigator* navigator = Navigator::of(this);
    if (fait && navigator) {
        navigator->showSnackBar({ QStringLiteral("Réglages du bilan enregistrés."), {}, {}, 4000 });
        // Announced before the pop, and followed by nothing that uses this screen, because the
        // screen may not outlive its removal from the navigator.
        emit enregistrementTermine();
        navigator->pop();
        co_return;
    }
    // Reached after a failure, to show the message and give the button back, or after a save when
    // no navigator was found to close the screen.
    render();
    emit enregistrementTermine();
}

// Draws one of three pages: the progress bar while nothing is read, the error with a way to retry,
// or the form. Once settings have been read the form wins, even if m_loadError is set.
void EveningSummarySettingsScreen::render()
{
    delete m_body;
    auto* corps = new QWidget;
    auto* dehors = new QVBoxLayout(corps);
    dehors->setContentsMargins(0, 0, 0, 0);
    m_body = corps;
    m_bodyLayout->addWidget(m_body);
    if (!m_settings) {
        if (!m_loadError) {
            dehors->addWidget(anneau(), 0, Qt::AlignCenter);
            return;
        }
        dehors->addStretch();
        QLabel* t = styledLabel(*m_loadError, TextRole::bodyLarge);
        t->setObjectName(QStringLiteral("reglages-bilan-erreur"));
        t->setAlignment(Qt::AlignCenter);
        dehors->addWidget(t);
        auto* retry = new QPushButton(QStringLiteral("Réessayer"));
        retry->setObjectName(QStringLiteral("reglages-bilan-reessayer"));
        connect(retry, &QPushButton::clicked, this, [this] { charger(); });
        dehors->addWidget(retry, 0, Qt::AlignCenter);
        dehors->addStretch();
        return;
    }
    QVBoxLayout* l = nullptr;
    QScrollArea* scroll = listeDefilante(l);
    // The currency code XAF is shown under its everyday name; other codes appear as they are.
    const QString devise = m_shop.currency == QLatin1String("XAF") ? QStringLiteral("FCFA") : m_shop.currency;
    l->addWidget(styledLabel(QStringLiteral("Chaque soir, vous recevez sur votre téléphone le résumé de la journée de ")
            + m_shop.name + QStringLiteral(" : ventes, caisse, annulations, stock bas et clients en retard."),
        TextRole::bodyMedium));
    auto* actif = new QCheckBox(QStringLiteral("Recevoir le bilan du soir"));
    actif->setObjectName(QStringLiteral("bilan-actif"));
    actif->setChecked(m_enabled);
    l->addWidget(actif);
    l->addWidget(styledLabel(QStringLiteral("Heure d'envoi"), TextRole::labelLarge));
    auto* heure = new QComboBox;
    heure->setObjectName(QStringLiteral("bilan-heure"));
    for (int h : heuresProposees(*m_settings, m_hour))
        heure->addItem(QString::number(h) + QStringLiteral(" h"), h);
    // The hour is found by the data attached to each entry, not by its text. It is selected before
    // the change signal is connected below, so filling the list cannot overwrite m_hour.
    heure->setCurrentIndex(heure->findData(m_hour));
    heure->setEnabled(m_enabled);
    l->addWidget(heure);
    l->addWidget(
        styledLabel(QStringLiteral("À l'heure de la boutique. Le bilan arrive dans le quart d'heure qui suit."),
            TextRole::bodySmall, AppColors::neutralGrey));
    // Adds a labelled amount field tied to one member of the screen. With `actifSiCoupe` the field
    // stays usable when the evening summary is switched off. The lambda captures by reference and
    // so must be used only inside this method.
    const auto champ = [&](const QString& label, const QString& cle, QString* valeur, bool actifSiCoupe) {
        l->addWidget(styledLabel(label, TextRole::labelLarge));
        auto* r = new QHBoxLayout;
        auto* e = new QLineEdit(*valeur);
        e->setObjectName(cle);
        // Lets through digits, the ordinary space and the two no-break spaces used to group
        // thousands, so a pasted "1 000" is accepted. A sign, a comma or a letter cannot be typed.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d \\x{00A0}\\x{202F}]*")), e));
        e->setEnabled(actifSiCoupe || m_enabled);
        // Each change is written straight to the member, which is what enregistrer reads and what
        // the next render puts back. Only the pointer to the member is captured, and it stays
        // valid as long as the screen.
        connect(e, &QLineEdit::textChanged, this, [valeur](const QString& t) { *valeur = t; });
        r->addWidget(e, 1);
        r->addWidget(new QLabel(devise));
        l->addLayout(r);
        return e;
    };
    // The till alert is part of the evening summary, so this field is disabled along with it; the
    // field is kept in `seuil` for the checkbox to drive.
    QLineEdit* seuil = champ(
        QStringLiteral("Alerter à partir d'un écart de caisse de"), QStringLiteral("bilan-seuil"), &m_cash, false);
    l->addWidget(styledLabel(QStringLiteral("Qu'il manque de l'argent ou qu'il y en ait trop. Un écart plus petit est "
                                            "quand même indiqué, sans alerte."),
        TextRole::bodySmall, AppColors::neutralGrey));
    // The stock alert is sent at the time of an inventory and not with the summary, so its field
    // stays enabled when the summary is off.
    champ(QStringLiteral("Alerter si du stock disparaît pour plus de"), QStringLiteral("bilan-seuil-stock"), &m_stock,
        true);
    l->addWidget(styledLabel(
        QStringLiteral("Quand un inventaire compte moins que le stock enregistré — 15 sacs au lieu de 16. Vous êtes "
                       "prévenu tout de suite, et seulement au-delà de ce montant : sinon un inventaire complet vous "
                       "enverrait une notification par produit."),
        TextRole::bodySmall, AppColors::neutralGrey));
    l->addStretch();
    dehors->addWidget(scroll, 1);
    // Switches the two dependent fields in place instead of calling render, which would destroy
    // the very checkbox that is sending this signal.
    connect(actif, &QCheckBox::toggled, this, [this, heure, seuil](bool on) {
        m_enabled = on;
        heure->setEnabled(on);
        seuil->setEnabled(on);
    });
    connect(
        heure, &QComboBox::currentIndexChanged, this, [this, heure](int) { m_hour = heure->currentData().toInt(); });
    auto* bouton = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { enregistrer(); });
    bouton->setObjectName(QStringLiteral("bilan-enregistrer"));
    bouton->setLoading(m_saving);
    // The bar sits outside the scrolling area, so the button and the error stay in view. An empty
    // text stands for no error.
    dehors->addWidget(new FormActionBar(bouton, m_saveError.value_or(QString())));
}

// Finds the shops whose summary may be opened, or an empty list when the user is not the owner.
// The phone's list is tried first, so opening does not wait for the network when it already has
// the answer.
QCoro::Task<QList<Shop>> boutiquesDuBilan(ProviderContainer& container, DemandeOuvertureBilan demande)
{
    auto readingRights = lireLesDroits(container.read(sessionStoreProvider));
    const Droits droits = co_await std::move(readingRights);
    if (!droits.proprietaire())
        co_return QList<Shop> {};
    // A requested shop is taken even if it is closed, and at most once; without a request, all the
    // shops that are not closed are taken. `demande` can be captured by reference because it is a
    // by-value parameter, kept in the coroutine's frame.
    const auto choisir = [&demande](const QList<Shop>& shops) {
        QList<Shop> choisies;
        for (const Shop& s : shops)
            if (demande.shopId ? s.id == *demande.shopId : !s.closed)
                choisies.append(s);
        return demande.shopId ? choisies.mid(0, 1) : choisies;
    };
    ShopRepository& shops = container.read(shopRepositoryProvider);
    QList<Shop> choisies;
    try {
        auto reading = shops.localShops();
        const QList<Shop> locales = co_await std::move(reading);
        choisies = choisir(locales);
    } catch (...) {
        // A failed local reading counts as an empty one, which leads to the server just below.
        choisies.clear();
    }
    // The server is asked only when the phone's list gave no match, for example when the requested
    // shop is not in it yet. If that fails too, the list stays empty and the caller opens nothing.
    if (choisies.isEmpty()) {
        try {
            auto refreshing = shops.refreshFromBackend();
            const QList<Shop> relues = co_await std::move(refreshing);
            choisies = choisir(relues);
        } catch (...) {
            choisies.clear();
        }
    }
    co_return choisies;
}

// Chooses the shops, then pushes the summary screen and waits for that push to end. Not the owner,
// no matching shop and no navigator all finish the same way, silently.
QCoro::Task<> ouvrirBilanDemande(ProviderContainer& container, DemandeOuvertureBilan demande, Navigator* navigator)
{
    // The navigator may be deleted while the shops are being looked up; QPointer then turns null,
    // and this is tested after the wait.
    QPointer<Navigator> garde(navigator);
    auto finding = boutiquesDuBilan(container, demande);
    const QList<Shop> shops = co_await std::move(finding);
    if (shops.isEmpty() || !garde)
        co_return;
    auto pushing = garde->push(new EveningSummaryScreen(container, shops, demande.date));
    co_await std::move(pushing);
}

// Takes the request as a QVariant and ignores any that does not hold a DemandeOuvertureBilan. The
// opening is started and not awaited, so this returns before the screen is shown.
void ouvrirBilanDuSoir(ProviderContainer& container, Navigator* navigator, QVariant request)
{
    if (request.canConvert<DemandeOuvertureBilan>())
        ouvrirBilanDemande(container, request.value<DemandeOuvertureBilan>(), navigator);
}

// Makes the summary known to the rest of the application, under a menu label and as a step of
// cache warming. The menu opens it with a single shop and no date: hence the latest summary, with
// the settings button.
void enregistrerLeBilanDuSoir(ProviderContainer& container)
{
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Bilan du soir"),
            [](const ContexteDuMenu& c) { return new EveningSummaryScreen(*c.container, { c.shop.value<Shop>() }); });
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("dernier bilan du soir"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            // The summary read is dropped, as the step exists for the reading itself. A failure is
            // not caught here and reaches whoever runs the steps.
            auto reading = c.read(eveningSummaryRepositoryProvider).dernier(shopId);
            co_await std::move(reading);
        });
}

#include "moc_evening_summary_screen.cpp"
