/*
 * Shows one customer's file and runs the actions started from it: repayments, reminders,
 * activation, editing and the opening of a sale or a layaway. load() shows the stored copy first,
 * then the repository's answer; each step writes members that render() reads to rebuild the whole
 * body. m_customer is held beside m_detail so that the title and the menu work before a detail
 * arrives. A repayment goes through demanderLeMontant, the repository and apresLeRemboursement,
 * which loads the file again on success. Repayments and activation end with actionTerminee, a load
 * with chargementTermine.
 */
#include "features/customer/presentation/customer_detail_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/formatting/taux_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/domain/pending_repayments.h"
#include "features/customer/domain/reminder_message.h"
#include "features/customer/presentation/customer_photo_avatar.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/customer/presentation/edit_customer_screen.h"
#include "features/customer/presentation/reminder_actions.h"
#include "features/shop/domain/shop.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/cartes_alignees.h"
#include "shared/widgets/dialogue_de_paiement.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using customer_ui::texte;
using customer_ui::titre;

namespace {

// The fallback text for a failed repayment, of one sale or of the whole balance: both end in
// apresLeRemboursement, which hands it to serverMessageOr.
const QString echecRemboursement = QStringLiteral("Impossible d'enregistrer ce remboursement. Réessayez.");

// What a credit repayment may be paid with, in the order the dialog offers them.
const QList<QPair<QString, QString>>& modesDeRemboursement()
{
    // Each pair is a code and its French label. The list is built on the first call and lives
    // until the program ends, so the returned reference stays valid.
    static const QList<QPair<QString, QString>> modes {
        { QStringLiteral("CASH"), QStringLiteral("Espèces") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("CARD"), QStringLiteral("Carte bancaire") },
    };
    return modes;
}

// The repayment dialog of one sale (`global` false) or of the whole balance; none unless "Encaisser".
QCoro::Task<std::optional<Paiement>> demanderUnRemboursement(
    QWidget* context, bool global, QString currency, double owed)
{
    // The same dialog serves both kinds of repayment; `global` changes its wording, adds the note
    // on how the sum is spread and decides where the focus goes.
    DemandeDePaiement demande;
    demande.titre = QStringLiteral("Encaisser un remboursement");
    demande.cle = QStringLiteral("dialogue-remboursement");
    const QString owedText = formatMoneyForDocument(owed, currency);
    demande.enTete.append(
        texte((global ? QStringLiteral("Solde total dû : ") : QStringLiteral("Reste dû : ")) + owedText));
    // Only a repayment of the whole balance is spread over several debts, so the note would be
    // wrong for a single sale.
    if (global)
        demande.enTete.append(texte(
            QStringLiteral("Le montant sera imputé automatiquement, de l'échéance la plus ancienne à la plus récente."),
            AppColors::onSurfaceVariant, true));
    demande.libelleDuMode = texte(QStringLiteral("Mode de remboursement"));
    demande.cleDuMode = QStringLiteral("mode-remboursement");
    demande.modes = modesDeRemboursement();
    demande.libelleDuMontant = texte((global ? QStringLiteral("Montant reçu (") : QStringLiteral("Montant ("))
        + deviseEcrite(currency) + QLatin1Char(')'));
    // The field starts with the whole debt, written for an input and not in the document format
    // used in the heading. Accepting it unchanged therefore proposes to pay everything owed.
    demande.montant = formatAmountForInput(owed);
    demande.cleDuMontant = QStringLiteral("montant-remboursement");
    demande.cleAnnuler = QStringLiteral("remboursement-annuler");
    demande.valider = QStringLiteral("Encaisser");
    demande.cleValider = QStringLiteral("remboursement-encaisser");
    demande.focusSurLeMontant = global;
    return demanderUnPaiement(context, std::move(demande));
}

// Turns a channel code into the words of the reminder note. A code it does not know comes back
// unchanged, so the note still names a channel.
QString canalEcrit(const QString& channel)
{
    if (channel == QLatin1String("CALL"))
        return QStringLiteral("appel");
    if (channel == QLatin1String("SMS"))
        return QStringLiteral("SMS");
    if (channel == QLatin1String("WHATSAPP"))
        return QStringLiteral("WhatsApp");
    return channel;
}

// A purchase of the file as a credit sale, read leniently like the rest of its row.
CreditSaleSummary venteACredit(const QJsonObject& sale)
{
    // Missing or mistyped fields do not fail: text reads as empty, amounts as 0.
    CreditSaleSummary credit;
    credit.saleId = sale.value(QStringLiteral("id")).toString();
    credit.creditAmount = sale.value(QStringLiteral("creditAmount")).toDouble();
    credit.amountDue = sale.value(QStringLiteral("amountDue")).toDouble();
    // A row without a boolean "settled" is judged by its amount due: at or under toleranceCredit
    // it counts as settled. The amount must therefore be read before this line.
    credit.settled = sale.value(QStringLiteral("settled")).toBool(credit.amountDue <= toleranceCredit);
    // A missing or unreadable date gives an invalid QDateTime, and the due date then stays empty.
    // The day is taken after the change to local time: 23:30 UTC is already the next day at UTC+1.
    const QDateTime due = QDateTime::fromString(sale.value(QStringLiteral("dueDate")).toString(), Qt::ISODate);
    if (due.isValid())
        credit.dueDate = due.toLocalTime().date();
    credit.createdAt
        = QDateTime::fromString(sale.value(QStringLiteral("createdAt")).toString(), Qt::ISODate).toLocalTime();
    return credit;
}

// A figure of the purchase summary: a small label above its value.
QWidget* summaryFigure(const QString& label, const QString& value, bool emphasize = false)
{
    // The right margin of 16 is what separates one figure from the next when they stand in a row.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 16, 0);
    column->setSpacing(2);
    column->addWidget(styledLabel(label, TextRole::labelSmall, AppColors::onSurfaceVariant));
    column->addWidget(styledLabel(value, emphasize ? TextRole::titleLarge : TextRole::titleSmall));
    return box;
}

// A row where `left` takes all the spare width and `right` keeps its own. `right` may be null, and
// the text then fills the row.
QWidget* ligne(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    if (right)
        layout->addWidget(right);
    return row;
}

// The icon is rendered and cut at the same `size`, so the label shows it without scaling.
QLabel* icone(AppIcon icon, const QColor& color, int size = 20)
{
    auto* label = new QLabel;
    label->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    return label;
}

// The icon is held at the top so that it stays beside the first line when the text wraps over
// several.
QWidget* ligneIcone(QLabel* icon, QWidget* text)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

// The order matters: render() uses the bar, m_refresh, m_toggle and m_bodyLayout, so all of them
// are set up before it is called.
CustomerDetailScreen::CustomerDetailScreen(ProviderContainer& container, Shop shop, Customer customer, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("customer-detail-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(m_customer.name);
    bar->setObjectName(QStringLiteral("barre-fiche-client"));
    QToolButton* edit = bar->addAction(appIcon(AppIcon::edit, AppColors::onSurface), QStringLiteral("Modifier"));
    edit->setObjectName(QStringLiteral("modifier-client"));
    connect(edit, &QToolButton::clicked, this, [this] { openEdit(); });
    // Kept in a member because render() disables it while a load is running.
    m_refresh = bar->addRefreshAction(QStringLiteral("actualiser"), [this] { load(); });
    QToolButton* more = bar->addAction(appIcon(AppIcon::moreVert, AppColors::onSurface), QString());
    more->setObjectName(QStringLiteral("menu-fiche-client"));
    auto* menu = new QMenu(more);
    // The action starts without text; render() writes it, as the wording depends on whether the
    // customer is active.
    m_toggle = menu->addAction(QString());
    m_toggle->setObjectName(QStringLiteral("basculer-actif"));
    connect(m_toggle, &QAction::triggered, this, [this] { toggleActive(); });
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    render();
    // The zero timer starts the load from the event loop, after the constructor has returned,
    // which lets the creator connect to chargementTermine first. With `this` as context, the call
    // is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Reads the file twice: the stored copy for a quick first display, then the repository's answer,
// which replaces it. Failures end here as a message, so the callers that start it without awaiting
// it have no error to handle from that second read.
QCoro::Task<> CustomerDetailScreen::load()
{
    const ScreenGuard guard(this);
    CustomerRepository& customers = m_container.read(customerRepositoryProvider);
    // The old message goes before the new attempt. A detail already on screen stays there during
    // the load, because render() shows the loading indicator only when there is none.
    m_loading = true;
    m_message.reset();
    render();

    std::optional<CustomerDetail> stored;
    // The stored copy is only a head start. When reading it fails, `stored` stays empty and the
    // load goes on with the repository as if nothing had been kept.
    try {
        auto reading = customers.cachedCustomerDetail(m_customer.id);
        stored = co_await guard(reading);
    } catch (const std::exception&) {
    }
    if (stored) {
        m_detail = stored;
        m_customer = stored->customer;
        // The refresh button becomes usable again from here, although the repository is still to
        // be asked. The body no longer depends on m_loading once m_detail is set.
        m_loading = false;
        render();
        auto pending = chargerVersementsEnAttente(*stored);
        co_await guard(pending);
    }

    try {
        auto reading = customers.getCustomerDetail(m_customer.id, m_shop.id);
        const CachedResult<CustomerDetail> result = co_await guard(reading);
        m_detail = result.data;
        m_customer = result.data.customer;
        m_fromCache = result.fromCache;
        // An invalid sync time becomes an empty m_dataDate. buildDetail() needs both the cache
        // flag and a date for its banner, so data without a date shows none.
        m_dataDate = result.syncedAt.isValid() ? std::optional(result.syncedAt) : std::nullopt;
        render();
        // The detail is already rendered at this point; the layaway amounts follow with their own
        // render. An error while reading them falls to the handlers below but leaves the detail in
        // place.
        auto pending = chargerVersementsEnAttente(result.data);
        co_await guard(pending);
    } catch (const StateError& error) {
        // The message is seen only when there is no detail at all. After a failed refresh, the
        // file shown before remains on screen and m_message is merely stored.
        m_message = error.message();
    } catch (const std::exception&) {
        m_message = QStringLiteral("Hors ligne — impossible de charger la fiche du client.");
    }
    m_loading = false;
    render();
    // Emitted after the last render, whether the reads succeeded or failed, so a listener finds
    // the body in its final state.
    emit chargementTermine();
}

// Fills m_epargnes with the amounts of the layaways named in `detail`. The detail is taken by
// value because this coroutine suspends, and m_detail may be replaced in the meantime.
QCoro::Task<> CustomerDetailScreen::chargerVersementsEnAttente(CustomerDetail detail)
{
    const LecteurDesEpargnes& lecteur = m_container.read(lecteurDesEpargnesProvider);
    // With no layaway, or no reader installed, the list is emptied so that the instalments of an
    // earlier load are not kept. No render is needed here: load() does one before it ends.
    if (detail.activeLayaways.isEmpty() || !lecteur.lire) {
        m_epargnes.clear();
        co_return;
    }
    const ScreenGuard guard(this);
    // The layaways' own reader: the customer file counts the instalments exactly as their screens do.
    auto reading = lecteur.lire(m_container, m_shop.id, detail.activeLayaways);
    // The result goes through a local first, so m_epargnes keeps its former content until the read
    // has succeeded; an exception leaves it untouched.
    QList<EpargneEnCours> epargnes = co_await guard(reading);
    m_epargnes = std::move(epargnes);
    render();
}

// The repayment started from a row of the purchase history. It asks the repository what is left
// before opening the dialog, since the amount in the row may be older than repayments recorded
// since.
QCoro::Task<> CustomerDetailScreen::repayPurchase(QString currency, CreditSaleSummary sale)
{
    const ScreenGuard guard(this);
    // Read again at the tap: every repayment still waiting to be sent counts, of this sale or over every debt.
    auto reading = m_container.read(customerRepositoryProvider).resteAPayerSurLaVente(m_shop.id, m_customer.id, sale);
    const double left = co_await guard(reading);
    // With 5 000 owed and 5 000 already waiting to be sent, `left` is 0 and the dialog does not
    // open. With 2 000 waiting, `left` is 3 000, which becomes both the proposed amount and the
    // ceiling.
    if (left <= toleranceCredit) {
        annoncer(QStringLiteral("Un remboursement encaissé sur cette vente attend déjà son envoi : il la solde."));
        // repay() is not reached on this path, so the end of the action is signalled here.
        emit actionTerminee();
        co_return;
    }
    auto repaying = repay(currency, sale.saleId, left);
    co_await guard(repaying);
}

// Asks for the method and the amount, and checks the amount against `owed`. When it returns none
// it has already emitted actionTerminee, so its callers only have to return; when it returns a
// pair, the signal is left to apresLeRemboursement.
QCoro::Task<std::optional<QPair<QString, double>>> CustomerDetailScreen::demanderLeMontant(
    bool global, QString currency, double owed)
{
    const ScreenGuard guard(this);
    auto asking = demanderUnRemboursement(this, global, currency, owed);
    const std::optional<Paiement> answer = co_await guard(asking);
    // Nothing typed, letters, zero or less: the dialog closes with no effect.
    const double amount = answer ? lireNombreSaisi(answer->amountText).value_or(0) : 0;
    // refusDeRemboursement returns a text when it refuses, so an empty optional means the amount
    // may be recorded. The pair carries the figure given by amountRecordedAgainst, not the typed
    // one directly.
    if (amount > 0 && !refusDeRemboursement(amount, owed, currency))
        co_return QPair<QString, double> { answer->method, amountRecordedAgainst(amount, owed) };
    // Only a real amount that was refused deserves a message: 6 000 typed against 5 000 owed gets
    // one, while a cancelled dialog, letters or 0 end silently.
    if (amount > 0)
        showBeyondBalance(currency, owed);
    emit actionTerminee();
    co_return std::nullopt;
}

// Repays one sale. `amountDue` is both what the dialog proposes and the most it accepts, so the
// caller must pass what is left on that sale.
QCoro::Task<> CustomerDetailScreen::repay(QString currency, QString saleId, double amountDue)
{
    const ScreenGuard guard(this);
    auto asking = demanderLeMontant(false, currency, amountDue);
    const std::optional<QPair<QString, double>> chosen = co_await guard(asking);
    if (!chosen)
        co_return;
    // Stays empty if recording throws; true means the repayment is kept on the device until it can
    // be sent, false that nothing is waiting.
    std::optional<bool> queued;
    std::exception_ptr failure;
    try {
        auto recording
            = m_container.read(customerRepositoryProvider)
                  .recordSaleCreditRepayment(m_shop.id, saleId, m_customer.id, chosen->first, chosen->second);
        queued = co_await guard(recording);
    } catch (const std::exception&) {
        // C++ does not allow co_await inside a catch block, so the exception is kept and dealt
        // with after it, in apresLeRemboursement.
        failure = std::current_exception();
    }
    // Only a queued repayment gets a sentence. One that was sent passes an empty text, and the
    // reloaded balance speaks for it.
    auto ending = apresLeRemboursement(failure,
        queued.value_or(false)
            ? QStringLiteral("Remboursement enregistré sur ce téléphone, envoyé dès le retour du réseau.")
            : QString());
    co_await guard(ending);
}

// Repays over all the debts, with the same course as repay(). `balance` is what the card showed at
// the tap: it limits the amount in the dialog and is also handed to the repository with its
// currency.
QCoro::Task<> CustomerDetailScreen::repayGlobally(QString currency, double balance)
{
    const ScreenGuard guard(this);
    auto asking = demanderLeMontant(true, currency, balance);
    const std::optional<QPair<QString, double>> chosen = co_await guard(asking);
    if (!chosen)
        co_return;
    std::optional<GlobalRepaymentResult> result;
    std::exception_ptr failure;
    try {
        auto recording = m_container.read(customerRepositoryProvider)
                             .recordGlobalCreditRepayment(
                                 m_shop.id, m_customer.id, chosen->first, chosen->second, currency, balance);
        result = co_await guard(recording);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // `result` is empty only when recording failed; the summary is then an empty text, which
    // apresLeRemboursement does not use because it deals with the failure first.
    auto ending = apresLeRemboursement(failure, result ? repaymentSummary(*result) : QString());
    co_await guard(ending);
}

// The common end of both repayments. A null `failure` means success, and `done` is the sentence to
// announce, empty for none.
QCoro::Task<> CustomerDetailScreen::apresLeRemboursement(std::exception_ptr failure, QString done)
{
    const ScreenGuard guard(this);
    // After a failure the file is not read again: the figures on screen stay, and the message of
    // the server is shown when serverMessageOr finds one.
    if (failure) {
        annoncer(serverMessageOr(failure, echecRemboursement));
        emit actionTerminee();
        co_return;
    }
    // The file read again shows the new balance; a repayment sent says nothing more.
    auto reloading = load();
    // The load is awaited before the announcement, so the sentence appears beside the balance it
    // speaks of.
    co_await guard(reloading);
    if (!done.isEmpty())
        annoncer(done);
    emit actionTerminee();
}

void CustomerDetailScreen::showBeyondBalance(const QString& currency, double owed)
{
    annoncer(QStringLiteral("Ce montant dépasse ce que le client doit (") + formatMoneyForDocument(owed, currency)
        + QStringLiteral("). Entrez un montant plus petit."));
}

// Chooses among three wordings: queued, fully paid, and partly paid. Being queued is tested first
// because the remaining balance is then only an expectation.
QString CustomerDetailScreen::repaymentSummary(const GlobalRepaymentResult& result)
{
    const QString paid = formatMoneyForDocument(result.amountPaid, result.currency);
    const double restAmount = result.remainingBalance;
    const QString rest = formatMoneyForDocument(restAmount, result.currency);
    // Nothing has been confirmed yet, hence the conditional wording. If 3 000 is paid on 10 000
    // and queued, the text says that about 7 000 should remain; with a remainder of 0 or less,
    // that the customer should owe nothing more.
    if (result.queued)
        return paid + QStringLiteral(" encaissés. Enregistré sur ce téléphone, envoyé dès le retour du réseau.")
            + (restAmount > 0 ? QStringLiteral(" Il devrait rester environ ") + rest + QLatin1Char('.')
                              : QStringLiteral(" Ce client ne devrait plus rien."));
    if (restAmount <= 0)
        return paid + QStringLiteral(" encaissés — ce client ne doit plus rien.");
    QString text = paid + QStringLiteral(" encaissés.");
    const int settled = result.settledCount();
    // The number of settled purchases is given only if there is one. The noun and the participle
    // agree together: 1 gives "1 achat soldé.", 2 gives "2 achats soldés.".
    if (settled > 0) {
        const QString s = settled >= 2 ? QStringLiteral("s") : QString();
        text += QLatin1Char(' ') + QString::number(settled) + QStringLiteral(" achat") + s + QStringLiteral(" soldé")
            + s + QLatin1Char('.');
    }
    return text + QStringLiteral(" Reste ") + rest + QLatin1Char('.');
}

// `days` counts back from now. Zero and negative values both read as today, so a purchase dated
// slightly ahead of this clock still gets a sensible label.
QString CustomerDetailScreen::lastPurchaseLabel(int days)
{
    if (days <= 0)
        return QStringLiteral("Dernier achat aujourd'hui");
    if (days == 1)
        return QStringLiteral("Dernier achat hier");
    if (days < 30)
        return QStringLiteral("Dernier achat il y a ") + QString::number(days) + QStringLiteral(" jours");
    // A month counts as 30 days and the division drops the remainder: 29 days stay in days, 30 to
    // 59 give 1 month, 60 give 2. "Mois" is the same in the plural.
    return QStringLiteral("Dernier achat il y a ") + QString::number(days / 30) + QStringLiteral(" mois");
}

// Called back by the reminder buttons. The note is held in a member because render() builds the
// card anew, and text put straight on a label would be lost with the old one.
void CustomerDetailScreen::onReminderRecorded(const QString& channel)
{
    m_reminderNote = QStringLiteral("Relancé à l'instant · ") + canalEcrit(channel);
    render();
}

QCoro::Task<> CustomerDetailScreen::toggleActive()
{
    const ScreenGuard guard(this);
    // The direction is fixed before the first suspension. The question, the call and the messages
    // thus agree, even if a load replaces m_customer while the dialog is open.
    const bool deactivating = m_customer.active;
    // Only deactivation asks for confirmation, as it takes the customer out of the list and of new
    // sales; reactivation goes straight to the repository.
    if (deactivating) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Désactiver ce client ?"),
            QStringLiteral("Il n'apparaîtra plus dans la liste ni au moment d'une vente. Son historique reste "
                           "consultable, et vous pourrez le réactiver à tout moment."),
            QStringLiteral("Annuler"), QStringLiteral("Désactiver"), QStringLiteral("confirmer-desactivation"));
        const bool confirmed = co_await guard(asking);
        if (!confirmed) {
            emit actionTerminee();
            co_return;
        }
    }
    CustomerRepository& customers = m_container.read(customerRepositoryProvider);
    std::optional<Customer> answer;
    std::exception_ptr failure;
    try {
        auto changing = deactivating ? customers.deactivateCustomer(m_customer.id, m_shop.id)
                                     : customers.reactivateCustomer(m_customer.id, m_shop.id);
        answer = co_await guard(changing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (answer) {
        m_customer = *answer;
        // The customer is held twice, in m_customer and inside the detail. Both are updated so
        // that they do not disagree until the next load.
        if (m_detail)
            m_detail->customer = *answer;
        render();
        annoncer(deactivating ? QStringLiteral("Client désactivé.") : QStringLiteral("Client réactivé."));
    } else {
        bool refused = false;
        // Rethrowing is how the type of a stored exception is found. rethrow_exception needs a
        // non-null pointer, so this branch relies on `failure` having been set when there is no
        // answer.
        try {
            std::rethrow_exception(failure);
        } catch (const HttpError& error) {
            // An error carrying a response means the server was reached and said no, so its
            // message is worth showing. Other errors are reported as being offline.
            refused = error.hasResponse();
        } catch (const std::exception&) {
        }
        annoncer(refused ? serverMessageOr(failure,
                     deactivating ? QStringLiteral("Impossible de désactiver ce client.")
                                  : QStringLiteral("Impossible de réactiver ce client."))
                         : QStringLiteral("Hors ligne — impossible de modifier cette fiche."));
    }
    emit actionTerminee();
}

// Opens the edit form and waits for it to close. Without a navigator above this widget there is
// nowhere to push it, and the tap does nothing.
QCoro::Task<> CustomerDetailScreen::openEdit()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(new EditCustomerScreen(m_container, m_shop, m_customer));
    const QVariant result = co_await guard(opening);
    // The form's result decides: a Customer means there is something new to read, and other
    // results, such as an empty one, leave the file as it is. The load runs on by itself, since
    // nothing here has to follow it.
    if (result.canConvert<Customer>())
        load();
}

// `saleId` is taken by value because it must outlive the tap handler while the opened screen is
// awaited.
QCoro::Task<> CustomerDetailScreen::openSaleDetail(QString saleId)
{
    const ScreenGuard guard(this);
    if (!m_detail)
        co_return;
    // A card of the credit history opens its sale only if that sale is also in the purchase
    // history; otherwise the tap has no effect.
    const bool known = std::any_of(m_detail->purchaseHistory.cbegin(), m_detail->purchaseHistory.cend(),
        [&saleId](const QJsonObject& sale) { return sale.value(QStringLiteral("id")).toString() == saleId; });
    if (!known)
        co_return;
    auto opening = empilerLEcranLie(m_container, this, QStringLiteral("detail-vente"),
        { { QStringLiteral("shop"), QVariant::fromValue(m_shop) }, { QStringLiteral("saleId"), saleId } });
    co_await guard(opening);
}

// The layaway brings its own opening arguments; the shop is added to a copy of them, replacing an
// entry of the same name if there is one.
QCoro::Task<> CustomerDetailScreen::ouvrirEpargne(EpargneEnCours layaway)
{
    QVariantMap argument = layaway.ouverture;
    argument.insert(QStringLiteral("shop"), QVariant::fromValue(m_shop));
    const ScreenGuard guard(this);
    auto opening = empilerLEcranLie(m_container, this, QStringLiteral("detail-epargne"), argument);
    const std::optional<QVariant> closed = co_await guard(opening);
    // An empty optional skips the reload. Otherwise the file is read again, because the paid
    // amounts may have changed while the layaway was open.
    if (!closed)
        co_return;
    auto reloading = load();
    co_await guard(reloading);
}

// The current message is taken down first so that the new one shows at once. Without a navigator
// the text is dropped, and the action that called continues normally.
void CustomerDetailScreen::annoncer(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->hideCurrentSnackBar();
        navigator->showSnackBar({ text, {}, {}, 4000 });
    }
}

// Rebuilds the body from the members and updates the bar, so it must be called after each change
// to them. It keeps no state in the widgets of the body, which are replaced as a whole.
void CustomerDetailScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    m_toggle->setText(
        m_customer.active ? QStringLiteral("Désactiver ce client") : QStringLiteral("Réactiver ce client"));
    // The name can change through an edit or a load, so the title set in the constructor is
    // written again.
    if (auto* bar = findChild<AppBar*>(QStringLiteral("barre-fiche-client")))
        bar->setTitle(m_customer.name);
    QWidget* next = nullptr;
    // A detail takes precedence over everything: the indicator and the message appear only without
    // one. If there is neither a detail nor a load nor a message, the centred text is empty.
    if (!m_detail && m_loading)
        next = customer_ui::indicateurDeChargement();
    else if (!m_detail)
        next = customer_ui::messageCentre(m_message.value_or(QString()), QStringLiteral("message-fiche"));
    else
        next = buildDetail();
    customer_ui::remplacerLeCorps(m_bodyLayout, m_body, next);
}

// Needs m_detail to be set; render() checks it before calling. The credit and purchase histories
// are added even when empty, each with a sentence saying so.
QWidget* CustomerDetailScreen::buildDetail()
{
    const CustomerDetail& d = *m_detail;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    // The two notices exclude each other. A file made from what the phone holds gets the fuller
    // explanation, which already says that the network is missing, and not the banner with the
    // date.
    if (d.depuisLeTelephone) {
        auto* notice = new QFrame;
        notice->setObjectName(QStringLiteral("fiche-client-locale"));
        notice->setStyleSheet(QStringLiteral("#fiche-client-locale { background: %1; border-radius: 8px; }")
                                  .arg(AppColors::offlineBackground.name()));
        auto* row = new QVBoxLayout(notice);
        row->addWidget(ligneIcone(icone(AppIcon::cloudOff, AppColors::offline),
            texte(QStringLiteral("Hors ligne : seuls les coordonnées et le solde du client sont affichés. "
                                 "L’historique de ses achats reviendra avec le réseau. Vous pouvez quand même "
                                 "encaisser un remboursement."))));
        layout->addWidget(notice);
    } else if (m_fromCache && m_dataDate) {
        layout->addWidget(new StaleDataBanner(*m_dataDate));
    }
    if (!m_customer.active) {
        auto* card = new Carte;
        card->setObjectName(QStringLiteral("fiche-desactivee"));
        card->body()->addWidget(ligneIcone(icone(AppIcon::visibilityOff, AppColors::neutralGrey),
            texte(QStringLiteral("Fiche désactivée : ce client n'apparaît plus dans la liste ni au moment d'une "
                                 "vente."))));
        layout->addWidget(card);
    }
    layout->addWidget(mainCard());
    if (d.purchaseSummary)
        layout->addWidget(purchaseSummaryCard(*d.purchaseSummary));
    // Both tests are needed: the detail may name layaways whose amounts have not been read yet,
    // and m_epargnes may still hold those of the previous load when the new detail has none.
    if (!d.activeLayaways.isEmpty() && !m_epargnes.isEmpty())
        layout->addWidget(layawaysBlock());
    layout->addWidget(creditHistoryBlock());
    layout->addWidget(purchaseHistoryBlock());
    // The stretch takes the height left over, so a short file keeps its cards at the top.
    layout->addStretch(1);
    auto* scroll = zoneDefilante(new CartesAlignees(column));
    scroll->setObjectName(QStringLiteral("fiche-client"));
    return scroll;
}

QWidget* CustomerDetailScreen::identityHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new CustomerPhotoAvatar(m_container, m_shop.id, m_customer), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    // A value made only of spaces counts as missing, so no blank line or empty label is shown for
    // it. The uses of `*` below depend on this test having passed.
    const auto present = [](const std::optional<QString>& value) { return value && !value->trimmed().isEmpty(); };
    if (present(m_customer.nickname))
        lines->addWidget(
            styledLabel(QStringLiteral("« ") + *m_customer.nickname + QStringLiteral(" »"), TextRole::titleMedium));
    QLabel* phone = styledLabel(formatPhoneForDisplay(m_customer.phone), TextRole::headlineSmall);
    phone->setObjectName(QStringLiteral("telephone-client"));
    lines->addWidget(phone);
    if (present(m_customer.secondaryPhone))
        lines->addWidget(texte(formatPhoneForDisplay(*m_customer.secondaryPhone) + QStringLiteral(" (2e numéro)")));
    if (present(m_customer.addressLandmark))
        lines->addWidget(
            ligneIcone(icone(AppIcon::place, AppColors::onSurfaceVariant, 18), texte(*m_customer.addressLandmark)));
    if (present(m_customer.taxId))
        lines->addWidget(texte(QStringLiteral("NIU : ") + *m_customer.taxId));
    // The chip is reserved for types other than `particulier`; that one and a missing type show
    // nothing.
    if (present(m_customer.type) && *m_customer.type != QLatin1String(particulier)) {
        auto* chip = new StatusChip(customerTypeLabel(m_customer.type), AppColors::secondary);
        lines->addWidget(chip, 0, Qt::AlignLeft);
    }
    if (present(m_customer.notes)) {
        QLabel* notes = texte(*m_customer.notes, AppColors::onSurfaceVariant, true);
        QFont font = notes->font();
        font.setItalic(true);
        notes->setFont(font);
        lines->addWidget(notes);
    }
    row->addLayout(lines, 1);
    return header;
}

