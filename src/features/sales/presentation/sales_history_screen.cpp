/*
 * Lists a shop's sales page by page and runs the actions its tiles offer. load() replaces the list
 * and loadMore() extends it; both take a number from m_requestCounter, so that sales arriving for
 * an overtaken request are dropped. The state lives in members and render() rebuilds the whole
 * body from them, so a change shows only once render() has run. A cancellation, a return or a
 * repayment that was sent ends in a reload, while a queued repayment only corrects the list in
 * memory. Background refreshes use the silent form of load().
 */
#include "features/sales/presentation/sales_history_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/domain/payment_method_labels.h"
#include "features/sales/presentation/record_return_screen.h"
#include "features/sales/presentation/sale_detail_screen.h"
#include "features/sales/presentation/sale_history_tile.h"
#include "features/sales/presentation/unsent_sales_banner.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/dialogue_de_paiement.h"
#include "shared/widgets/droits_de_l_ecran.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString echecDeChargement = QStringLiteral("Impossible de charger l'historique. Vérifiez votre connexion.");
const QString echecDAnnulation
    = QStringLiteral("Impossible d'annuler cette vente. Vérifiez votre connexion et réessayez.");
const QString echecDeRemboursement = QStringLiteral("Impossible d'enregistrer ce remboursement. Réessayez.");

QLabel* centreHistorique(const QString& text, const QString& name)
{
    QLabel* label = styledLabel(text, TextRole::bodyMedium, AppColors::onSurfaceVariant);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The server's "message" of an HTTP failure, else the fallback.
QString extractServerMessage(const std::exception& error, const QString& fallback)
{
    return dynamic_cast<const HttpError*>(&error) ? serverMessageOr(error, fallback) : fallback;
}

} // namespace

// The instant is made local before its day is compared, so today must be a local date too.
// Calendar days count, not spans of 24 hours: a sale of 23:50 seen at 00:10 reads "Hier 23:50". A
// date in the future gives a negative count and is written in full.
QString SalesHistoryScreen::formatDate(const QDateTime& instant, const QDate& today)
{
    const QDateTime local = instant.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    const qint64 days = local.date().daysTo(today);
    if (days == 0)
        return QStringLiteral("Aujourd’hui ") + time;
    if (days == 1)
        return QStringLiteral("Hier ") + time;
    return local.toString(QStringLiteral("dd/MM/yyyy ")) + time;
}

SalesHistoryScreen::SalesHistoryScreen(ProviderContainer& container, Shop shop, Filtres filtres, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_filtres(std::move(filtres))
{
    setObjectName(QStringLiteral("historique-ventes"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Historique des ventes"));
    auto* filter = new HistoryFilterButton(m_filtres.estActif(), [this] { openFilterSheet(); });
    filter->setObjectName(QStringLiteral("filtrer-ventes"));
    m_filterButton = filter;
    m_refreshButton = bar->addRefreshAction(QStringLiteral("actualiser"), [this] { load(); });
    layout->addWidget(bar);
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 4, 16, 0);
    filterRow->addStretch(1);
    filterRow->addWidget(filter);
    layout->addLayout(filterRow);
    m_bodyLayout = colonneDuCorps(layout);
    layout->addWidget(new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::ventes));

    // The automatic re-read and the sync tick both end in rafraichirSiRegarde(), which decides
    // whether the moment suits a refresh.
    m_relecture = new RelectureAutomatique([this] { rafraichirSiRegarde(); },
        [this] { return Navigator::estRegarde(this); }, clockOf(container), 120000, this);
    m_container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { rafraichirSiRegarde(); });
    render();
    // Loading waits for the event loop, when the constructor has returned and the creator has had
    // the chance to place the screen and connect its signals. With this as context, the call is
    // dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        load();
        loadSellers();
        loadRole();
        m_relecture->demarrer();
    });
}

// load() and loadMore() both build their request here, so that every page follows the same
// filters. Pages count from 0.
SalesQuery SalesHistoryScreen::query(int page) const
{
    SalesQuery q;
    q.page = page;
    q.from = m_filtres.from;
    q.to = m_filtres.to;
    q.paymentMethod = m_filtres.paymentMethod;
    q.createdByUserId = m_filtres.sellerId;
    return q;
}

