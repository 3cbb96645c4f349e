#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>
#include <functional>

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