// The identity, the balance and what can be done about it. Like the other cards it reads m_detail,
// so it may be built only when there is one.
QWidget* CustomerDetailScreen::mainCard()
{
    const CustomerDetail& d = *m_detail;
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("carte-principale"));
    QVBoxLayout* body = card->body();
    body->setSpacing(10);
    body->addWidget(identityHeader());
    auto* balance = new PanneauSolde(
        QStringLiteral("Solde à crédit"), formatMoneyForDocument(d.balance, d.balanceCurrency), d.balance > 0);
    balance->setObjectName(QStringLiteral("solde-client"));
    body->addWidget(balance);
    if (d.pendingRepaymentTotal > 0) {
        QLabel* pending
            = texte(QStringLiteral("Dont ") + formatMoneyForDocument(d.pendingRepaymentTotal, d.balanceCurrency)
                    + QStringLiteral(" encaissés, en attente d’envoi"),
                AppColors::warning, true);
        pending->setObjectName(QStringLiteral("remboursementEnAttente"));
        body->addWidget(pending);
    }
    if (m_customer.creditLimit)
        body->addWidget(texte(QStringLiteral("Limite de crédit : ")
            + formatMoneyForDocument(*m_customer.creditLimit, m_customer.limitCurrency(m_shop.currency))));
    // Repayment and reminder are offered only when something is owed. At 0 or below, the card goes
    // straight from the balance to the reliability.
    if (d.balance > 0) {
        auto* repayAll = new QPushButton(
            appIcon(AppIcon::payments, AppColors::onPrimary), QStringLiteral("Encaisser un remboursement"));
        repayAll->setObjectName(QStringLiteral("encaisser-remboursement"));
        // The button keeps copies of the currency and the balance shown on this card. A reference
        // into m_detail could change or dangle after a later load.
        const QString currency = d.balanceCurrency;
        const double owed = d.balance;
        connect(repayAll, &QPushButton::clicked, this, [this, currency, owed] { repayGlobally(currency, owed); });
        body->addWidget(repayAll);
        body->addWidget(styledLabel(QStringLiteral("Relancer"), TextRole::labelLarge));
        if (m_reminderNote) {
            QLabel* note = texte(*m_reminderNote, AppColors::onSurfaceVariant, true);
            note->setObjectName(QStringLiteral("note-de-relance"));
            body->addWidget(note);
        }
        // The message is built without a due date, so it speaks of the whole balance and not of
        // one instalment.
        ReminderTarget target { m_shop.id, m_customer.id, m_customer.name, m_customer.phone,
            buildReminderMessage(m_customer.name, d.balance, d.balanceCurrency), std::nullopt, false };
        // The callback is handed to another widget and may be called when this screen is gone. The
        // QPointer becomes null at that moment, where a captured `this` would dangle.
        QPointer<CustomerDetailScreen> self(this);
        body->addWidget(new ReminderActions(m_container, target, [self](const QString& channel) {
            if (self)
                self->onReminderRecorded(channel);
        }));
    }
    body->addWidget(styledLabel(QStringLiteral("Historique de fiabilité"), TextRole::labelLarge));
    // No score is not the same as a score of 0: the first says there is no data yet, the second
    // shows 0 % of sales paid on time.
    QLabel* reliability = texte(d.reliabilityScore
            ? formatPercent(*d.reliabilityScore, PercentRounding::whole) + QStringLiteral(" des ventes réglées à temps")
            : QStringLiteral("Pas encore de données (aucune vente à crédit soldée avec échéance)."));
    reliability->setObjectName(QStringLiteral("fiabilite"));
    body->addWidget(reliability);
    return card;
}