// With no Navigator above the screen, the message is dropped.
void SalesHistoryScreen::showSnack(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

// tile() reads m_role to decide on the return and cancel actions, so tiles built before the answer
// have to be rebuilt.
QCoro::Task<> SalesHistoryScreen::loadRole()
{
    return lireLesDroitsDeLEcran(this, m_container, [this](const Droits& droits) {
        m_role = droits.role;
        render();
    });
}

// No render() is needed: m_sellers is read only when the filter sheet is opened.
QCoro::Task<> SalesHistoryScreen::loadSellers()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(salesRepositoryProvider).listSellers(m_shop.id);
        QList<Seller> sellers = co_await guard(reading);
        m_sellers = std::move(sellers);
    } catch (const std::exception&) {
        // The seller filter stays hidden.
    }
}

// Started at the end of each load, silent ones included, so that the banner follows the queue. A
// failure leaves the previous figures in place.
QCoro::Task<> SalesHistoryScreen::chargerVentesNonEnvoyees()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(salesRepositoryProvider).unsentSales(m_shop.id);
        const VentesNonEnvoyees unsent = co_await guard(reading);
        m_unsent = unsent;
        render();
    } catch (const std::exception&) {
    }
}

// Fills the screen from the cache while the server's answer is awaited. The cached read takes no
// criteria, so with a filter on it could show sales the filter excludes, and it is skipped.
QCoro::Task<> SalesHistoryScreen::premierAffichageDepuisLeCache(int request, std::shared_ptr<bool> answered)
{
    if (m_filtres.estActif())
        co_return;
    const ScreenGuard guard(this);
    auto reading = m_container.read(salesRepositoryProvider).ventesEnCache(m_shop.id);
    const std::optional<QList<Sale>> kept = co_await guard(reading);
    // With nothing kept, the busy indicator stays. Kept sales are also dropped when a newer
    // request has begun or when the server has answered first, since they would cover a fresher
    // result.
    if (!kept || kept->isEmpty() || !m_requestCounter.isLatest(request) || *answered)
        co_return;
    m_sales = *kept;
    m_page = 0;
    // "Charger plus" waits for a first page from the server: the kept list is not known to line up
    // with the server's pages.
    m_hasMore = false;
    m_loading = false;
    m_error.reset();
    render();
}

// In silent mode the list stays on screen during the request, and a failure leaves it as it was,
// without a message.
QCoro::Task<> SalesHistoryScreen::load(bool silencieux)
{
    const ScreenGuard guard(this);
    // Taking a number makes every earlier request stale, a loadMore() under way included.
    const quint64 request = m_requestCounter.begin();
    // Shared and not a plain local, because the cache reading is not awaited and may still run
    // after this coroutine has ended.
    auto answered = std::make_shared<bool>(false);
    if (!silencieux) {
        m_loading = true;
        m_error.reset();
        render();
        // Not awaited, so that the cache and the server are read side by side.
        premierAffichageDepuisLeCache(request, answered);
    }
    try {
        auto reading = m_container.read(salesRepositoryProvider).listSales(m_shop.id, query(0));
        CachedResult<QList<Sale>> result = co_await guard(reading);
        *answered = true;
        if (m_requestCounter.isLatest(request)) {
            m_sales = std::move(result.data);
            m_fromCache = result.fromCache;
            m_syncedAt = result.syncedAt;
            m_page = 0;
            // A full page means there may be another. When the last page happens to be full, one
            // more request brings an empty page and then removes the button.
            m_hasMore = m_sales.size() == SalesRepository::pageSize;
            m_error.reset();
        }
    } catch (const StateError& error) {
        *answered = true;
        // A StateError shows its own text; other failures get the general sentence.
        if (!silencieux && m_requestCounter.isLatest(request))
            m_error = error.message();
    } catch (const std::exception&) {
        *answered = true;
        if (!silencieux && m_requestCounter.isLatest(request))
            m_error = echecDeChargement;
    }
    // A silent load never set m_loading and must not clear it, since an ordinary load begun
    // meanwhile may still be waiting.
    if (!silencieux)
        m_loading = false;
    render();
    // Sent after a failure as well as a success, and without waiting for the unsent sales.
    emit loaded();
    chargerVentesNonEnvoyees();
}

