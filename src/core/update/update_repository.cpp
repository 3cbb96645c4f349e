#include "core/update/update_repository.h"

#include "app_config.h"
#include "core/errors/app_errors.h"
#include "core/local_db/device_preferences.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

#include <QDebug>
#include <QJsonObject>
#include <cmath>

namespace {

int versionCodeOf(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(key));
    return int(std::trunc(value.toDouble()));
}

QString updateTextOf(const QJsonObject& json, const QString& key, const QString& fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(key));
    return value.toString();
}

} // namespace

AppUpdate AppUpdate::fromJson(const QJsonObject& json)
{
    AppUpdate update;
    update.latestVersionCode = versionCodeOf(json, QStringLiteral("latestVersionCode"));
    update.latestVersionName = updateTextOf(json, QStringLiteral("latestVersionName"), QString());
    update.minimumVersionCode = versionCodeOf(json, QStringLiteral("minimumVersionCode"));
    update.downloadUrl
        = updateTextOf(json, QStringLiteral("downloadUrl"), QString::fromLatin1(AppConfig::downloadPageUrl));
    return update;
}

UpdateRepository::UpdateRepository(ApiClient& api, DevicePreferences& preferences)
    : m_api(api), m_preferences(preferences)
{
}

QCoro::Task<std::optional<AppUpdate>> UpdateRepository::check()
{
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/api/app-version"));
        if (!response.data.isObject())
            co_return std::nullopt;
        co_return AppUpdate::fromJson(response.data.toObject());
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Vérification de version impossible : ") + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> UpdateRepository::isPostponed(int versionCode)
{
    try {
        const int postponed = co_await m_preferences.readInt(QString::fromLatin1(postponedKey), 0);
        co_return postponed >= versionCode;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> UpdateRepository::postpone(int versionCode)
{
    try {
        co_await m_preferences.writeInt(QString::fromLatin1(postponedKey), versionCode);
    } catch (...) {
        // Not remembered: the banner comes back at the next start.
    }
}

const Provider<UpdateRepository> updateRepositoryProvider("updateRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<UpdateRepository>(c.read(apiClientProvider), c.read(devicePreferencesProvider));
});
