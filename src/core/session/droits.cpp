/*
 * Decides what a signed-in user may read or do from the role and the stock right. lireLesDroits
 * collects these from the session into a Droits, whose methods end in isGranted, the one place
 * that consults rightsTable. An unknown or missing role is treated as an employee throughout that
 * path.
 */
#include "core/session/droits.h"

#include "core/session/session_store.h"

#include <array>

namespace {

// What a role gets: `withStockRight` only when "mayAdjustStock" is exactly true.
enum class Grant { no, yes, withStockRight };

struct RightsRow
{
    Lecteurs lecteurs;
    Grant owner;
    Grant shopManager;
    Grant employee; // and every role the device does not know
};

// Columns follow RightsRow: owner, shop manager, employee. A new Lecteurs value needs its own row
// here, and the array size raised with it; without a row isGranted refuses everyone.
constexpr std::array<RightsRow, 5> rightsTable { {
    { Lecteurs::tous, Grant::yes, Grant::yes, Grant::yes },
    { Lecteurs::proprietaire, Grant::yes, Grant::no, Grant::no },
    { Lecteurs::proprietaireOuGerant, Grant::yes, Grant::yes, Grant::no },
    { Lecteurs::autreQueProprietaire, Grant::no, Grant::yes, Grant::yes },
    { Lecteurs::ajusteursDuStock, Grant::yes, Grant::yes, Grant::withStockRight },
} };

} // namespace

bool isGranted(Lecteurs lecteurs, const std::optional<QString>& role, std::optional<bool> mayAdjustStock)
{
    const QString connu = roleConnu(role);
    for (const RightsRow& row : rightsTable) {
        if (row.lecteurs != lecteurs)
            continue;
        const Grant grant = connu == UserRole::owner ? row.owner
            : connu == UserRole::shopManager         ? row.shopManager
                                                     : row.employee;
        // An unset mayAdjustStock compares unequal to true, so an employee whose right is unknown
        // is refused.
        return grant == Grant::yes || (grant == Grant::withStockRight && mayAdjustStock == true);
    }
    return false;
}

QString roleConnu(const std::optional<QString>& role)
{
    if (role && (*role == UserRole::owner || *role == UserRole::shopManager || *role == UserRole::employee))
        return *role;
    return UserRole::employee;
}

bool estProprietaire(const std::optional<QString>& role)
{
    return isGranted(Lecteurs::proprietaire, role);
}

bool estProprietaireOuGerant(const std::optional<QString>& role)
{
    return isGranted(Lecteurs::proprietaireOuGerant, role);
}

bool peutAjusterLeStock(const std::optional<QString>& role, std::optional<bool> mayAdjustStock)
{
    return isGranted(Lecteurs::ajusteursDuStock, role, mayAdjustStock);
}

bool supervisesWorkOf(const std::optional<QString>& role, const std::optional<QString>& authorRole)
{
    // The author's role is compared as stored, without roleConnu: a missing or unknown author role
    // gives false, although the same role would count as employee for the reader.
    return roleConnu(role) == UserRole::shopManager && authorRole == UserRole::employee;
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
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    return ::peutAjusterLeStock(role, mayAdjustStock);
}

bool Droits::peutLire(Lecteurs lecteurs) const
{
    return isGranted(lecteurs, role, mayAdjustStock);
}

std::optional<QString> Droits::cleDeCopie(const QString& key, Lecteurs lecteurs) const
{
    // No key is given without a user id or the right to read. Otherwise key "stock" and user "42"
    // give "stock:42", keeping users' copies apart.
    if (!userId || !peutLire(lecteurs))
        return std::nullopt;
    return key + QLatin1Char(':') + *userId;
}

QCoro::Task<Droits> lireLesDroits(SessionStore& session)
{
    // Returned untouched when nobody is signed in.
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
        // An empty id is left unset, so cleDeCopie gives no key instead of one ending in a bare
        // colon.
        if (userId && !userId->isEmpty())
            droits.userId = userId;
        droits.mayAdjustStock = mayAdjustStock;
    } catch (...) {
        // A failed read of any session value gives the same result as being signed out, and the
        // caller sees no exception.
        droits = Droits {};
    }
    co_return droits;
}
