/*
 * Shows the user's shops and runs the actions on them. rebuild() draws the whole body anew from
 * the members, so code that changes what is shown calls it afterwards. initialize() reads the
 * rights and the organization, then starts the check of pending operations and loadShops(), which
 * shows the local list before the refreshed one. Taps and card options arrive in onShopTapped()
 * and onOption(); rename(), close() and reopen() each wrap a repository call and pass it to
 * callServer(), which reloads the list on success.
 */
#include "features/shop/presentation/shop_switcher_screen.h"

#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/cadre_d_accueil.h"
#include "features/shop/presentation/changement_en_ligne.h"
#include "features/shop/presentation/closing_dialog.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "features/shop/presentation/shop_card.h"
#include "shared/sync/pending_operations_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/grille_de_cartes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/rename_dialog.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* icone(AppIcon icon, int size = 56)
{
    auto* label = new QLabel;
    label->setPixmap(appIcon(icon, AppColors::outline, size).pixmap(size, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The closed shops are part of the total: five shops, two of them closed, give "5 boutiques dont 2
// fermées", and a single open one gives "1 boutique".
QString compteDesBoutiques(const QList<Shop>& shops)
{
    const auto total = shops.size();
    const auto closed = std::count_if(shops.begin(), shops.end(), [](const Shop& shop) { return shop.closed; });
    QString text = total == 1 ? QStringLiteral("1 boutique") : QString::number(total) + QStringLiteral(" boutiques");
    if (closed > 0)
        text += QStringLiteral(" dont ") + QString::number(closed) + QLatin1Char(' ')
            + (closed == 1 ? QStringLiteral("fermée") : QStringLiteral("fermées"));
    return text;
}

} // namespace

ShopSwitcherScreen::ShopSwitcherScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("shop-switcher-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Mes boutiques"));
    // The desktop's stand-in for pulling the list down.
    bar->addRefreshAction(QStringLiteral("actualiser"), [this] { loadShops(); });
    m_create = bar->addAction(appIcon(AppIcon::addBusiness, AppColors::onSurface), QStringLiteral("Nouvelle boutique"));
    m_create->setObjectName(QStringLiteral("nouvelle-boutique"));
    // Stays hidden until initialize() has read the role.
    m_create->hide();
    connect(m_create, &QToolButton::clicked, this, [this] { openCreateShop(); });
    layout->addWidget(bar);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);

    // The numbers are ignored: a change of the tick is only the cue to read the pending operations
    // again.
    container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { checkStalePendingOperations(); });
    // Fills the body once before the first reading, so the layout is not empty while initialize()
    // waits.
    rebuild();
    initialize();
}

// Follows m_role, so the answer can change once initialize() has read the rights. Widgets already
// drawn do not follow: they need a rebuild().
bool ShopSwitcherScreen::isOwner() const
{
    return estProprietaire(m_role);
}

bool ShopSwitcherScreen::seesConsolidatedView() const
{
    return estProprietaireOuGerant(m_role);
}

QCoro::Task<> ShopSwitcherScreen::initialize()
{
    const ScreenGuard guard(this);
    SessionStore& session = m_container.read(sessionStoreProvider);
    auto readingRights = lireLesDroits(session);
    const Droits droits = co_await guard(readingRights);
    std::optional<QString> organizationId;
    try {
        auto readingOrganization = session.organizationId();
        organizationId = co_await guard(readingOrganization);
    } catch (const std::exception&) {
        // Without an organization the list still loads, but openCreateShop() does nothing.
        organizationId.reset();
    }
    m_role = droits.role;
    m_organizationId = organizationId;
    m_create->setVisible(isOwner());
    rebuild();

    // Both tasks are started before either is awaited, so the check does not hold back the list.
    auto staleCheck = checkStalePendingOperations();
    auto loading = loadShops();
    co_await guard(loading);
    co_await guard(staleCheck);
}

