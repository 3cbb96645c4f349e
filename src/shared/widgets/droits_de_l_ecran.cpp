/*
 * Reads the rights from the session store and hands them to a callback, tying the wait to the
 * screen.
 */
#include "shared/widgets/droits_de_l_ecran.h"

#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "shared/widgets/screen_guard.h"

#include <QWidget>

QCoro::Task<> lireLesDroitsDeLEcran(
    QWidget* screen, ProviderContainer& container, std::function<void(const Droits&)> apply)
{
    const ScreenGuard guard(screen);
    // `container` is used before the wait only, never after it.
    auto reading = lireLesDroits(container.read(sessionStoreProvider));
    const Droits droits = co_await guard(reading);
    apply(droits);
}
