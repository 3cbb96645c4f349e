/*
 * Shows one day's mobile-money sales, lets the user mark each as received, not received or unsure,
 * and moves between days. charger reads the device's copy and the repository's fresh answer side
 * by side; what arrives goes into m_journee, and render rebuilds the content from it. marquer
 * saves a mark through the repository, then reads the day back before redrawing. Because these
 * reads wait, each remembers the day it was started for and drops its result once m_jour has moved
 * on.
 */
#include "features/mobile_payment/presentation/mobile_money_check_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/ecran_suivi.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/message_au_centre.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/selecteur_de_periode.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"
#include "shared/widgets/zone_defilante.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor rouge(0xC62828);
const QColor ambre(0xE69A00);

QString libelleDuJour(const QDate& jour, const QDate& aujourdhui)
{
    return jour == aujourdhui ? QStringLiteral("Aujourd’hui") : texteDuJour(jour);
}

QString operateurCourt(const QString& method)
{
    // Any code other than ORANGE_MONEY is shown as MTN, unlike operatorLabel, which gives an
    // unknown code back unchanged.
    return method == QLatin1String("ORANGE_MONEY") ? QStringLiteral("Orange") : QStringLiteral("MTN");
}

QLabel* gris(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodySmall, AppColors::onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

QWidget* ligneDeMontant(const QString& label, const QString& value, bool grey = false)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    const QColor color = grey ? AppColors::onSurfaceVariant : QColor();
    layout->addWidget(styledLabel(label, TextRole::bodyMedium, color), 1);
    QLabel* figure = styledLabel(value, TextRole::bodyMedium, color);
    // An amount stays on one line; the label beside it wraps if anything must.
    figure->setWordWrap(false);
    // The object name is built from the visible label, for instance "total-Attendu", so rewording
    // a label also changes the name by which the widget is found.
    figure->setObjectName(QStringLiteral("total-") + label);
    layout->addWidget(figure);
    return line;
}

} // namespace

MobileMoneyCheckScreen::MobileMoneyCheckScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_jour(clockOf(container).now().date())
{
    setObjectName(QStringLiteral("pointage-mobile-money"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Pointage Mobile Money")));
    // m_jour is today at this point, so passing it as both dates makes the first title
    // "Aujourd’hui".
    m_selecteur = new SelecteurDePeriode(
        libelleDuJour(m_jour, m_jour), [this](int pas) { changerDeJour(pas); }, false, QStringLiteral("Jour précédent"),
        QStringLiteral("Jour suivant"));
    m_selecteur->setObjectName(QStringLiteral("selecteur-de-jour"));
    layout->addWidget(m_selecteur);
    m_body = colonneDuCorps(layout);
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus));

    // m_selecteur and m_body must exist by now: render adds its content to m_body.
    render();
    suivreLEcran(
        this, container, [this] { charger(); }, [this] { return m_chargement; }, [this] { relireDepuisLeTelephone(); });
}

// Green needs a gap of zero or less. With 5000 expected and 3000 received, the gap of 2000 is red
// as soon as some amount is marked not received, and amber while the rest is only unmarked or
// unsure.
QString MobileMoneyCheckScreen::couleurDeLEcart(const JourneePointage& journee)
{
    if (journee.ecart() <= 0)
        return QStringLiteral("vert");
    return journee.totaux().pasRecu > 0 ? QStringLiteral("rouge") : QStringLiteral("ambre");
}

void MobileMoneyCheckScreen::changerDeJour(int pas)
{
    // The clock is read again on each step, so a screen left open past midnight can move on to the
    // new day.
    const QDate aujourdhui = clockOf(m_container).now().date();
    const QDate suivant = m_jour.addDays(pas);
    if (suivant > aujourdhui)
        return;
    m_jour = suivant;
    // The old day's sales and error must go before the redraw, or they would stand under the new
    // title until a read comes back.
    m_journee.reset();
    m_erreur.reset();
    m_selecteur->setTitre(libelleDuJour(m_jour, aujourdhui));
    m_selecteur->setPeutAvancer(m_jour < aujourdhui);
    render();
    charger();
}

