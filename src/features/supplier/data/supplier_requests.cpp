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

QString cleRequise(const QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.value(key);
    if (!value.isString() || value.toString().isEmpty())
        throw ArgumentError(QStringLiteral("Opération sans « %1 ».").arg(key));
    return value.toString();
}

QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace supplier_requests
