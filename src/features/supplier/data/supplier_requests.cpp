/*
 * Holds the table names and small builders of identifiers, paths and SQL marks that the supplier
 * queries and requests are put together from.
 */
#include "features/supplier/data/supplier_requests.h"

#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "platform/errors/app_errors.h"

#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace supplier_requests {

const QString suppliersTable = QStringLiteral("suppliers");
const QString ordersTable = QStringLiteral("supplier_orders");
const QString invoicesTable = QStringLiteral("supplier_invoices");

QString nouvelIdentifiant()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString shopPath(const QString& shopId, const QString& tail)
{
    return apiPath(u"shops", shopId) + tail;
}

// A count of 3 gives "?,?,?" and 0 gives an empty string.
QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace supplier_requests
