#pragma once

#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "core/network/reponse_serveur.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrlQuery>

// The records of the organisation's other shops that the server's `path` finds for `recherche`: nothing for
// a search shorter than two characters once trimmed, nothing offline; a failure of the server throws.
template <typename T>
QCoro::Task<QList<T>> trouveesDansLesAutresBoutiques(
    ApiClient& api, ConnectivityService& connectivity, QString path, QString recherche)
{
    const QString terme = recherche.trimmed();
    if (terme.size() < 2)
        co_return QList<T> {};
    auto asking = connectivity.hasConnection();
    if (!co_await std::move(asking))
        co_return QList<T> {};
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("q"), terme);
    auto reading = api.get(path, parameters);
    const ApiResponse response = co_await std::move(reading);
    co_return listeDe<T>(response.data, &T::fromJson);
}
