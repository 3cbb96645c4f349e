#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class SessionStore;

// The organisation's roles, compared exactly (case-sensitive).
namespace UserRole {
inline const QString owner = QStringLiteral("OWNER");
inline const QString shopManager = QStringLiteral("SHOP_MANAGER");
inline const QString employee = QStringLiteral("EMPLOYEE");
} // namespace UserRole

// Every question of rights the device asks is answered here, and fails closed: a role that is absent, empty
// or unknown is an employee's, and a right the server did not grant in so many words is not granted. The
// server keeps the last word on every request; these decide what the device offers, keeps and serves.

// One of the three known roles; the employee's for anything else.
QString roleConnu(const std::optional<QString>& role);
bool estProprietaire(const std::optional<QString>& role);
// The owner or a shop manager: who runs the shop (prices, batch dates, expenses, suppliers, figures).
bool estProprietaireOuGerant(const std::optional<QString>& role);
// Owners and shop managers always; anyone else only with "mayAdjustStock" exactly true.
bool peutAjusterLeStock(const std::optional<QString>& role, std::optional<bool> mayAdjustStock);

// Who may read a copy of an answer kept on the device.
enum class Lecteurs { proprietaire, proprietaireOuGerant };

// The signed-in user's rights, read once for a screen or a run.
struct Droits
{
    QString role = UserRole::employee; // always one of the three known roles
    std::optional<QString> userId; // none when nobody, or nobody known, is signed in
    std::optional<bool> mayAdjustStock;

    bool proprietaire() const;
    bool proprietaireOuGerant() const;
    bool peutAjusterLeStock() const;
    bool peutLire(Lecteurs lecteurs) const;
    // The key of this user's own copy of an answer that only `lecteurs` may read: `key`, ":" and the user's
    // identifier. None when the user may not read it or is unknown: such a copy is neither kept nor served.
    std::optional<QString> cleDeCopie(const QString& key, Lecteurs lecteurs) const;
};

// Never fails: no session, or one that cannot be read, gives an employee's rights and no user.
QCoro::Task<Droits> lireLesDroits(SessionStore& session);
