#pragma once

#include "core/providers/provider_container.h"

#include "shared/widgets/navigator.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class UpdateGate;

// The screens the root view and its start gate open; the application's wiring fills them in.
struct RootRoutes
{
    std::function<QWidget*(ProviderContainer&)> loginScreen;
    std::function<QWidget*(ProviderContainer&)> shopSwitcher;
    // Opening a received request (evening summary, stock movements), once the screens that show them exist.
    std::function<void(ProviderContainer&, Navigator*, QVariant request)> openEveningSummary;
    std::function<void(ProviderContainer&, Navigator*, QVariant request)> openStockMovements;
};

// The root of the application: the shell, inside it the update gate, inside it the navigator whose first
// route is the start gate; and the listeners that join push messages and session expiry to navigation.
class QuarnetApp : public QWidget
{
    Q_OBJECT
public:
    QuarnetApp(ProviderContainer& container, RootRoutes routes, QWidget* parent = nullptr);

    // The application-wide handle on the navigator, for code that runs outside any screen.
    Navigator* navigator() const { return m_navigator; }
    UpdateGate* updateGate() const { return m_updateGate; }

private:
    void registerListeners();
    QCoro::Task<> signalerBilanRecu(QVariant bilan);
    QCoro::Task<> signalerAlerteStock(QVariant alerte);
    QCoro::Task<bool> isOwner();

    ProviderContainer& m_container;
    RootRoutes m_routes;
    QPointer<Navigator> m_navigator;
    UpdateGate* m_updateGate = nullptr;
};

// What the start gate shows, from the stored session alone: the shop switcher or the sign-in screen.
class StartupGate : public QWidget
{
    Q_OBJECT
public:
    StartupGate(ProviderContainer& container, const RootRoutes& routes, QWidget* parent = nullptr);

signals:
    void decided(bool loggedIn);

private:
    QCoro::Task<> decide();

    ProviderContainer& m_container;
    RootRoutes m_routes;
};
