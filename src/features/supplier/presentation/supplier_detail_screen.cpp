/*
 * Shows one supplier's record with its orders and invoices, and runs the actions started from it.
 * load() reads the record and the changes the server does not have yet into members, then render()
 * throws the old body away and builds a new one from those members alone. Order and payment
 * actions go through changerPuisRecharger(), which reads everything again after a success, while
 * screens opened on top are followed by a reload. Waits go through a ScreenGuard because the
 * screen may close meanwhile. The order and invoice tiles share one retry path, reprendreEnvoi(),
 * told apart by the member that holds the reference being sent.
 */
#include "features/supplier/presentation/supplier_detail_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/formatting/texte_en_morceaux.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/domain/quantite_en_colis.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/domain/supplier_labels.h"
#include "features/supplier/presentation/edit_supplier_screen.h"
#include "features/supplier/presentation/new_supplier_invoice_screen.h"
#include "features/supplier/presentation/new_supplier_order_screen.h"
#include "features/supplier/presentation/receive_order_screen.h"
#include "features/supplier/presentation/supplier_invoice_detail_screen.h"
#include "features/supplier/presentation/supplier_order_detail_screen.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "platform/errors/app_errors.h"
#include "shared/sync/overtaken_retry_question.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/cartes_alignees.h"
#include "shared/widgets/dialogue_de_paiement.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <cmath>

using supplier_ui::annoncer;
using supplier_ui::petitTexte;

namespace {

// Awaits a change whose result the screen does not need: it reads the record again.
template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> change)
{
    co_await std::move(change);
}

// Snack-bar text of a failed action: the server's message for an HTTP error, else the fallback alone.
QString texteDEchec(const std::exception_ptr& failure, const QString& fallback)
{
    return serverMessageOr(failure, fallback);
}

// Tells an HTTP error from any other failure by rethrowing it and looking at its type. The pointer
// must hold an exception, since rethrowing a null exception_ptr is undefined behaviour;
// toggleActive() calls it only after its catch has filled the pointer.
bool estErreurHttp(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Explains what a payment method does to the day's till. The result is empty for a method that
// needs no hint, and the dialog relies on that to hide the label.
QString indiceDuMode(const QString& method)
{
    if (method == QLatin1String("CASH"))
        return QStringLiteral("Cet argent sort du tiroir : il sera déduit de la caisse du jour.");
    if (method == QLatin1String("CASH_OUTSIDE_REGISTER"))
        return QStringLiteral(
            "Payé avec de l'argent qui n'est pas dans le tiroir : la caisse du jour n'est pas touchée.");
    return {};
}

// "Enregistrer un versement": the method and the amount typed, or none when not confirmed.
QCoro::Task<std::optional<Paiement>> demanderUnVersement(QWidget* context, SupplierInvoice invoice)
{
    DemandeDePaiement demande;
    demande.titre = QStringLiteral("Enregistrer un versement");
    demande.cle = QStringLiteral("dialogue-versement");
    demande.enTete.append(
        new QLabel(QStringLiteral("Reste dû : ") + formatMoneyForDocument(invoice.amountDue, invoice.currency)));
    demande.libelleDuMode = new QLabel(QStringLiteral("Mode de versement"));
    demande.cleDuMode = QStringLiteral("mode-versement");
    demande.modes = supplierPaymentMethodLabels();
    // The hint is first filled for CASH because currentIndexChanged fires only on a later change,
    // so CASH has to be the method selected when the dialog opens for text and choice to agree.
    // The handler reads the method code from the item's data, not from its visible label. With the
    // hint as context object, the connection ends when the hint is destroyed.
    demande.apresLesModes = [](AppDialog* dialog, QComboBox* methods) {
        auto* hint = petitTexte(indiceDuMode(QStringLiteral("CASH")), AppColors::neutralGrey);
        hint->setObjectName(QStringLiteral("indice-caisse-du-versement"));
        dialog->content()->addWidget(hint);
        QObject::connect(methods, &QComboBox::currentIndexChanged, hint, [methods, hint] {
            const QString text = indiceDuMode(methods->currentData().toString());
            hint->setText(text);
            hint->setVisible(!text.isEmpty());
        });
    };
    demande.libelleDuMontant
        = new QLabel(QStringLiteral("Montant (") + deviseEcrite(invoice.currency) + QLatin1Char(')'));
    // The whole amount still due is proposed, so settling an invoice in full needs no typing. The
    // user can change it, and recordPayment() reads back whatever text is there on confirmation.
    demande.montant = formatAmountForInput(invoice.amountDue);
    demande.cleDuMontant = QStringLiteral("montant-versement");
    demande.cleAnnuler = QStringLiteral("confirmation-annuler");
    demande.valider = QStringLiteral("Enregistrer");
    demande.cleValider = QStringLiteral("confirmation-confirmer");
    return demanderUnPaiement(context, std::move(demande));
}

} // namespace

