#pragma once

#include "core/network/reponse_serveur.h"
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// What the supplier repository's files share: table names, paths and payload reading.
namespace supplier_requests {

extern const QString suppliersTable;
extern const QString ordersTable;
extern const QString invoicesTable;

QString nouvelIdentifiant();
// "/api/shops/{shopId}" followed by `tail`.
QString shopPath(const QString& shopId, const QString& tail);
using ::objetDe;
// "?,?,…" for `count` values.
QString placeholders(qsizetype count);

} // namespace supplier_requests