QWidget* CustomerDetailScreen::purchaseSummaryCard(const PurchaseSummary& summary)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("synthese-achats"));
    card->body()->addWidget(styledLabel(QStringLiteral("Synthèse des achats"), TextRole::labelLarge));
    // With no purchase there is no total, average or date worth showing, so the card ends on a
    // single sentence.
    if (summary.purchaseCount <= 0) {
        card->body()->addWidget(texte(QStringLiteral("Ce client n'a encore rien acheté.")));
        return card;
    }
    auto* figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->addWidget(summaryFigure(
        QStringLiteral("Total dépensé"), formatMoneyForDocument(summary.totalSpent, summary.currency), true));
    figures->addWidget(summaryFigure(QStringLiteral("Achats"), QString::number(summary.purchaseCount)));
    if (summary.averageBasket)
        figures->addWidget(summaryFigure(
            QStringLiteral("Panier moyen"), formatMoneyForDocument(*summary.averageBasket, summary.currency)));
    figures->addStretch(1);
    card->body()->addLayout(figures);
    // The present moment comes from the container's clock and not from the system directly, so the
    // label follows whichever clock is installed there. No last purchase, no line.
    if (const std::optional<int> days = summary.daysSinceLastPurchase(clockOf(m_container).now())) {
        QLabel* last = texte(lastPurchaseLabel(*days), AppColors::onSurfaceVariant);
        last->setObjectName(QStringLiteral("dernier-achat"));
        card->body()->addWidget(last);
    }
    if (summary.firstPurchaseAt)
        card->body()->addWidget(
            texte(QStringLiteral("Client depuis le ") + formatDate(summary.firstPurchaseAt->toLocalTime()),
                AppColors::onSurfaceVariant));
    return card;
}

