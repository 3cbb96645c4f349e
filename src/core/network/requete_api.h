#pragma once

#include "core/network/api_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class ConnectivityService;

// A request of `method` ("GET", "PUT", …) to `path`.
ApiRequest requeteApi(const char* method, QString path);

// `request` sent when online; offline, the StateError "Hors ligne : impossible d'…" of `action`.
QCoro::Task<ApiResponse> envoyerEnLigne(
    ConnectivityService& connectivity, ApiClient& api, QString action, ApiRequest request);
// The same for a request of `method` to `path`, with `json` as its body when given.
QCoro::Task<ApiResponse> envoyerEnLigne(ConnectivityService& connectivity, ApiClient& api, QString action,
    QString method, QString path, std::optional<QJsonValue> json = std::nullopt);

// The file ending of an image of `contentType`: "png", "webp", else "jpg".
QString extensionDImage(const QString& contentType);

// A POST of one image to `path` as the form field `champ`, named after the field with the image's ending;
// a media type that is not one throws an ArgumentError.
ApiRequest envoiDImage(QString path, const QString& champ, const QByteArray& bytes, const QString& contentType);