// Reads in two stages, each with its own failure flag: the local list is shown at once, then
// replaced by the server's. shopsLoaded() is emitted after both, even when both failed.
QCoro::Task<> ShopSwitcherScreen::loadShops()
{
    const ScreenGuard guard(this);
    ShopRepository& repository = m_container.read(shopRepositoryProvider);
    bool localFailed = false;
    bool remoteFailed = false;

    std::optional<QList<Shop>> local;
    try {
        auto reading = repository.localShops();
        local = co_await guard(reading);
    } catch (const std::exception&) {
        localFailed = true;
    }
    if (local) {
        m_shops = *local;
        // An empty local list does not end the loading: the spinner stays until the server has
        // answered, rather than announcing too early that there is no shop.
        if (!m_shops.isEmpty())
            m_loading = false;
        rebuild();
    }

    std::optional<QList<Shop>> remote;
    try {
        auto refreshing = repository.refreshFromBackend();
        remote = co_await guard(refreshing);
    } catch (const std::exception&) {
        remoteFailed = true;
    }
    // When the refresh fails, m_shops keeps what it held, such as the local list just read.
    if (remote)
        m_shops = *remote;
    // One success is enough to clear the error: three local shops and an unreachable server show
    // the three shops and no message.
    if (localFailed && remoteFailed)
        m_loadError = QStringLiteral("Impossible de charger vos boutiques. Vérifiez votre connexion, puis réessayez.");
    else
        m_loadError.reset();
    m_loading = false;
    rebuild();
    emit shopsLoaded();
}

QCoro::Task<> ShopSwitcherScreen::checkStalePendingOperations()
{
    const ScreenGuard guard(this);
    std::optional<OperationsEnSouffrance> etat;
    try {
        auto reading = OperationsEnSouffrance::lire(&m_container.read(syncQueueServiceProvider));
        etat = co_await guard(reading);
    } catch (const std::exception&) {
        // Never reported: the banner keeps what it showed.
    }
    // After a failed reading nothing is redrawn, yet staleCheckDone() is still emitted, so a
    // listener can count on it for each attempt.
    if (etat) {
        m_stale = *etat;
        m_staleCheckDone = true;
        rebuild();
    }
    emit staleCheckDone();
}

// No shop means the consolidated view of them all. Without a Navigator around this widget the call
// does nothing.
void ShopSwitcherScreen::openShop(std::optional<Shop> shop)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QString route = QString::fromLatin1(CadreDAccueil::routeName);
    // The dashboard fills the home when the application has it.
    if (const auto dashboard = m_container.read(registreDuMenuProvider).ecranLie(route)) {
        // The "shop" key is present only for a single shop; an empty map stands for the
        // consolidated view.
        QVariantMap argument;
        if (shop)
            argument.insert(QStringLiteral("shop"), QVariant::fromValue(*shop));
        navigator->push(dashboard(m_container, argument), route);
        return;
    }
    navigator->push(new CadreDAccueil(m_container, std::move(shop)), route);
}

QCoro::Task<> ShopSwitcherScreen::openCreateShop()
{
    Navigator* navigator = Navigator::of(this);
    // The new shop needs an organization to belong to, so the click is ignored until one has been
    // read.
    if (!m_organizationId || !navigator)
        co_return;
    const ScreenGuard guard(this);
    auto creating = navigator->push(new CreateShopScreen(m_container, *m_organizationId));
    const QVariant created = co_await guard(creating);
    // The list is reloaded only if the closed screen returned a Shop; leaving it without creating
    // one changes nothing here.
    if (created.canConvert<Shop>()) {
        auto loading = loadShops();
        co_await guard(loading);
    }
}

QCoro::Task<> ShopSwitcherScreen::openPendingOperations()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto showing = navigator->push(new PendingOperationsScreen(m_container));
    // Resumes when the pushed screen has closed; the operations may have changed in the meantime,
    // hence the new check.
    co_await guard(showing);
    auto checking = checkStalePendingOperations();
    co_await guard(checking);
}

// The shop is taken by value because this coroutine can outlive the click: a rebuild during the
// dialog replaces the cards, and a reload replaces m_shops. An open shop opens directly; a closed
// one first gets an explanation, from which reopening can be asked.
QCoro::Task<> ShopSwitcherScreen::onShopTapped(Shop shop)
{
    if (!shop.closed) {
        openShop(shop);
        co_return;
    }
    const ScreenGuard guard(this);
    auto explaining = expliquerFermeture(this, shop, isOwner());
    const bool reopenAsked = co_await guard(explaining);
    if (reopenAsked) {
        auto reopening = reopen(shop);
        co_await guard(reopening);
    }
}