// One card per entry of m_epargnes. buildDetail() calls it only when the list is not empty, so the
// heading does not stand alone.
QWidget* CustomerDetailScreen::layawaysBlock()
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("epargnes-en-cours"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(titre(QStringLiteral("Épargnes en cours")));
    layout->addWidget(texte(QStringLiteral("Ce client verse pour une marchandise qu’il n’a pas encore emportée. Cet "
                                           "argent n’est pas une recette."),
        AppColors::onSurfaceVariant, true));
    for (const EpargneEnCours& layaway : m_epargnes) {
        // The layaway is captured by copy, since m_epargnes can be replaced by a load while the
        // card still exists.
        auto* card = new CarteATaper([this, layaway] { ouvrirEpargne(layaway); });
        card->setObjectName(QStringLiteral("epargne-") + layaway.id);
        auto* row = new QHBoxLayout;
        row->addWidget(icone(AppIcon::wallet, AppColors::tertiary, 24));
        auto* texts = new QVBoxLayout;
        QLabel* paid = styledLabel(formatMoneyForDocument(layaway.paidAmount, layaway.currency)
                + QStringLiteral(" versés sur ") + formatMoneyForDocument(layaway.totalAmount, layaway.currency),
            TextRole::titleSmall);
        paid->setObjectName(QStringLiteral("verse-") + layaway.id);
        texts->addWidget(paid);
        // The fullyPaid flag chooses the sentence, not a remaining amount of 0, so the reader of
        // the layaways decides when the goods may leave.
        QLabel* left = texte(layaway.fullyPaid
                ? QStringLiteral("Entièrement payée : le client peut emporter.")
                : QStringLiteral("Reste ") + formatMoneyForDocument(layaway.remainingAmount, layaway.currency),
            AppColors::onSurfaceVariant, true);
        left->setObjectName(QStringLiteral("reste-") + layaway.id);
        texts->addWidget(left);
        row->addLayout(texts, 1);
        row->addWidget(icone(AppIcon::chevronRight, AppColors::onSurfaceVariant));
        card->body()->addLayout(row);
        layout->addWidget(card);
    }
    return block;
}

