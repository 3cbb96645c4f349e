#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

// Where the sign-in, sign-up and welcome screens lead outside this feature, and what they start there.
// The application fills it in when it starts.
struct AuthNavigation
{
    // The shop switcher, shown in place of the sign-in or welcome screen.
    std::function<QWidget*()> shopSwitcher;
    // Starts push registration after a sign-in or a sign-up, without waiting for it.
    std::function<void()> startPushRegistration;
};

extern const Provider<AuthNavigation> authNavigationProvider;

// Replaces `screen` by the shop switcher; a warning when the application has not said where it is.
void ouvrirLesBoutiques(ProviderContainer& container, QWidget* screen);
// Starts push registration when the application has wired it.
void demarrerLesNotifications(ProviderContainer& container);
// Awaits a sign-in or sign-up `requete` and, once it succeeded, starts push registration. Gives the failure's
// text (`refus` for a refusal without a message of its own), none when it succeeded.
QCoro::Task<std::optional<QString>> ouvrirLaSession(ProviderContainer& container, QCoro::Task<> requete, QString refus);
