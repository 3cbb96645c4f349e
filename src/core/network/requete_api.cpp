/*
 * Builds API requests and sends them only once the connectivity check has passed.
 */
#include "core/network/requete_api.h"

#include "core/network/offline_guard.h"

ApiRequest requeteApi(const char* method, QString path)
{
    ApiRequest request;
    request.method = QString::fromLatin1(method);
    request.path = std::move(path);
    return request;
}

QCoro::Task<ApiResponse> envoyerEnLigne(
    ConnectivityService& connectivity, ApiClient& api, QString action, ApiRequest request)
{
    auto check = requireConnection(connectivity, std::move(action));
    // When offline this throws, so api.send below is never reached.
    co_await std::move(check);
    auto sending = api.send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResponse> envoyerEnLigne(ConnectivityService& connectivity, ApiClient& api, QString action,
    QString method, QString path, std::optional<QJsonValue> json)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.json = std::move(json);
    // Not a coroutine itself: it hands back the other overload's task, with the arguments moved
    // into it.
    return envoyerEnLigne(connectivity, api, std::move(action), std::move(request));
}

QString extensionDImage(const QString& contentType)
{
    if (contentType == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (contentType == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    return QStringLiteral("jpg");
}

ApiRequest envoiDImage(QString path, const QString& champ, const QByteArray& bytes, const QString& contentType)
{
    MultipartForm form;
    // Field "photo" with "image/png" is named "photo.png". The media type is checked while the
    // form is being filled, so a refused one throws before any request exists.
    form.files.append(
        { champ, champ + QLatin1Char('.') + extensionDImage(contentType), checkedMediaType(contentType), bytes });
    ApiRequest request = requeteApi("POST", std::move(path));
    request.multipart = std::move(form);
    return request;
}