QCoro::Task<> MobileMoneyCheckScreen::charger()
{
    const ScreenGuard guard(this);
    // Kept for the whole call: m_jour can change during each wait, and comparing with this text
    // tells whether the answer still concerns the day on screen.
    const QString day = texteDuJour(m_jour);
    m_chargement = true;
    m_erreur.reset();
    // Reset for each load, since the device's copy may be shown only as long as the main read has
    // not finished.
    m_serveurARepondu = false;
    MobileMoneyCheckRepository& repository = m_container.read(mobileMoneyCheckRepositoryProvider);
    // The device's copy first, without waiting: it shows unless the server answers before it.
    [](MobileMoneyCheckScreen* screen, MobileMoneyCheckRepository& repository, QString shopId,
        QString day) -> QCoro::Task<> {
        // The lambda captures nothing and takes what it needs as parameters: those are copied into
        // the coroutine and last through its waits, whereas captures would vanish with the
        // temporary lambda.
        const ScreenGuard guard(screen);
        auto reading = repository.journeeEnCache(shopId, day);
        const std::optional<JourneePointage> kept = co_await guard(reading);
        // The copy is dropped if there is none, if the main read has already finished, or if the
        // user has gone to another day.
        if (!kept || screen->m_serveurARepondu || texteDuJour(screen->m_jour) != day)
            co_return;
        screen->m_journee = kept;
        // Loading counts as over once something can be shown, even though the main read is still
        // under way.
        screen->m_chargement = false;
        screen->render();
    }(this, repository, m_shop.id, day);

    std::optional<JourneePointage> lue;
    QString erreur;
    // A StateError carries its own text for the user, so it is caught ahead of the general case,
    // which shows a fixed sentence.
    try {
        auto reading = repository.journee(m_shop.id, day);
        lue = co_await guard(reading);
    } catch (const StateError& error) {
        erreur = error.message();
    } catch (const std::exception&) {
        erreur = QStringLiteral("Impossible de charger le pointage. Réessayez.");
    }
    // changerDeJour has started a load of its own for the new day; this one must leave the state,
    // the loading flag and the signal to it.
    if (texteDuJour(m_jour) != day)
        co_return;
    // A failed read sets this too, so a device copy that arrives late cannot replace the error
    // just shown.
    m_serveurARepondu = true;
    m_journee = lue;
    if (!lue)
        m_erreur = erreur;
    m_chargement = false;
    render();
    emit chargementTermine();
}

// Refreshes the sales without asking the server. It leaves the loading flag and the error alone,
// and when the device has no copy of the day the screen stays as it is.
QCoro::Task<> MobileMoneyCheckScreen::relireDepuisLeTelephone()
{
    const ScreenGuard guard(this);
    const QString day = texteDuJour(m_jour);
    auto reading = m_container.read(mobileMoneyCheckRepositoryProvider).journeeEnCache(m_shop.id, day);
    const std::optional<JourneePointage> kept = co_await guard(reading);
    if (!kept || texteDuJour(m_jour) != day)
        co_return;
    m_journee = kept;
    render();
}

// Takes the sale by value because the day it came from can be replaced in m_journee while this
// coroutine waits.
QCoro::Task<> MobileMoneyCheckScreen::marquer(VentePointable vente, StatutPointage statut)
{
    // Received is final, so a sale shown as received is turned away here as well as through its
    // disabled chips.
    if (vente.status == StatutPointage::received)
        co_return;
    const ScreenGuard guard(this);
    // Only this status asks first, since it cannot be undone; the other two are saved straight
    // away and can still be changed.
    if (statut == StatutPointage::received) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Marquer comme reçu ?"),
            QStringLiteral("Une fois marqué reçu, ce pointage ne pourra plus être changé. Vérifiez que l’argent est "
                           "bien arrivé sur votre téléphone."),
            QStringLiteral("Annuler"), QStringLiteral("Marquer reçu"), QStringLiteral("pointage-confirmer-recu"));
        const bool confirmed = co_await guard(asking);
        if (!confirmed)
            co_return;
    }
    const QString day = texteDuJour(m_jour);
    MobileMoneyCheckRepository& repository = m_container.read(mobileMoneyCheckRepositoryProvider);
    // The mark must be saved before the day is read back; in the other order the redraw would show
    // the sale without it.
    auto marking = repository.marquer(day, vente.saleId, m_shop.id, statut);
    co_await guard(marking);
    auto reading = repository.journeeEnCache(m_shop.id, day);
    const std::optional<JourneePointage> kept = co_await guard(reading);
    if (kept && texteDuJour(m_jour) == day) {
        m_journee = kept;
        render();
    }
    // Sent after the save even if the user has changed day meanwhile, in which case nothing was
    // redrawn.
    emit marqueEnregistree();
}

void MobileMoneyCheckScreen::render()
{
    // render can run inside the click of a chip that belongs to this content. deleteLater keeps
    // the chip alive until its handler has returned; deleting at once would destroy it in the
    // middle of its own signal.
    if (m_content)
        m_content->deleteLater();
    // The waiting bar needs an empty m_journee, so a day already on screen stays visible during a
    // reload.
    if (!m_journee && m_chargement) {
        m_content = auCentre(barreDAttente(240));
    } else if (!m_journee) {
        m_content = messageAuCentre(m_erreur.value_or(QString()), QStringLiteral("erreur-pointage"));
    } else {
        // The day's cards take the width of the day selector above them, as the staff month screens do.
        QScrollArea* scroll = zoneDefilante(construireJournee(*m_journee));
        // Redrawn at every sync tick: the day's sales stay where the user scrolled to.
        m_position.suivre(scroll);
        m_content = scroll;
    }
    m_body->addWidget(m_content);
}