SupplierDetailScreen::SupplierDetailScreen(ProviderContainer& container, Shop shop, Supplier supplier, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_supplier(std::move(supplier))
{
    setObjectName(QStringLiteral("supplier-detail-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(m_supplier.name);
    QToolButton* edit = m_bar->addAction(appIcon(AppIcon::edit, AppColors::onSurface), QStringLiteral("Modifier"));
    edit->setObjectName(QStringLiteral("modifier-fournisseur"));
    connect(edit, &QToolButton::clicked, this, [this] { openEdit(); });
    m_refresh = m_bar->addRefreshAction(QStringLiteral("actualiser"), [this] { load(); });
    m_menu = m_bar->addAction(appIcon(AppIcon::moreVert, AppColors::onSurface), QString());
    m_menu->setObjectName(QStringLiteral("menu-fournisseur"));
    auto* menu = new QMenu(m_menu);
    // Must stay the first action of the menu: render() finds it by position and writes its label,
    // which depends on whether the supplier is active. The empty text here is replaced by the
    // first render().
    QAction* toggle = menu->addAction(QString());
    toggle->setObjectName(QStringLiteral("basculer-actif"));
    connect(toggle, &QAction::triggered, this, [this] { toggleActive(); });
    m_menu->setMenu(menu);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(m_bar);
    m_bodyLayout = colonneDuCorps(layout);

    // A sending pass may have changed what the server holds: read again, quietly.
    container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { load(true); });
    // The bar, the refresh button, the menu and the body layout must all exist by now, because
    // render() uses each of them. load() needs no await here: a QCoro task starts at once and
    // carries on when its result is dropped.
    render();
    load();
}

// Label of an order status for the chip on its tile. An unknown code is returned as it is, so a
// status missing from the table still shows as text rather than as an empty chip.
QString SupplierDetailScreen::statusLabel(const QString& status)
{
    static const QHash<QString, QString> labels { { "DRAFT", "Brouillon" }, { "SENT", "Envoyée" },
        { "PARTIALLY_RECEIVED", "Partiellement reçue" }, { "RECEIVED", "Reçue" }, { "CLOSED", "Clôturée" },
        { "CANCELLED", "Annulée" } };
    return labels.value(status, status);
}

// Background of the status chip. DRAFT, CLOSED and any unknown code fall through to the neutral
// grey.
QColor SupplierDetailScreen::statusColor(const QString& status)
{
    if (status == QLatin1String("SENT"))
        return AppColors::filterBlue;
    if (status == QLatin1String("PARTIALLY_RECEIVED"))
        return AppColors::warning;
    if (status == QLatin1String("RECEIVED"))
        return AppColors::primary;
    if (status == QLatin1String("CANCELLED"))
        return AppColors::error;
    return AppColors::neutralGrey;
}

// Wording for a change the server has not taken, chosen in order of gravity: blocked, then already
// tried, then simply waiting. The blocked test must come first, since a blocked change may also
// have been tried and must not promise a new automatic attempt. The facture flag only picks the
// advice, an invoice to check or an order and its stock. A change that is neither blocked nor
// tried and whose geste is "réception" gives "En attente d’envoi au serveur : réception."
QString SupplierDetailScreen::messageDeModification(const ModificationNonTransmise& change, bool facture)
{
    const QString l = change.geste;
    // The server's words, when it gave some, stand between the sentences.
    const QString r = change.messageServeur.value_or(QString());
    if (change.bloquee) {
        if (facture)
            return texteEnMorceaux({ QStringLiteral("Le serveur n’a pas enregistré : ") + l + QLatin1Char('.'), r,
                QStringLiteral("Cet envoi ne repartira pas seul — vérifiez cette facture.") });
        return texteEnMorceaux({ QStringLiteral("Envoi au serveur impossible : ") + l + QLatin1Char('.'), r,
            QStringLiteral("Cet envoi ne repartira pas seul — vérifiez cette commande et le stock de ses produits.") });
    }
    if (change.dejaTentee) {
        if (facture)
            return texteEnMorceaux({ QStringLiteral("Le serveur n’a pas encore enregistré : ") + l + QLatin1Char('.'),
                r, QStringLiteral("Un nouvel essai se fera tout seul ; si ce message reste, vérifiez le montant.") });
        return texteEnMorceaux({ QStringLiteral("Envoi au serveur pas encore réussi : ") + l
                + QStringLiteral(". Un nouvel essai se fera tout seul."),
            r });
    }
    return QStringLiteral("En attente d’envoi au serveur : ") + l + QLatin1Char('.');
}

// Reads the record, then the unsent changes of its orders and invoices, and redraws. A silent load
// shows no spinner, and when it fails it leaves the data and the error text as they were. A loud
// load sets m_loading and clears the old error before its first wait, so the screen reacts at
// once.
QCoro::Task<> SupplierDetailScreen::load(bool silencieux)
{
    const ScreenGuard guard(this);
    if (!silencieux) {
        m_loading = true;
        m_error.reset();
        render();
    }
    SupplierRepository& suppliers = m_container.read(supplierRepositoryProvider);
    // Read before any wait: the screen may close while it reads.
    const QString shopId = m_shop.id;
    // After the try block exactly one of these two is set: the result, or the failure that
    // replaced it. The rethrow further down depends on this, as it happens only when there is no
    // result.
    std::optional<CachedResult<SupplierDetail>> result;
    std::exception_ptr failure;
    try {
        auto reading = suppliers.getSupplierDetail(shopId, m_supplier.reference());
        result = co_await guard(reading);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Filled apart from the members so that nothing on screen changes during the waits. The second
    // reading runs only if the first succeeds, and a failure here does not spoil the load: the
    // record is still shown, just without the notices that could not be read.
    QHash<QString, ModificationNonTransmise> orderChanges;
    QHash<QString, ModificationNonTransmise> invoiceChanges;
    if (result) {
        try {
            auto orders = suppliers.modificationsNonTransmises(shopId, result->data.orders);
            orderChanges = co_await guard(orders);
            auto invoices = suppliers.modificationsNonTransmisesDesFactures(shopId, result->data.invoices);
            invoiceChanges = co_await guard(invoices);
        } catch (const std::exception&) {
        }
    }
    // From here to render() there is no wait, so the record, its date and both maps change
    // together and no redraw can mix an old list with new notices. m_supplier is replaced too,
    // because the title, the menu and the identity card read it rather than m_detail.
    if (result) {
        m_detail = result->data;
        m_supplier = result->data.supplier;
        m_fromCache = result->fromCache;
        m_dataDate = result->syncedAt;
        m_orderChanges = orderChanges;
        m_invoiceChanges = invoiceChanges;
    } else if (!silencieux) {
        // A StateError brings its own message, and its handler has to come before the general one
        // to be reached. Other failures are told as being offline. The text appears only while no
        // record has been read yet, since render() prefers m_detail to m_error.
        try {
            std::rethrow_exception(failure);
        } catch (const StateError& error) {
            m_error = error.message();
        } catch (const std::exception&) {
            m_error = QStringLiteral("Hors ligne — impossible de charger la fiche du fournisseur.");
        }
    }
    // Only a loud load ends the loading state. A silent one may finish while a loud one is still
    // waiting, and clearing the flag then would enable the refresh button too early.
    if (!silencieux)
        m_loading = false;
    render();
    // Sent after success and failure alike, silent or not, and after render(), so a listener finds
    // the screen already redrawn.
    emit chargementTermine();
}

// Common path of the actions that change an order or an invoice. The change is already running
// when it arrives, since QCoro tasks start when created; this method waits for it, reloads on
// success, or shows the server's message or the fallback on failure. The reload stands inside the
// try after the change, so a failed change skips it and the screen keeps what it showed.
// actionTerminee follows in both cases. The fallback is taken by value to outlive the caller's
// temporary during the waits.
QCoro::Task<> SupplierDetailScreen::changerPuisRecharger(QCoro::Task<> change, QString fallback)
{
    const ScreenGuard guard(this);
    std::exception_ptr failure;
    try {
        co_await guard(change);
        auto reloading = load();
        co_await guard(reloading);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Not only the server's refusals: a failure of the device's own tables is said too.
    if (failure)
        annoncer(this, texteDEchec(failure, fallback));
    emit actionTerminee();
}

QCoro::Task<> SupplierDetailScreen::sendOrder(SupplierOrder order)
{
    return changerPuisRecharger(
        sansResultat(m_container.read(supplierRepositoryProvider).markOrderSent(m_shop.id, order)),
        QStringLiteral("Impossible d'envoyer cette commande. Vérifiez votre connexion et réessayez."));
}

QCoro::Task<> SupplierDetailScreen::cancelOrder(SupplierOrder order)
{
    return changerPuisRecharger(
        sansResultat(m_container.read(supplierRepositoryProvider).cancelOrder(m_shop.id, order)),
        QStringLiteral("Impossible d'annuler cette commande. Vérifiez votre connexion et réessayez."));
}

// Asks before closing an order, because the lines still open will no longer be received. The
// question names each unsettled line with what remains, so a product "Riz" with 3 left reads "Riz
// (3)". Refusing leaves the order untouched and ends without a reload or actionTerminee.
QCoro::Task<> SupplierDetailScreen::closeOrder(SupplierOrder order)
{
    QStringList missing;
    for (const SupplierOrderLine& line : order.lines)
        if (!line.isSettled())
            missing << line.productName + QStringLiteral(" (") + formatQuantity(line.resteARecevoir())
                    + QLatin1Char(')');
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Clôturer cette commande ?"),
        QStringLiteral("Vous ne recevrez plus : ") + missing.join(QStringLiteral(", "))
            + QStringLiteral(".\n\nLa commande sera soldée sur ce que vous avez déjà reçu. Ce qui est entré en stock "
                             "y reste."),
        QStringLiteral("Annuler"), QStringLiteral("Clôturer"));
    const bool yes = co_await guard(asking);
    if (!yes)
        co_return;
    auto changing
        = changerPuisRecharger(sansResultat(m_container.read(supplierRepositoryProvider).closeOrder(m_shop.id, order)),
            QStringLiteral("Clôture impossible pour le moment."));
    co_await guard(changing);
}

// Opens the reception of an order and reloads only if that screen answers true. Leaving it without
// an answer gives an invalid QVariant, and the record is then not read again. The navigator is
// looked up before the screen is created, so nothing has to be freed when there is none.
QCoro::Task<> SupplierDetailScreen::openReception(SupplierOrder order)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(new ReceiveOrderScreen(m_container, m_shop, order));
    const QVariant answer = co_await guard(opening);
    if (answer.isValid() && answer.toBool()) {
        auto reloading = load();
        co_await guard(reloading);
    }
}

// Asks for the method and the amount, then records the payment and reloads through
// changerPuisRecharger(). The invoice is a copy, so it stays valid if a sync tick replaces
// m_detail while the dialog is open.
QCoro::Task<> SupplierDetailScreen::recordPayment(SupplierInvoice invoice)
{
    const ScreenGuard guard(this);
    auto asking = demanderUnVersement(this, invoice);
    const std::optional<Paiement> versement = co_await guard(asking);
    if (!versement)
        co_return;
    // Text that cannot be read as a number becomes 0 and is dropped by the next test, like a zero
    // or negative amount, without a message. The isfinite() test is needed beside it because NaN
    // compares false with everything and would pass "amount <= 0".
    const double amount = lireNombreSaisi(versement->amountText).value_or(0);
    if (!std::isfinite(amount) || amount <= 0)
        co_return;
    auto changing
        = changerPuisRecharger(sansResultat(m_container.read(supplierRepositoryProvider)
                                                .recordInvoicePayment(m_shop.id, invoice, versement->method, amount)),
            QStringLiteral("Impossible d'enregistrer ce versement. Vérifiez votre connexion et réessayez."));
    co_await guard(changing);
}

// Sends again the waiting changes of one order or one invoice. It first looks for attempts that
// have been overtaken and, if there are some, asks what to do: closing the question stops
// everything, abandoning removes those attempts first, and then the sending goes ahead. Both
// functions are taken by value, so they and what they captured live in the coroutine through all
// the waits.
QCoro::Task<> SupplierDetailScreen::reprendreEnvoi(std::optional<QString>* enCours, QString reference,
    std::function<QCoro::Task<QStringList>(SupplierRepository&)> depassees,
    std::function<QCoro::Task<>(SupplierRepository&)> envoi)
{
    const ScreenGuard guard(this);
    SupplierRepository& repository = m_container.read(supplierRepositoryProvider);
    QStringList anciennes;
    try {
        auto checking = depassees(repository);
        anciennes = co_await guard(checking);
    } catch (const std::exception&) {
        // Unreadable now: the retry goes on as before.
    }
    if (!anciennes.isEmpty()) {
        auto asking = askOvertakenRetry(this, reference);
        const OvertakenRetryAnswer answer = co_await guard(asking);
        if (answer == OvertakenRetryAnswer::closed)
            co_return;
        if (answer == OvertakenRetryAnswer::abandon) {
            try {
                auto removing = repository.abandonnerLesReprises(anciennes);
                co_await guard(removing);
            } catch (const std::exception&) {
                // The reload below shows what is still waiting.
            }
        }
    }
    *enCours = reference;
    render();
    try {
        auto retrying = envoi(m_container.read(supplierRepositoryProvider));
        // A failed sending is not announced here: the reload reads the unsent changes again, and
        // the notice on the tile tells their state. Catching it also makes sure the mark is
        // removed below, without which the button would stay disabled.
        co_await guard(retrying);
    } catch (const std::exception&) {
    }
    enCours->reset();
    auto reloading = load();
    co_await guard(reloading);
}

// Deactivates or reactivates the supplier. Only deactivation asks for confirmation, as it takes
// the supplier out of the list and of new orders. The repository gives back the changed record, so
// render() is enough and nothing is read again.
QCoro::Task<> SupplierDetailScreen::toggleActive()
{
    const ScreenGuard guard(this);
    // Kept from before the waits: a sync tick may replace m_supplier while the question is open.
    // The question, the call and the final message then all speak of the same action.
    const bool active = m_supplier.active;
    if (active) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Désactiver ce fournisseur ?"),
            QStringLiteral("Il n'apparaîtra plus dans la liste ni au moment d'une nouvelle commande. Son historique "
                           "reste consultable, et vous pourrez le réactiver à tout moment."),
            QStringLiteral("Annuler"), QStringLiteral("Désactiver"));
        const bool yes = co_await guard(asking);
        if (!yes)
            co_return;
    }
    std::optional<Supplier> changed;
    std::exception_ptr failure;
    try {
        SupplierRepository& suppliers = m_container.read(supplierRepositoryProvider);
        auto changing = active ? suppliers.deactivateSupplier(m_shop.id, m_supplier.reference())
                               : suppliers.reactivateSupplier(m_shop.id, m_supplier.reference());
        changed = co_await guard(changing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (changed) {
        m_supplier = *changed;
        annoncer(this, active ? QStringLiteral("Fournisseur désactivé.") : QStringLiteral("Fournisseur réactivé."));
        render();
    } else {
        // Only an HTTP error can carry the server's words; any other failure is told as being
        // offline. There is always a failure to examine here, since changed is empty only when the
        // catch above has run.
        annoncer(this,
            estErreurHttp(failure) ? texteDEchec(failure, QStringLiteral("Impossible de modifier cette fiche."))
                                   : QStringLiteral("Hors ligne — impossible de modifier cette fiche."));
    }
    emit actionTerminee();
}

QCoro::Task<> SupplierDetailScreen::openEdit()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(new EditSupplierScreen(m_container, m_shop, m_supplier));
    const QVariant result = co_await guard(opening);
    // A Supplier in the answer means the edit was saved, while leaving without saving brings none.
    // The returned value serves only as that sign: load() reads the record again together with its
    // orders and invoices.
    if (result.canConvert<Supplier>())
        load();
}

// Opens a screen the caller has just created and reloads when it closes, whatever its answer,
// because the orders or invoices may have changed there.
QCoro::Task<> SupplierDetailScreen::ouvrirPuisRecharger(QWidget* screen)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        // The callers create the screen without a parent, and this pointer is the only hold on it.
        // Without a navigator to take it, it would leak.
        delete screen;
        co_return;
    }
    const ScreenGuard guard(this);
    auto opening = navigator->push(screen);
    co_await guard(opening);
    load();
}