QWidget* CustomerDetailScreen::creditHistoryBlock()
{
    const CustomerDetail& d = *m_detail;
    // Set by blocDHistorique through its reference parameter, and not to be used before that call.
    // The loop then adds its cards to it.
    QVBoxLayout* layout = nullptr;
    QWidget* block
        = blocDHistorique(QStringLiteral("historique-credit"), QStringLiteral("Historique des ventes à crédit"),
            QStringLiteral("Aucune vente à crédit pour ce client."), d.creditHistory.isEmpty(), layout);
    for (const CreditSaleSummary& sale : d.creditHistory) {
        QStringList parts { formatDate(sale.createdAt.toLocalTime()) };
        if (sale.dueDate)
            parts << QStringLiteral("échéance : ") + formatDate(*sale.dueDate);
        // The amount due is written without a currency, because the title of the same card carries
        // it.
        parts << (sale.settled ? QStringLiteral("soldée")
                               : QStringLiteral("reste dû : ") + formatAmount(sale.amountDue));
        QWidget* end = nullptr;
        if (sale.settled) {
            end = icone(AppIcon::checkCircle, AppColors::primary);
        } else {
            // Copies for the click handler, which runs long after this loop. Here the amount due
            // comes from the credit history and goes directly to repay().
            const QString currency = d.balanceCurrency;
            const QString saleId = sale.saleId;
            const double due = sale.amountDue;
            end = boutonRembourser(QStringLiteral("rembourser-") + saleId,
                [this, currency, saleId, due] { repay(currency, saleId, due); });
        }
        layout->addWidget(carteDeVente(QStringLiteral("credit-"), sale.saleId,
            formatAmountExact(sale.creditAmount) + QLatin1Char(' ') + deviseEcrite(d.balanceCurrency), parts, end));
    }
    return block;
}