QCoro::Task<> SalesHistoryScreen::loadMore()
{
    // A second click while a page is on its way would ask for the same page and append it twice.
    if (m_loadingMore || !m_hasMore)
        co_return;
    const ScreenGuard guard(this);
    m_loadingMore = true;
    render();
    // m_page moves only once the page has arrived, so after a failure the next click asks for the
    // same page again.
    const int page = m_page + 1;
    const quint64 request = m_requestCounter.begin();
    try {
        auto reading = m_container.read(salesRepositoryProvider).listSales(m_shop.id, query(page));
        const CachedResult<QList<Sale>> result = co_await guard(reading);
        // If load() has started again meanwhile, this page belongs to the former list and must not
        // be appended to the new one.
        if (m_requestCounter.isLatest(request)) {
            m_sales.append(result.data);
            m_page = page;
            m_hasMore = result.data.size() == SalesRepository::pageSize;
        }
    } catch (const std::exception&) {
        showSnack(QStringLiteral("Impossible de charger la suite de l'historique. Vérifiez votre connexion."));
    }
    m_loadingMore = false;
    render();
    emit loaded();
}

// A reload starts again from page 0 and would shorten the list under the reader: with three pages
// loaded m_page is 2, and the refresh is skipped.
void SalesHistoryScreen::rafraichirSiRegarde()
{
    if (m_loading || m_loadingMore || m_page != 0)
        return;
    if (!Navigator::estRegarde(this))
        return;
    load(true);
}

QCoro::Task<> SalesHistoryScreen::applyFilters(Filtres filtres)
{
    const ScreenGuard guard(this);
    m_filtres = std::move(filtres);
    // The cast holds because the constructor stores a HistoryFilterButton in this member and
    // nothing here replaces it.
    static_cast<HistoryFilterButton*>(m_filterButton)->setActif(m_filtres.estActif());
    auto loading = load();
    co_await guard(loading);
}

// The sheet edits a draft, and m_filtres changes only when the sheet answers true; otherwise the
// list and its filters stay as they were.
QCoro::Task<> SalesHistoryScreen::openFilterSheet()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    // Shared with the lambdas of the sheet's widgets, which hold on to it independently of this
    // coroutine.
    auto draft = std::make_shared<Filtres>(m_filtres);
    auto* dates = new HistoryDateRangeField(
        draft->from, draft->to,
        [draft](QDate from, QDate to) {
            draft->from = from;
            draft->to = to;
        },
        clockOf(m_container));
    auto* method = new QComboBox;
    method->setObjectName(QStringLiteral("salesHistoryFilterPaymentMethodDropdown"));
    // This entry carries no data, so choosing it yields an invalid QVariant, which is read below
    // as no filter.
    method->addItem(QStringLiteral("Tous les modes"));
    for (const auto& [code, label] : paymentMethodLabels())
        method->addItem(label, code);
    if (draft->paymentMethod)
        method->setCurrentIndex(std::max(0, method->findData(*draft->paymentMethod)));
    // activated comes only from a choice made by the user, so setting the index in code leaves the
    // draft alone.
    connect(method, &QComboBox::activated, method, [draft, method] {
        const QVariant code = method->currentData();
        draft->paymentMethod = code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt;
    });
    QList<QWidget*> components { dates, styledLabel(QStringLiteral("Mode de paiement"), TextRole::labelLarge), method };
    QComboBox* seller = nullptr;
    if (!m_sellers.isEmpty()) {
        seller = new QComboBox;
        seller->setObjectName(QStringLiteral("salesHistoryFilterSellerDropdown"));
        seller->addItem(QStringLiteral("Tous les vendeurs"));
        for (const Seller& s : std::as_const(m_sellers))
            seller->addItem(s.libelle(), s.id);
        // findData gives -1 for a seller who is not in the list; max then selects the first entry,
        // "Tous les vendeurs".
        if (draft->sellerId)
            seller->setCurrentIndex(std::max(0, seller->findData(*draft->sellerId)));
        connect(seller, &QComboBox::activated, seller, [draft, seller] {
            const QVariant id = seller->currentData();
            draft->sellerId = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
        });
        components << styledLabel(QStringLiteral("Vendeur"), TextRole::labelLarge) << seller;
    }
    // Setting the indexes does not emit activated, so the draft has to be emptied here besides
    // resetting what the widgets show. The seller list exists only when sellers were loaded.
    components << new HistoryFilterActions([draft, dates, method, seller] {
        *draft = {};
        dates->setText(HistoryDateRangeField::texte(std::nullopt, std::nullopt));
        method->setCurrentIndex(0);
        if (seller)
            seller->setCurrentIndex(0);
    });
    auto showing = navigator->showBottomSheet(new HistoryFilterSheet(components));
    const QVariant answer = co_await guard(showing);
    if (!answer.toBool())
        co_return;
    auto applying = applyFilters(*draft);
    co_await guard(applying);
}