QCoro::Task<> ShopSwitcherScreen::onOption(Shop shop, QString option)
{
    const ScreenGuard guard(this);
    // Started here, awaited below: no argument copy inside a co_await expression.
    QCoro::Task<> action;
    if (option == QLatin1String("renommer"))
        action = rename(shop);
    else if (option == QLatin1String("fermer"))
        action = close(shop);
    else if (option == QLatin1String("rouvrir"))
        action = reopen(shop);
    else
        co_return;
    // Reached only once a branch has assigned `action`; an unknown option has already returned,
    // since an empty task must not be awaited.
    co_await guard(action);
}

// Runs one change and, if it went through, reads the list again instead of editing m_shops, so
// that the screen shows what the repository holds. After a refusal or failure the list stays as it
// was.
QCoro::Task<> ShopSwitcherScreen::callServer(std::function<QCoro::Task<>()> call, QString success)
{
    const ScreenGuard guard(this);
    auto changing = changementEnLigne(this, std::move(call), success);
    const bool done = co_await guard(changing);
    if (done) {
        auto loading = loadShops();
        co_await guard(loading);
    }
}

QCoro::Task<> ShopSwitcherScreen::rename(Shop shop)
{
    const ScreenGuard guard(this);
    auto asking = RenameDialog::show(this, shop.name, QStringLiteral("Nom de la boutique"));
    const std::optional<QString> name = co_await guard(asking);
    // A cancelled dialog and an unchanged name both end here, without a call to the server.
    if (!name || *name == shop.name)
        co_return;
    // Held as a pointer because a lambda that captures a reference by value would copy the
    // repository itself.
    ShopRepository* repository = &m_container.read(shopRepositoryProvider);
    const QString newName = *name;
    // The captures live in the std::function, not in the coroutine's frame, so whoever runs `call`
    // must keep it alive until its task ends. close() and reopen() follow the same pattern.
    std::function<QCoro::Task<>()> call = [repository, shop, newName]() -> QCoro::Task<> {
        auto renaming = repository->renameShop(shop.organizationId, shop.id, newName);
        co_await std::move(renaming);
    };
    const QString success = QStringLiteral("La boutique s'appelle maintenant « ") + newName + QStringLiteral(" ».");
    auto calling = callServer(std::move(call), success);
    co_await guard(calling);
}

QCoro::Task<> ShopSwitcherScreen::close(Shop shop)
{
    const ScreenGuard guard(this);
    auto asking = demanderFermeture(this, shop.name);
    const std::optional<QString> reason = co_await guard(asking);
    if (!reason)
        co_return;
    ShopRepository* repository = &m_container.read(shopRepositoryProvider);
    // Two kinds of nothing meet here: no value from the dialog meant cancelled and has returned
    // above, while an empty text is a confirmed closing without a reason and is sent as no value.
    const std::optional<QString> sent = reason->isEmpty() ? std::nullopt : reason;
    std::function<QCoro::Task<>()> call = [repository, shop, sent]() -> QCoro::Task<> {
        auto closing = repository->closeShop(shop.organizationId, shop.id, sent);
        co_await std::move(closing);
    };
    const QString success = QStringLiteral("« ") + shop.name + QStringLiteral(" » est fermée.");
    auto calling = callServer(std::move(call), success);
    co_await guard(calling);
}

// Asks nothing itself: the card option comes here directly, and onShopTapped() only after its own
// dialog.
QCoro::Task<> ShopSwitcherScreen::reopen(Shop shop)
{
    const ScreenGuard guard(this);
    ShopRepository* repository = &m_container.read(shopRepositoryProvider);
    std::function<QCoro::Task<>()> call = [repository, shop]() -> QCoro::Task<> {
        auto reopening = repository->reopenShop(shop.organizationId, shop.id);
        co_await std::move(reopening);
    };
    const QString success = QStringLiteral("« ") + shop.name + QStringLiteral(" » est de nouveau ouverte.");
    auto calling = callServer(std::move(call), success);
    co_await guard(calling);
}