QWidget* CustomerDetailScreen::purchaseHistoryBlock()
{
    const CustomerDetail& d = *m_detail;
    QVBoxLayout* layout = nullptr;
    QWidget* block = blocDHistorique(QStringLiteral("historique-achats"), QStringLiteral("Historique des achats"),
        QStringLiteral("Aucun achat enregistré pour ce client."), d.purchaseHistory.isEmpty(), layout);
    // A plain row per sale: date, number, total, and the repayment of a credit sale still owed.
    for (const QJsonObject& sale : d.purchaseHistory) {
        const QString saleId = sale.value(QStringLiteral("id")).toString();
        // A sale may carry its own currency; without one, the currency of the balance is used for
        // its total and its repayment.
        const QString currency = sale.value(QStringLiteral("currency")).toString(d.balanceCurrency);
        const CreditSaleSummary credit = venteACredit(sale);
        const bool cancelled = sale.value(QStringLiteral("cancelled")).toBool();
        // The credit history, net of the repayments waiting to be sent, tells what is left on the sale.
        const auto net = std::find_if(d.creditHistory.cbegin(), d.creditHistory.cend(),
            [&saleId](const CreditSaleSummary& c) { return c.saleId == saleId; });
        // The credit history wins when it knows the sale; otherwise the row itself is used. Both
        // outlive this reference, so no copy is made. A row with 8 000 due whose credit entry says
        // 5 000 shows 5 000.
        const CreditSaleSummary& left = net != d.creditHistory.cend() ? *net : credit;
        const double due = left.amountDue;
        // A sale with no credit part is never owed, whatever its other fields say. For the rest,
        // the net entry decides, so a sale paid off by a waiting repayment loses its button.
        const bool owed = credit.creditAmount > 0 && !left.settled;
        QStringList parts { formatDate(credit.createdAt) };
        if (const QString number = sale.value(QStringLiteral("documentNumber")).toString(); !number.isEmpty())
            parts << number;
        // Cancellation comes first: a cancelled credit sale shows neither an amount due nor a
        // repayment button.
        if (cancelled)
            parts << QStringLiteral("annulée");
        else if (owed)
            parts << QStringLiteral("reste dû : ") + formatAmount(due);
        QWidget* end = nullptr;
        // The row's own figures are captured, not the net ones: repayPurchase gives them to the
        // repository, which works out what is left at the tap.
        if (owed && !cancelled)
            end = boutonRembourser(QStringLiteral("rembourser-achat-") + saleId,
                [this, currency, credit] { repayPurchase(currency, credit); });
        layout->addWidget(carteDeVente(QStringLiteral("achat-"), saleId,
            formatMoneyForDocument(sale.value(QStringLiteral("totalAmount")).toDouble(), currency), parts, end));
    }
    return block;
}

