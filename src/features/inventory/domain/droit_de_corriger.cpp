/*
 * Decides whether the user may correct stock from the stored right, and reads that right a second
 * time after an identity refresh when the first answer is no.
 */
#include "features/inventory/domain/droit_de_corriger.h"

#include "core/session/droits.h"
#include "core/session/session_store.h"

QCoro::Task<bool> peutCorrigerLeStock(SessionStore& session, RelectureDeLIdentite refresh)
{
    auto first = lireLesDroits(session);
    if ((co_await std::move(first)).peutAjusterLeStock())
        co_return true;
    bool signedIn = false;
    try {
        auto asking = session.isLoggedIn();
        signedIn = co_await std::move(asking);
    } catch (...) {
        // A failed sign-in check counts as signed out, so the refresh is not tried.
        signedIn = false;
    }
    if (!signedIn || !refresh)
        co_return false;
    try {
        auto refreshing = refresh();
        co_await std::move(refreshing);
    } catch (...) {
        // Refused or unanswered: the stored right decides.
    }
    auto second = lireLesDroits(session);
    co_return (co_await std::move(second)).peutAjusterLeStock();
}
