/*
 * Builds the root widget and reacts to what the rest of the application puts in the providers. A
 * request to open a screen goes to the matching route, and a foreground notice becomes a snack bar
 * for owners, whose button stores such a request in turn. A change of the session-expired counter
 * brings back the login screen. StartupGate is the first screen: it reads the session, then
 * replaces its waiting bar with the shop choice or the login.
 */
#include "app/quarnet_app.h"

#include "app/push_routing.h"
#include "app_config.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/push/push_notification_service.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/update/update_repository.h"
#include "features/dashboard/domain/demande_ouverture_bilan.h"
#include "features/inventory/domain/demande_ouverture_mouvements.h"
#include "shared/update/update_gate.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/responsive_app_shell.h"
#include "shared/widgets/snack_bar_avec_action.h"

#include <QDebug>
#include <QProgressBar>
#include <QVBoxLayout>

QuarnetApp::QuarnetApp(ProviderContainer& container, RootRoutes routes, QWidget* parent)
    : QWidget(parent), m_container(container), m_routes(std::move(routes))
{
    setObjectName(QStringLiteral("quarnet-app"));
    setWindowTitle(QStringLiteral("Zelvora"));
    // From the outside in: the shell, the update gate, the navigator with every screen and dialog.
    m_navigator = new Navigator(nullptr, clockOf(container));
    m_updateGate = new UpdateGate(
        m_navigator, container.read(updateRepositoryProvider), AppConfig::versionCode, ouvrirDansLeNavigateur);
    auto* shell = new ResponsiveAppShell(m_updateGate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);

    installPushRouting(container);
    registerListeners();
    // Comes after the listeners because StartupGate begins its decision in its own constructor.
    m_navigator->replaceAll(new StartupGate(container, m_routes), QStringLiteral("/"));
}

void QuarnetApp::registerListeners()
{
    ProviderContainer& c = m_container;
    c.listen<std::optional<DemandeOuvertureBilan>>(
        ouvertureBilanProvider, this, [this](const auto&, const std::optional<DemandeOuvertureBilan>& next) {
            if (!next)
                return;
            // Emptied before the route runs, so the request is handled once and the same one can
            // be made again later. A notification for the emptied value stops at the test above.
            m_container.set(ouvertureBilanProvider, std::optional<DemandeOuvertureBilan>());
            if (m_routes.openEveningSummary)
                m_routes.openEveningSummary(m_container, m_navigator, QVariant::fromValue(*next));
        });
    c.listen<std::optional<BilanRecu>>(
        bilanRecuAuPremierPlanProvider, this, [this](const auto&, const std::optional<BilanRecu>& next) {
            if (!next)
                return;
            m_container.set(bilanRecuAuPremierPlanProvider, std::optional<BilanRecu>());
            signalerBilanRecu(QVariant::fromValue(*next));
        });
    c.listen<std::optional<AlerteStockRecue>>(
        alerteStockRecueProvider, this, [this](const auto&, const std::optional<AlerteStockRecue>& next) {
            if (!next)
                return;
            m_container.set(alerteStockRecueProvider, std::optional<AlerteStockRecue>());
            signalerAlerteStock(QVariant::fromValue(*next));
        });
    c.listen<std::optional<DemandeOuvertureMouvements>>(
        ouvertureMouvementsProvider, this, [this](const auto&, const std::optional<DemandeOuvertureMouvements>& next) {
            if (!next)
                return;
            m_container.set(ouvertureMouvementsProvider, std::optional<DemandeOuvertureMouvements>());
            if (m_routes.openStockMovements)
                m_routes.openStockMovements(m_container, m_navigator, QVariant::fromValue(*next));
        });
    // Created and started with the root, kept for the life of the application.
    c.read(connectivitySyncCoordinatorProvider);
    c.listen<int>(sessionExpiredProvider, this, [this](int previous, int next) {
        if (previous == next)
            return;
        // Done before the login screen replaces every open screen, and independent of whether a
        // login route is set.
        m_container.read(pushNotificationServiceProvider).oublierCeTelephoneSansSession();
        if (m_navigator && m_routes.loginScreen)
            m_navigator->replaceAll(m_routes.loginScreen(m_container));
    });
}