// The frame shared by both histories. It returns the block and, through `layout`, the column where
// the caller adds its cards; the sentence for an empty history is placed here.
QWidget* CustomerDetailScreen::blocDHistorique(
    const QString& name, const QString& title, const QString& empty, bool isEmpty, QVBoxLayout*& layout)
{
    auto* block = new QWidget;
    block->setObjectName(name);
    layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(titre(title));
    if (isEmpty)
        layout->addWidget(texte(empty, AppColors::onSurfaceVariant));
    return block;
}

// The whole card opens the sale. `prefix` keeps object names distinct, as the same sale can appear
// in both histories: "credit-" and "achat-" before the same id. `end` may be null for a card with
// nothing on its right.
QWidget* CustomerDetailScreen::carteDeVente(
    const QString& prefix, const QString& saleId, const QString& title, const QStringList& parts, QWidget* end)
{
    auto* card = new CarteATaper([this, saleId] { openSaleDetail(saleId); });
    card->setObjectName(prefix + saleId);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(title, TextRole::titleSmall));
    column->addWidget(texte(parts.join(QStringLiteral(" · ")), AppColors::onSurfaceVariant, true));
    card->body()->addWidget(ligne(texts, end));
    return card;
}

// The handler receives its sale through what `action` has captured. It is connected with this
// screen as context, so it is no longer called once the screen is destroyed.
QPushButton* CustomerDetailScreen::boutonRembourser(const QString& name, std::function<void()> action)
{
    auto* button = new QPushButton(appIcon(AppIcon::hourglass, AppColors::warning, 18), QStringLiteral("Rembourser"));
    button->setProperty("variant", QStringLiteral("text"));
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

#include "moc_customer_detail_screen.cpp"