// Redraws the screen from the members. The bar stays and is only updated, while the body is
// replaced as a whole, so no child of the old body may be kept in a member.
void SupplierDetailScreen::render()
{
    m_bar->setTitle(m_supplier.name);
    m_refresh->setEnabled(!m_loading);
    if (QMenu* menu = m_menu->menu(); menu && !menu->actions().isEmpty())
        menu->actions().first()->setText(m_supplier.active ? QStringLiteral("Désactiver ce fournisseur")
                                                           : QStringLiteral("Réactiver ce fournisseur"));

    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Deletion waits for the event loop, since render() can run from the click of a button
        // inside this very body. Deleting it at once would destroy the button while its signal is
        // still being handled.
        m_body->deleteLater();
        m_body = nullptr;
    }
    // A record already read wins over the loading state and over an error. The spinner and the
    // error text therefore appear only before the first successful load, and a later reload keeps
    // the record in view.
    if (!m_detail) {
        if (m_loading) {
            m_body = new QWidget;
            auto* l = new QVBoxLayout(m_body);
            l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
        } else {
            auto* error = wrappingLabel(m_error.value_or(QString()));
            error->setObjectName(QStringLiteral("erreur-fiche-fournisseur"));
            error->setAlignment(Qt::AlignCenter);
            m_body = error;
        }
    } else {
        m_body = buildDetail();
    }
    m_bodyLayout->addWidget(m_body);
}

