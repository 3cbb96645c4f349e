#include "core/session/droits.h"

#include "core/session/session_store.h"

QString roleConnu(const std::optional<QString>& role)
{
    if (role && (*role == UserRole::owner || *role == UserRole::shopManager || *role == UserRole::employee))
        return *role;
    return UserRole::employee;
}

bool estProprietaire(const std::optional<QString>& role)
{
    return roleConnu(role) == UserRole::owner;
}

bool estProprietaireOuGerant(const std::optional<QString>& role)
{
    const QString connu = roleConnu(role);
    return connu == UserRole::owner || connu == UserRole::shopManager;
}

bool peutAjusterLeStock(const std::optional<QString>& role, std::optional<bool> mayAdjustStock)
{
    return estProprietaireOuGerant(role) || mayAdjustStock == true;
}

bool Droits::proprietaire() const
{
    return estProprietaire(role);
}

bool Droits::proprietaireOuGerant() const
{
    return estProprietaireOuGerant(role);
}

bool Droits::peutAjusterLeStock() const
{
    return ::peutAjusterLeStock(role, mayAdjustStock);
}

bool Droits::peutLire(Lecteurs lecteurs) const
{
    switch (lecteurs) {
    case Lecteurs::proprietaire:
        return proprietaire();
    case Lecteurs::proprietaireOuGerant:
        return proprietaireOuGerant();
    }
    return false;
}

std::optional<QString> Droits::cleDeCopie(const QString& key, Lecteurs lecteurs) const
{
    if (!userId || !peutLire(lecteurs))
        return std::nullopt;
    return key + QLatin1Char(':') + *userId;
}

QCoro::Task<Droits> lireLesDroits(SessionStore& session)
{
    Droits droits;
    try {
        auto signedIn = session.isLoggedIn();
        if (!co_await std::move(signedIn))
            co_return droits;
        auto readingRole = session.role();
        const std::optional<QString> role = co_await std::move(readingRole);
        auto readingUser = session.userId();
        const std::optional<QString> userId = co_await std::move(readingUser);
        auto readingRight = session.mayAdjustStock();
        const std::optional<bool> mayAdjustStock = co_await std::move(readingRight);
        droits.role = roleConnu(role);
        if (userId && !userId->isEmpty())
            droits.userId = userId;
        droits.mayAdjustStock = mayAdjustStock;
    } catch (...) {
        droits = Droits {};
    }
    co_return droits;
}