// Nothing is reloaded on the way back, since the detail screen changes nothing in the sale.
QCoro::Task<> SalesHistoryScreen::openDetail(Sale sale)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto pushing = navigator->push(new SaleDetailScreen(m_container, m_shop, sale));
    co_await guard(pushing);
}

// The sale is taken by value, because m_sales may be replaced while the dialog is open and a
// reference into it would dangle. The other actions on a sale do the same.
QCoro::Task<> SalesHistoryScreen::cancel(Sale sale)
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Annuler cette vente ?"),
        QStringLiteral("Total : ") + formatMoneyForDocument(sale.totalAmount, sale.currency)
            + QStringLiteral(". Le stock des produits vendus sera restauré."),
        QStringLiteral("Retour"), QStringLiteral("Annuler la vente"), QStringLiteral("annuler-la-vente"));
    const bool confirmed = co_await guard(asking);
    if (!confirmed)
        co_return;
    try {
        auto cancelling = m_container.read(salesRepositoryProvider).cancelSale(sale.id, m_shop.id);
        co_await guard(cancelling);
        // load() reports its own failures on the screen, so the message below speaks for the
        // cancellation itself.
        auto loading = load();
        co_await guard(loading);
    } catch (const std::exception& error) {
        showSnack(extractServerMessage(error, echecDAnnulation));
    }
    // Sent whether the cancellation succeeded or failed, but not when the user declined it.
    emit actionFinished();
}

// Only a true answer from the return screen reloads the list; leaving that screen otherwise keeps
// the pages already loaded.
QCoro::Task<> SalesHistoryScreen::openReturn(Sale sale)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto pushing = navigator->push(new RecordReturnScreen(m_container, m_shop, sale));
    const QVariant result = co_await guard(pushing);
    if (result.toBool()) {
        auto loading = load();
        co_await guard(loading);
    }
}