// Builds the scrolling body, from the notices at the top down to the invoices. m_detail must be
// set, which render() checks before calling.
QWidget* SupplierDetailScreen::buildDetail()
{
    const SupplierDetail& detail = *m_detail;
    auto* column = new QWidget;
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);

    // The name serves both as object name and as selector in the style sheet, as in
    // "#fiche-creee-hors-ligne { … }". This keeps the background and rounded corners on the box
    // itself; a rule without a selector would also reach the labels inside it.
    const auto boite = [](const QString& name, AppIcon icon, const QString& text) {
        auto* box = new QFrame;
        box->setObjectName(name);
        box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                               .arg(name, AppColors::offlineBackground.name()));
        auto* row = new QHBoxLayout(box);
        auto* icone = new QLabel;
        icone->setPixmap(appIcon(icon, AppColors::offline, 20).pixmap(20, 20));
        row->addWidget(icone);
        auto* label = wrappingLabel(text);
        row->addWidget(label, 1);
        return box;
    };
    if (!m_supplier.id)
        cards->addWidget(boite(QStringLiteral("fiche-creee-hors-ligne"), AppIcon::cloudUpload,
            QStringLiteral("Fiche créée hors ligne — en attente de synchronisation.")));
    // One notice at most about the age of the data: when the lists come from the phone alone, this
    // text replaces the banner for cached data. The banner also needs a valid date to show.
    if (detail.depuisLeTelephone)
        cards->addWidget(boite(QStringLiteral("fiche-fournisseur-locale"), AppIcon::cloudOff,
            QStringLiteral("Hors ligne : voici les commandes et les factures déjà présentes sur ce téléphone. Les "
                           "autres reviendront avec le réseau. Vous pouvez quand même préparer une commande.")));
    else if (m_fromCache && m_dataDate.isValid())
        cards->addWidget(new StaleDataBanner(m_dataDate));

    auto* identity = new Carte;
    auto* phone = new QLabel(formatPhoneForDisplay(m_supplier.phone));
    phone->setFont(scaledFont(phone->font(), 1.2));
    identity->body()->addWidget(phone);
    if (m_supplier.address)
        identity->body()->addWidget(new QLabel(*m_supplier.address));
    if (m_supplier.notes)
        identity->body()->addWidget(petitTexte(*m_supplier.notes, AppColors::onSurfaceVariant));
    auto* balance = new PanneauSolde(QStringLiteral("Solde dû au fournisseur"),
        formatMoneyForDocument(detail.balance, detail.balanceCurrency), detail.balance > 0);
    balance->setObjectName(QStringLiteral("solde-fournisseur"));
    identity->body()->addWidget(balance);
    cards->addWidget(identity);

    auto* actions = new QHBoxLayout;
    auto* newOrder
        = new QPushButton(appIcon(AppIcon::receiptLong, AppColors::primary), QStringLiteral("Nouvelle commande"));
    newOrder->setObjectName(QStringLiteral("nouvelle-commande"));
    connect(newOrder, &QPushButton::clicked, this,
        [this] { ouvrirPuisRecharger(new NewSupplierOrderScreen(m_container, m_shop, m_supplier)); });
    auto* newInvoice
        = new QPushButton(appIcon(AppIcon::receipt, AppColors::primary), QStringLiteral("Nouvelle facture"));
    newInvoice->setObjectName(QStringLiteral("nouvelle-facture"));
    // Reads m_detail at the moment of the click rather than keeping the local reference, which
    // would not outlive a record being replaced. The invoice screen receives the orders then
    // known, or an empty list.
    connect(newInvoice, &QPushButton::clicked, this, [this] {
        ouvrirPuisRecharger(new NewSupplierInvoiceScreen(
            m_container, m_shop, m_supplier, m_detail ? m_detail->orders : QList<SupplierOrder>()));
    });
    actions->addWidget(newOrder, 1);
    actions->addWidget(newInvoice, 1);
    cards->addLayout(actions);

    cards->addWidget(supplier_ui::titre(QStringLiteral("Commandes")));
    if (detail.orders.isEmpty())
        cards->addWidget(new QLabel(QStringLiteral("Aucune commande pour ce fournisseur.")));
    for (const SupplierOrder& order : detail.orders)
        cards->addWidget(buildOrderTile(order));
    cards->addWidget(supplier_ui::titre(QStringLiteral("Factures")));
    if (detail.invoices.isEmpty())
        cards->addWidget(new QLabel(QStringLiteral("Aucune facture pour ce fournisseur.")));
    for (const SupplierInvoice& invoice : detail.invoices)
        cards->addWidget(buildInvoiceTile(invoice));
    cards->addStretch();

    auto* scroll = zoneDefilante(new CartesAlignees(column));
    scroll->setObjectName(QStringLiteral("fiche-fournisseur"));
    // Redrawn at every sync tick: the orders and invoices stay where the user scrolled to.
    m_position.suivre(scroll);
    return scroll;
}