QCoro::Task<bool> QuarnetApp::isOwner()
{
    auto reading = lireLesDroits(m_container.read(sessionStoreProvider));
    const Droits droits = co_await std::move(reading);
    co_return droits.proprietaire();
}

// The listener does not wait for this task, so the value is taken by copy: the coroutine keeps its
// own while it is suspended, where a reference could outlive its source.
QCoro::Task<> QuarnetApp::signalerBilanRecu(QVariant value)
{
    // The widget can be destroyed during the wait. The pointer is taken before it and tested first
    // afterwards, because reading m_navigator already needs a living object.
    QPointer<QuarnetApp> self(this);
    const BilanRecu bilan = value.value<BilanRecu>();
    const bool owner = co_await isOwner();
    if (!self || !owner || !m_navigator)
        co_return;
    const QString text = bilan.titre.isEmpty() ? QStringLiteral("Votre bilan du soir est arrivé.") : bilan.titre;
    m_navigator->showSnackBar(snackBarAvecAction(
        text, QStringLiteral("Voir"),
        [self, demande = bilan.demande] {
            // The button does not open the screen itself: it stores the request, which then takes
            // the same path as an opened push message. The snack bar may outlast the widget, hence
            // the test.
            if (self)
                self->m_container.set(ouvertureBilanProvider, std::optional<DemandeOuvertureBilan>(demande));
        },
        8000));
}

// Follows the same course as signalerBilanRecu, but has no default text, since
// routerMessageAuPremierPlan lets no empty body through.
QCoro::Task<> QuarnetApp::signalerAlerteStock(QVariant value)
{
    QPointer<QuarnetApp> self(this);
    const AlerteStockRecue alerte = value.value<AlerteStockRecue>();
    const bool owner = co_await isOwner();
    if (!self || !owner || !m_navigator)
        co_return;
    m_navigator->showSnackBar(snackBarAvecAction(
        alerte.texte, QStringLiteral("Voir"),
        [self, demande = alerte.demande] {
            if (self)
                self->m_container.set(ouvertureMouvementsProvider, std::optional<DemandeOuvertureMouvements>(demande));
        },
        8000));
}

StartupGate::StartupGate(ProviderContainer& container, const RootRoutes& routes, QWidget* parent)
    : QWidget(parent), m_container(container), m_routes(routes)
{
    setObjectName(QStringLiteral("demarrage"));
    auto* layout = new QVBoxLayout(this);
    auto* waiting = new QProgressBar;
    waiting->setObjectName(QStringLiteral("demarrage-attente"));
    // Equal limits make Qt show a busy indicator instead of a percentage.
    waiting->setRange(0, 0);
    waiting->setMaximumWidth(160);
    layout->addStretch(1);
    layout->addWidget(waiting, 0, Qt::AlignCenter);
    layout->addStretch(1);
    // Must stay last: the coroutine starts running at once and may empty the layout built above.
    decide();
}

QCoro::Task<> StartupGate::decide()
{
    QPointer<StartupGate> self(this);
    // Remains false when reading the session throws, so an unreadable session leads to the login
    // screen and not to an endless wait.
    bool loggedIn = false;
    try {
        loggedIn = co_await m_container.read(sessionStoreProvider).isLoggedIn();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Session illisible, ouverture de la connexion : ")
                + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // The chosen screen is the gate's content, not a route pushed over it.
    QWidget* content = nullptr;
    // With no route for the case, content stays null and the waiting bar remains, yet the signal
    // below is still emitted.
    if (loggedIn && m_routes.shopSwitcher)
        content = m_routes.shopSwitcher(m_container);
    else if (!loggedIn && m_routes.loginScreen)
        content = m_routes.loginScreen(m_container);
    if (content) {
        QLayoutItem* item = nullptr;
        while ((item = layout()->takeAt(0))) {
            // Deleting a layout item does not delete its widget, so both are deleted. The two
            // stretches have no widget, and deleting null does nothing.
            delete item->widget();
            delete item;
        }
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->addWidget(content);
    }
    if (loggedIn)
        m_container.read(pushNotificationServiceProvider).initializeAndRegister();
    // Emitted last, so a receiver finds the chosen screen already in place.
    emit decided(loggedIn);
}

#include "moc_quarnet_app.cpp"