// Runs in four steps: work out what is left to pay, ask for a method and an amount, check the
// amount, then record it and correct the list. Each early exit happens before anything is
// recorded.
QCoro::Task<> SalesHistoryScreen::repay(Sale sale)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    CustomerRepository& customers = m_container.read(customerRepositoryProvider);
    // Every repayment still waiting to be sent counts, of this sale or over all the customer's debts.
    CreditSaleSummary credit;
    credit.saleId = sale.id;
    credit.creditAmount = sale.creditAmount;
    credit.amountDue = sale.amountDue;
    credit.settled = sale.settled;
    if (sale.dueDate)
        credit.dueDate = sale.dueDate->toLocalTime().date();
    credit.createdAt = sale.createdAt;
    auto leftReading = customers.resteAPayerSurLaVente(m_shop.id, sale.customerId, credit);
    // Waiting repayments may add up to more than the debt; the floor at zero keeps the remainder
    // from going negative.
    const double remaining = std::max(co_await guard(leftReading), 0.0);
    if (!navigator)
        co_return;
    // The same tolerance decides further down that a sale is settled, so a remainder too small to
    // count opens no dialog.
    if (remaining <= toleranceCredit) {
        showSnack(QStringLiteral("Un remboursement encaissé sur cette vente attend déjà son envoi : il la solde."));
        co_return;
    }
    auto* dialog = new AppDialog(QStringLiteral("Encaisser un remboursement"));
    dialog->setObjectName(QStringLiteral("dialogue-remboursement"));
    dialog->setMaximumWidth(520);
    dialog->content()->addWidget(styledLabel(
        QStringLiteral("Reste dû : ") + formatMoneyForDocument(remaining, sale.currency), TextRole::bodyMedium));
    dialog->content()->addWidget(styledLabel(QStringLiteral("Mode de remboursement"), TextRole::labelLarge));
    auto* method = new QComboBox;
    method->setObjectName(QStringLiteral("mode-remboursement"));
    for (const auto& [code, label] : creditRepaymentMethodLabels())
        method->addItem(label, code);
    dialog->content()->addWidget(method);
    dialog->content()->addWidget(styledLabel(
        QStringLiteral("Montant (") + deviseEcrite(sale.currency) + QStringLiteral(")"), TextRole::labelLarge));
    // Filled with the whole remainder, so that settling the debt takes no typing.
    auto* amount = new QLineEdit(formatAmountForInput(remaining));
    amount->setObjectName(QStringLiteral("montant-remboursement"));
    dialog->content()->addWidget(amount);
    QLabel* refusal = styledLabel(QString(), TextRole::bodySmall, AppColors::error);
    refusal->setObjectName(QStringLiteral("montant-remboursement-erreur"));
    refusal->hide();
    dialog->content()->addWidget(refusal);
    // The refusal goes away as soon as the user edits the amount.
    connect(amount, &QLineEdit::textEdited, refusal, &QLabel::hide);
    QPushButton* no = dialog->addButton(QStringLiteral("Annuler"));
    connect(no, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QPushButton* yes = dialog->addButton(QStringLiteral("Encaisser"), true);
    yes->setObjectName(QStringLiteral("encaisser-remboursement"));
    connect(yes, &QPushButton::clicked, dialog, [dialog, method, amount, refusal] {
        // An unreadable, zero or negative amount keeps the dialog open with the message shown. An
        // amount that is too large is caught only after the dialog has closed.
        const std::optional<double> typed = lireNombreSaisi(amount->text());
        if (!typed || *typed <= 0) {
            refusal->setText(unreadableAmountMessage);
            refusal->show();
            amount->setFocus();
            return;
        }
        Navigator::of(dialog)->close(dialog,
            QVariantMap { { QStringLiteral("method"), method->currentData() },
                { QStringLiteral("amount"), lireNombreSaisi(amount->text()).value_or(0) } });
    });
    auto asking = navigator->showDialog(dialog);
    const QVariantMap answer = (co_await guard(asking)).toMap();
    // "Annuler" hands over no map, so the conversion gives an empty one and the repayment stops
    // here.
    if (answer.isEmpty())
        co_return;
    double value = answer.value(QStringLiteral("amount")).toDouble();
    if (value <= 0)
        co_return;
    // Compared with the remainder worked out before the dialog opened, the same one the dialog
    // displayed.
    if (exceedsAmountLeft(value, remaining)) {
        showSnack(QStringLiteral("Ce montant dépasse ce qui reste dû (")
            + formatMoneyForDocument(remaining, sale.currency) + QStringLiteral("). Entrez un montant plus petit."));
        co_return;
    }
    // From here on value is the amount to record, and the same figure is taken off the list below,
    // so that the list and the record agree.
    value = amountRecordedAgainst(value, remaining);
    try {
        auto recording = customers.recordSaleCreditRepayment(
            m_shop.id, sale.id, sale.customerId, answer.value(QStringLiteral("method")).toString(), value);
        // True means the repayment was kept on the device to be sent later; false leads to a
        // reload from the server.
        const bool queued = co_await guard(recording);
        // The tile's amount due drops at once, whatever the server says later.
        for (Sale& shown : m_sales)
            if (shown.id == sale.id) {
                // The sale is looked up again by id because the list may have changed during the
                // waits. With 3000 due, a repayment of 3000 leaves 0 and sets settled, so inDebt()
                // turns false and the tile loses its debt chip and its "Rembourser" button.
                shown.amountDue = std::max(shown.amountDue - value, 0.0);
                shown.settled = shown.amountDue <= toleranceCredit;
            }
        render();
        if (queued) {
            // Offline, a reload would show the snapshot's amount again: the list keeps the local change.
            if (Navigator* nav = Navigator::of(this))
                nav->hideCurrentSnackBar();
            showSnack(QStringLiteral("Remboursement enregistré sur ce téléphone, envoyé dès le retour du réseau."));
        } else {
            // The repayment has reached the server, so its own figures replace the local
            // correction.
            auto loading = load();
            co_await guard(loading);
        }
    } catch (const std::exception& error) {
        showSnack(extractServerMessage(error, echecDeRemboursement));
    }
    emit actionFinished();
}