// Notice placed in a tile for a change the server does not have. The retry button exists only once
// a sending has been tried, since a change still waiting for its first one needs no help. While
// enCours is true the button stays visible but disabled, which prevents a second click on the same
// sending.
QWidget* SupplierDetailScreen::blocDeModification(
    const ModificationNonTransmise& change, bool facture, bool enCours, std::function<void()> retry)
{
    auto* block = new QWidget;
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* text
        = petitTexte(messageDeModification(change, facture), change.bloquee ? AppColors::error : AppColors::warning);
    text->setObjectName(QStringLiteral("modification-non-transmise"));
    lines->addWidget(text);
    if (change.dejaTentee) {
        auto* button
            = new QPushButton(enCours ? QStringLiteral("Envoi en cours…") : QStringLiteral("Réessayer l’envoi"));
        button->setObjectName(QStringLiteral("reessayer-envoi"));
        button->setFlat(true);
        button->setEnabled(!enCours);
        connect(button, &QPushButton::clicked, this, std::move(retry));
        lines->addWidget(button, 0, Qt::AlignLeft);
    }
    return block;
}

// Builds the tile of one order: status, lines, what remains to receive, unsent change and the
// actions its status allows. The handlers capture the order by value, because a reload replaces
// the list this reference points into.
QWidget* SupplierDetailScreen::buildOrderTile(const SupplierOrder& order)
{
    auto* card = new CarteCliquable(
        [this, order] { ouvrirPuisRecharger(new SupplierOrderDetailScreen(m_container, m_shop, m_supplier, order)); });
    card->setObjectName(QStringLiteral("commande-") + order.reference());
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(12, 8, 12, 8);
    auto* head = new QHBoxLayout;
    const QColor color = statusColor(order.status);
    auto* chip = new QLabel(statusLabel(order.status));
    chip->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 2px 8px;").arg(color.name()));
    head->addWidget(chip);
    head->addWidget(new QLabel(formatDate(order.createdAt)));
    head->addStretch();
    lines->addLayout(head);
    QStringList summary;
    for (const SupplierOrderLine& line : order.lines)
        summary << line.productName + QStringLiteral(" × ") + formatQuantity(line.quantity);
    auto* summaryLabel
        = wrappingLabel(summary.isEmpty() ? QStringLiteral("Aucune ligne.") : summary.join(QStringLiteral(", ")));
    lines->addWidget(summaryLabel);
    if (order.note)
        lines->addWidget(petitTexte(*order.note, AppColors::onSurfaceVariant));
    // Details what is missing only for a partly received order and skips the settled lines. A line
    // "Riz" with 3 left, 1 of them damaged, gives "Riz : 3 à recevoir (dont 1 abîmé(s))".
    if (order.status == SupplierOrder::partiellementRecue) {
        for (const SupplierOrderLine& line : order.lines) {
            if (line.isSettled())
                continue;
            QString text = line.productName + QStringLiteral(" : ") + formatQuantity(line.resteARecevoir())
                + QStringLiteral(" à recevoir");
            if (line.damagedQuantity > 0)
                text += QStringLiteral(" (dont ") + formatQuantity(line.damagedQuantity) + QStringLiteral(" abîmé(s))");
            lines->addWidget(petitTexte(text, AppColors::warning));
        }
    }
    // The same reference is the key of m_orderChanges and the value held in m_orderResending while
    // a sending runs. When nothing is being sent that optional is empty and equals no reference,
    // so the button stays enabled.
    const QString reference = order.reference();
    if (m_orderChanges.contains(reference))
        lines->addWidget(
            blocDeModification(m_orderChanges.value(reference), false, m_orderResending == reference, [this, order] {
                reprendreEnvoi(
                    &m_orderResending, order.reference(),
                    [shopId = m_shop.id, order](SupplierRepository& r) { return r.reprisesDepassees(shopId, order); },
                    [shopId = m_shop.id, order](SupplierRepository& r) { return r.reprendreEnvoi(shopId, order); });
            }));

    // The status decides the actions: a draft can be sent or cancelled, a sent order received or
    // cancelled, a partly received one received again or closed. Any other status leaves the list
    // empty, and the tile then has no button row.
    QList<QPair<QString, std::function<void()>>> buttons;
    const auto envoyer = [this, order] { sendOrder(order); };
    const auto annuler = [this, order] { cancelOrder(order); };
    const auto recevoir = [this, order] { openReception(order); };
    const auto cloturer = [this, order] { closeOrder(order); };
    if (order.status == SupplierOrder::brouillon)
        buttons = { { QStringLiteral("Envoyer"), envoyer }, { QStringLiteral("Annuler"), annuler } };
    else if (order.status == SupplierOrder::envoyee)
        buttons = { { QStringLiteral("Réceptionner"), recevoir }, { QStringLiteral("Annuler"), annuler } };
    else if (order.status == SupplierOrder::partiellementRecue)
        buttons = { { QStringLiteral("Réceptionner"), recevoir }, { QStringLiteral("Clôturer"), cloturer } };
    if (!buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        for (const auto& [label, action] : buttons) {
            auto* button = new QPushButton(label);
            button->setObjectName(QStringLiteral("action-commande"));
            // connect() stores its own copy of the action, so the button still works after this
            // local list is gone.
            connect(button, &QPushButton::clicked, this, action);
            row->addWidget(button);
        }
        row->addStretch();
        lines->addLayout(row);
    }
    return card;
}