// Builds the new content completely before it replaces the old one. It can be called at any time
// after the constructor has created m_body.
void ShopSwitcherScreen::rebuild()
{
    QWidget* content = nullptr;
    if (m_loading) {
        content = auCentre(new BusyIndicator(36, AppColors::primary));
    } else {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("boutiques-liste"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget;
        auto* layout = new QVBoxLayout(inner);
        layout->setContentsMargins(16, 8, 16, 24);
        layout->setSpacing(12);
        if (m_stale.nombre > 0) {
            auto* banner = new StaleOperationsBanner(m_stale, m_staleCheckDone);
            connect(banner, &StaleOperationsBanner::voirCeQuiAttend, this, [this] { openPendingOperations(); });
            layout->addWidget(banner);
        }
        if (seesConsolidatedView()) {
            // Closed shops are left out of this card's number: five shops with two closed give 3.
            const auto open = std::count_if(m_shops.begin(), m_shops.end(), [](const Shop& s) { return !s.closed; });
            auto* consolidated = new ConsolidatedShopsCard(static_cast<int>(open));
            connect(consolidated, &ConsolidatedShopsCard::touchee, this, [this] { openShop(std::nullopt); });
            layout->addWidget(consolidated);
            layout->addSpacing(8);
        }
        if (m_shops.isEmpty()) {
            layout->addWidget(buildEmptyState());
        } else {
            layout->addWidget(buildListHeader());
            QList<QWidget*> cards;
            for (const Shop& shop : std::as_const(m_shops)) {
                auto* card = new ShopCard(shop, isOwner());
                // `shop` is a reference into m_shops, but the lambdas capture it by copy, so each
                // card keeps its own shop when the list is replaced.
                connect(card, &ShopCard::touchee, this, [this, shop] { onShopTapped(shop); });
                connect(card, &ShopCard::optionChoisie, this,
                    [this, shop](const QString& option) { onOption(shop, option); });
                cards.append(card);
            }
            layout->addWidget(new GrilleDeCartes(cards, 16, 360));
        }
        layout->addStretch();
        scroll->setWidget(inner);
        // Each rebuild makes a new scroll area, so m_position, which outlasts them, has to be
        // given the current one each time.
        m_position.suivre(scroll);
        content = scroll;
    }
    if (m_content) {
        // The old content may hold the very button whose click led here, as with "Réessayer", so
        // it cannot be deleted on the spot. It is hidden first so as not to appear beside the new
        // content until the event loop deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_body->addWidget(m_content);
}

// Covers two cases: a load error, with a button to try again, and a true absence of shops, where
// only an owner gets the creation button. The error comes first, so an owner is not invited to
// create a shop when the list could not be read.
QWidget* ShopSwitcherScreen::buildEmptyState()
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("boutiques-vide"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(24, 48, 24, 24);
    layout->setSpacing(16);
    const QString text = m_loadError.value_or(
        QStringLiteral("Aucune boutique pour l'instant. Créez votre première boutique pour commencer à vendre."));
    layout->addWidget(icone(m_loadError ? AppIcon::cloudOff : AppIcon::storefront));
    QLabel* message = styledLabel(text, TextRole::bodyLarge, AppColors::onSurfaceVariant);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    if (m_loadError) {
        auto* retry = new QPushButton(appIcon(AppIcon::refresh, AppColors::primary), QStringLiteral("Réessayer"));
        retry->setObjectName(QStringLiteral("reessayer"));
        retry->setProperty("variant", QStringLiteral("outlined"));
        connect(retry, &QPushButton::clicked, this, [this] {
            // Going back to the loading state replaces this button with the spinner, so it cannot
            // be clicked again during the reading; loadShops() ends that state whatever the
            // outcome.
            m_loading = true;
            rebuild();
            loadShops();
        });
        layout->addWidget(retry, 0, Qt::AlignCenter);
    } else if (isOwner()) {
        auto* first = new QPushButton(
            appIcon(AppIcon::addBusiness, AppColors::onPrimary), QStringLiteral("Créer ma première boutique"));
        first->setObjectName(QStringLiteral("creer-premiere-boutique"));
        connect(first, &QPushButton::clicked, this, [this] { openCreateShop(); });
        layout->addWidget(first, 0, Qt::AlignCenter);
    }
    return block;
}

QWidget* ShopSwitcherScreen::buildListHeader()
{
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 0, 4, 0);
    QLabel* title = styledLabel(QStringLiteral("Vos points de vente"), TextRole::titleMedium);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The stretch gives the title all the spare width and pushes the count to the right edge,
    // where it stays on one line because its wrapping is off.
    layout->addWidget(title, 1);
    QLabel* count = styledLabel(compteDesBoutiques(m_shops), TextRole::bodySmall, AppColors::onSurfaceVariant);
    count->setObjectName(QStringLiteral("compte-boutiques"));
    count->setWordWrap(false);
    layout->addWidget(count);
    return header;
}

#include "moc_shop_switcher_screen.cpp"