// The old body goes through deleteLater() and not delete, because render() can run inside a click
// on one of its own buttons: "Charger plus" calls loadMore(), which renders before its first wait.
void SalesHistoryScreen::render()
{
    if (m_refreshButton)
        m_refreshButton->setEnabled(!m_loading);
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = buildBody();
    m_bodyLayout->addWidget(m_body);
}

// One state is shown at a time: loading comes before an error, an error before the empty message,
// and the list comes last. The banners for cached data and unsent sales stand above whichever is
// shown.
QWidget* SalesHistoryScreen::buildBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_fromCache && m_syncedAt.isValid()) {
        auto* banner = new StaleDataBanner(m_syncedAt);
        banner->setObjectName(QStringLiteral("donnees-en-cache"));
        layout->addWidget(banner);
    }
    if (m_unsent.nombre >= 1)
        layout->addWidget(new UnsentSalesBanner(m_unsent, m_shop.currency));
    if (m_loading) {
        layout->addWidget(new BusyIndicator(36, AppColors::primary), 1, Qt::AlignCenter);
    } else if (m_error) {
        layout->addWidget(centreHistorique(*m_error, QStringLiteral("historique-erreur")), 1);
    } else if (m_sales.isEmpty()) {
        layout->addWidget(
            centreHistorique(QStringLiteral("Aucune vente pour cette boutique."), QStringLiteral("historique-vide")),
            1);
    } else {
        QWidget* footer = nullptr;
        // A list that came from the cache offers no further page, even when it fills a whole one.
        if (m_hasMore && !m_fromCache) {
            footer = new QWidget;
            footer->setObjectName(QStringLiteral("charger-plus"));
            auto* row = new QHBoxLayout(footer);
            if (m_loadingMore) {
                row->addWidget(new BusyIndicator(24, AppColors::primary), 0, Qt::AlignCenter);
            } else {
                auto* more = new QPushButton(QStringLiteral("Charger plus"));
                more->setObjectName(QStringLiteral("charger-plus-bouton"));
                connect(more, &QPushButton::clicked, this, [this] { loadMore(); });
                row->addWidget(more, 0, Qt::AlignCenter);
            }
        }
        ListeEnColonnesOptions options;
        options.footer = footer;
        options.padding = QMargins(12, 8, 12, 12);
        options.spacing = 8;
        // The number of tiles is fixed here, so a change in the length of m_sales needs a new
        // render().
        auto* list = new ListeEnColonnes(
            int(m_sales.size()), [this](int index) { return tile(index); }, options);
        list->setObjectName(QStringLiteral("liste-des-ventes"));
        // A reload or a further page keeps the place the user had reached.
        m_position.suivre(list);
        layout->addWidget(list, 1);
    }
    return body;
}

// The callbacks hold their own copy of the sale, so a click acts on the sale that was displayed
// even if m_sales has changed since. value() gives a default sale for an index out of range.
QWidget* SalesHistoryScreen::tile(int index)
{
    const Sale sale = m_sales.value(index);
    const bool manager = estProprietaireOuGerant(m_role);
    SaleHistoryTile::Actions actions;
    actions.tap = [this, sale] { openDetail(sale); };
    actions.repay = [this, sale] { repay(sale); };
    // For other roles these two callbacks stay empty, and the tile then leaves out their buttons.
    if (manager) {
        actions.returnItems = [this, sale] { openReturn(sale); };
        actions.cancel = [this, sale] { cancel(sale); };
    }
    // Today's date is read when the tile is built, so a card passes from "Aujourd’hui" to "Hier"
    // at the next rebuild and not at midnight.
    return new SaleHistoryTile(
        sale, formatDate(sale.createdAt, clockOf(m_container).now().toLocalTime().date()), std::move(actions));
}

#include "moc_sales_history_screen.cpp"