// Builds the tile of one invoice. An inner clickable area opens the detail, and the notice for an
// unsent change is added to the outer card below it, so the retry button lies outside that area.
QWidget* SupplierDetailScreen::buildInvoiceTile(const SupplierInvoice& invoice)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("facture-") + invoice.reference());
    auto* tappable = new CarteCliquable([this, invoice] {
        ouvrirPuisRecharger(new SupplierInvoiceDetailScreen(m_container, m_shop, m_supplier, invoice));
    });
    // The outer card already draws the frame, so the inner one is made transparent and borderless
    // to avoid a card within a card.
    tappable->setStyleSheet(QStringLiteral("CarteCliquable { background: transparent; border: none; }"));
    auto* row = new QHBoxLayout(tappable);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* amount = new QLabel(formatMoneyForDocument(invoice.amount, invoice.currency));
    QFont bold = amount->font();
    bold.setBold(true);
    amount->setFont(bold);
    texts->addWidget(amount);
    QStringList parts { formatDate(invoice.createdAt) };
    if (invoice.dueDate)
        parts << QStringLiteral("échéance : ") + formatDate(*invoice.dueDate);
    // Set in each of the three branches below, so it is never null when added to the row. The
    // cancelled test comes first: a cancelled invoice shows a cross and no payment button, even if
    // it is not settled.
    QWidget* trailing = nullptr;
    if (invoice.cancelled) {
        parts << QStringLiteral("annulée");
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::close, AppColors::neutralGrey, 20).pixmap(20, 20));
        trailing = icon;
    } else if (!invoice.settled) {
        parts << QStringLiteral("reste dû : ") + formatMoneyForDocument(invoice.amountDue, invoice.currency);
        auto* pay = new QPushButton(appIcon(AppIcon::receipt, AppColors::warning), QStringLiteral("Verser"));
        pay->setObjectName(QStringLiteral("verser-") + invoice.reference());
        pay->setFlat(true);
        connect(pay, &QPushButton::clicked, this, [this, invoice] { recordPayment(invoice); });
        trailing = pay;
    } else {
        parts << QStringLiteral("soldée");
        auto* check = new QLabel(QStringLiteral("✓"));
        check->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppColors::primary.name()));
        trailing = check;
    }
    // Joins the parts in the order they were added: creation date, due date if there is one, then
    // the state. An unsettled invoice with a due date thus reads as date, "échéance : …" and
    // "reste dû : …", separated by middle dots.
    auto* sub = new QLabel(parts.join(QStringLiteral(" · ")));
    setTextColor(sub, AppColors::onSurfaceVariant);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    row->addWidget(trailing);
    card->body()->addWidget(tappable);
    const QString reference = invoice.reference();
    if (m_invoiceChanges.contains(reference)) {
        QWidget* block = blocDeModification(
            m_invoiceChanges.value(reference), true, m_invoiceResending == reference, [this, invoice] {
                // Same retry path as for an order, but with the invoice calls of the repository
                // and m_invoiceResending as the mark, so an order and an invoice being sent do not
                // overwrite each other's mark.
                reprendreEnvoi(
                    &m_invoiceResending, invoice.reference(),
                    [shopId = m_shop.id, invoice](
                        SupplierRepository& r) { return r.reprisesDepasseesFacture(shopId, invoice); },
                    [shopId = m_shop.id, invoice](
                        SupplierRepository& r) { return r.reprendreEnvoiFacture(shopId, invoice); });
            });
        block->setObjectName(QStringLiteral("facture-non-transmise-") + reference);
        card->body()->addWidget(block);
    }
    return card;
}

#include "moc_supplier_detail_screen.cpp"
