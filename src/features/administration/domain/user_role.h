#pragma once

#include <QString>
#include <QStringList>

// The organisation's roles, compared exactly (case-sensitive).
namespace UserRole {
inline const QString owner = QStringLiteral("OWNER");
inline const QString shopManager = QStringLiteral("SHOP_MANAGER");
inline const QString employee = QStringLiteral("EMPLOYEE");
} // namespace UserRole

// The known role codes, in rank order: what the role choices offer.
const QStringList& roleCodes();

// The position of the role among the known ones; 3 for any other code.
int roleRank(const QString& role);

// The French label of the role; an unknown code is shown as itself.
QString roleLabel(const QString& role);