QWidget* MobileMoneyCheckScreen::construireJournee(const JourneePointage& journee)
{
    const QString currency = journee.currency;
    const MontantsPointage totaux = journee.totaux();
    auto* column = new QWidget;
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(16, 12, 16, 16);
    content->setSpacing(12);

    // The gap.
    const double ecart = journee.ecart();
    const QString couleur = couleurDeLEcart(journee);
    // The same colour word picks the tint and names the card, for instance "ecart-rouge", so the
    // two cannot disagree.
    const QColor color = couleur == QLatin1String("rouge") ? rouge
        : couleur == QLatin1String("ambre")                ? ambre
                                                           : AppColors::success;
    auto* gap = new Carte;
    gap->setObjectName(QStringLiteral("ecart-") + couleur);
    auto* gapLine = new QHBoxLayout;
    gapLine->addWidget(new TuileAvatar(appIcon(ecart > 0 ? AppIcon::receiptLong : AppIcon::update, color), 48,
        QColor(color.red(), color.green(), color.blue(), 30), color));
    auto* gapTexts = new QVBoxLayout;
    gapTexts->addWidget(styledLabel(QStringLiteral("Écart"), TextRole::titleSmall));
    QLabel* figure = styledLabel(formatMoneyWhole(ecart, currency), TextRole::headlineSmall, color);
    figure->setObjectName(QStringLiteral("ecart"));
    gapTexts->addWidget(figure);
    // Counts sales without a status. With a gap of 2000 and two such sales the phrase says two
    // remain to be checked; once every sale is marked, the same gap is money marked not received
    // or unsure, and the phrase says it is not confirmed.
    const int reste = journee.aPointer();
    QLabel* phrase = styledLabel(ecart > 0
            ? (reste == 0
                    ? QStringLiteral("Cet argent n’est pas confirmé sur votre téléphone.")
                    : QStringLiteral("Il reste ") + QString::number(reste) + QStringLiteral(" vente(s) à vérifier."))
            : QStringLiteral("Tout ce qui était attendu est confirmé."),
        TextRole::bodyMedium);
    phrase->setObjectName(QStringLiteral("ecart-phrase"));
    phrase->setWordWrap(true);
    gapTexts->addWidget(phrase);
    gapLine->addLayout(gapTexts, 1);
    gap->body()->addLayout(gapLine);
    content->addWidget(gap);

    // The totals.
    auto* totals = new Carte;
    totals->body()->addWidget(ligneDeMontant(QStringLiteral("Attendu"), formatMoneyWhole(totaux.attendu, currency)));
    totals->body()->addWidget(ligneDeMontant(QStringLiteral("Confirmé reçu"), formatMoneyWhole(totaux.recu, currency)));
    // Unmarked money has no line of its own: with 10000 expected, 4000 received, 3000 not received
    // and 1000 unsure, the missing 2000 belongs to sales still to check.
    if (totaux.pasRecu > 0)
        totals->body()->addWidget(
            ligneDeMontant(QStringLiteral("dont « pas reçu »"), formatMoneyWhole(totaux.pasRecu, currency), true));
    if (totaux.jeNeSaisPas > 0)
        totals->body()->addWidget(ligneDeMontant(
            QStringLiteral("dont « je ne sais pas »"), formatMoneyWhole(totaux.jeNeSaisPas, currency), true));
    // Each operator's line reads received over expected and is left out when nothing was expected.
    // A payment under a third method would count in the totals above but in neither line.
    for (const auto& [method, label] : { std::pair { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
             std::pair { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") } }) {
        const MontantsPointage sums = journee.somme(method);
        if (sums.attendu <= 0)
            continue;
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        totals->body()->addWidget(line);
        totals->body()->addWidget(ligneDeMontant(label,
            formatMoneyWhole(sums.recu, currency) + QStringLiteral(" / ") + formatMoneyWhole(sums.attendu, currency)));
    }
    content->addWidget(totals);

    // This money is outside the totals and the gap, because somme adds up only the payments of the
    // listed sales.
    if (journee.otherMobileMoneyIn > 0)
        content->addWidget(gris(QStringLiteral("En plus : ") + formatMoneyWhole(journee.otherMobileMoneyIn, currency)
            + QStringLiteral(" reçus en Mobile Money pour des crédits remboursés ou des épargnes (à vérifier sur votre "
                             "téléphone, non listés ici).")));
    if (journee.sales.isEmpty()) {
        QLabel* empty = gris(QStringLiteral("Aucune vente payée en Mobile Money ce jour-là."));
        empty->setAlignment(Qt::AlignCenter);
        content->addWidget(empty);
    }
    for (const VentePointable& vente : journee.sales)
        content->addWidget(construireVente(vente, currency));
    content->addStretch(1);
    return column;
}

QWidget* MobileMoneyCheckScreen::construireVente(const VentePointable& vente, const QString& currency)
{
    auto* tile = new Carte;
    tile->setObjectName(QStringLiteral("vente-") + vente.saleId);
    auto* top = new QHBoxLayout;
    const bool recu = vente.status == StatutPointage::received;
    const bool pasRecu = vente.status == StatutPointage::notReceived;
    // Amber covers both an unsure sale and one not yet marked; the chips below tell them apart, as
    // an unmarked sale has none checked.
    const QColor badge = recu ? AppColors::success : pasRecu ? rouge : ambre;
    top->addWidget(new TuileAvatar(appIcon(recu      ? AppIcon::update
                                           : pasRecu ? AppIcon::close
                                                     : AppIcon::phone,
                                       badge),
        40, QColor(badge.red(), badge.green(), badge.blue(), 30), badge));
    auto* texts = new QVBoxLayout;
    QStringList operateurs;
    // Each operator is named once, in payment order: two Orange payments give "Orange", one of
    // each gives "Orange + MTN".
    for (const PaiementMobile& payment : vente.payments)
        if (!operateurs.contains(operateurCourt(payment.method)))
            operateurs << operateurCourt(payment.method);
    QLabel* first = styledLabel(vente.createdAt.toString(QStringLiteral("HH'h'mm")) + QStringLiteral(" · ")
            + operateurs.join(QStringLiteral(" + ")),
        TextRole::titleSmall);
    texts->addWidget(first);
    QStringList who;
    if (vente.customerName && !vente.customerName->isEmpty())
        who << *vente.customerName;
    if (vente.soldBy)
        who << QStringLiteral("vendu par ") + *vente.soldBy;
    // Up to two lines: the document number, then customer and seller joined by a dot. Parts that
    // are missing leave no separator or blank line behind.
    QStringList under;
    if (vente.documentNumber)
        under << *vente.documentNumber;
    if (!who.isEmpty())
        under << who.join(QStringLiteral(" · "));
    if (!under.isEmpty())
        texts->addWidget(gris(under.join(QLatin1Char('\n'))));
    top->addLayout(texts, 1);
    // This is the sale's own `expected` as read from the JSON, while the day's totals add up the
    // payment amounts.
    QLabel* attendu = styledLabel(formatMoneyWhole(vente.expected, currency), TextRole::titleSmall);
    attendu->setWordWrap(false);
    top->addWidget(attendu);
    tile->body()->addLayout(top);
    for (const PaiementMobile& payment : vente.payments)
        if (payment.reference && !payment.reference->isEmpty())
            tile->body()->addWidget(gris(QStringLiteral("Réf. ") + *payment.reference));

    auto* chips = new QHBoxLayout;
    for (StatutPointage statut : statutsDePointage()) {
        auto* chip = new QPushButton(libelleDuStatut(statut));
        chip->setObjectName(QStringLiteral("pointage-") + vente.saleId + QLatin1Char('-') + codeDuStatut(statut));
        chip->setCheckable(true);
        // With no status this comparison is false for each chip, so none is checked.
        chip->setChecked(vente.status == statut);
        chip->setEnabled(!recu);
        // The sale is captured by value because the chip outlives this function and the day it was
        // built from may be replaced before the click.
        connect(chip, &QPushButton::clicked, this, [this, vente, statut] {
            // Keep the chips as the day says until the day is read again.
            render();
            marquer(vente, statut);
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    tile->body()->addLayout(chips);
    if (recu) {
        QLabel* locked = gris(QStringLiteral("Reçu : ce pointage ne peut plus être changé."));
        locked->setObjectName(QStringLiteral("pointage-verrouille"));
        tile->body()->addWidget(locked);
    }
    // A mark still waiting to be sent takes the place of the checker's name, which is shown only
    // when the sale has both a status and a known checker.
    if (vente.enAttente) {
        QLabel* pending = styledLabel(QStringLiteral("À transmettre au serveur"), TextRole::bodySmall, ambre);
        pending->setObjectName(QStringLiteral("a-transmettre-") + vente.saleId);
        tile->body()->addWidget(pending);
    } else if (vente.status && vente.checkedBy) {
        tile->body()->addWidget(gris(QStringLiteral("Pointé par ") + *vente.checkedBy));
    }
    return tile;
}

#include "moc_mobile_money_check_screen.cpp"
