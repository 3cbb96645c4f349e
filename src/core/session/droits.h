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

// Who a right is given to: who may read a screen, a list or a copy of an answer kept on the device, or do
// what it offers. What each role gets is one table, in droits.cpp; the menu, the cache warmer, the copies
// of answers and the screens all ask it.
enum class Lecteurs {
    tous,
    proprietaire,
    // Who runs the shop (prices, batch dates, expenses, suppliers, figures).
    proprietaireOuGerant,
    // The staff's own pages (their advances, attendance, payslips, leave, commission).
    autreQueProprietaire,
    // Inventory and losses: owners and shop managers always; anyone else only with "mayAdjustStock" exactly true.
    ajusteursDuStock,
};

// Whether `lecteurs` take in a user of `role` with the stock right `mayAdjustStock`, as the table says.
bool isGranted(Lecteurs lecteurs, const std::optional<QString>& role, std::optional<bool> mayAdjustStock = {});

// One of the three known roles; the employee's for anything else.
QString roleConnu(const std::optional<QString>& role);
bool estProprietaire(const std::optional<QString>& role);
bool estProprietaireOuGerant(const std::optional<QString>& role);
bool peutAjusterLeStock(const std::optional<QString>& role, std::optional<bool> mayAdjustStock);
// Whether a user of `role` may act on staff work recorded by a user of `authorRole`, besides their own: a shop
// manager on an employee's. The author's role counts only when it is exactly the employee's.
bool supervisesWorkOf(const std::optional<QString>& role, const std::optional<QString>& authorRole);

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
