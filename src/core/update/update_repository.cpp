/*
 * Fetches the server's version record, decodes it through a declared list of fields, and keeps one
 * postponed version code in the device preferences. Checking and postponement are independent:
 * check() returns an update even if its version was postponed, and isPostponed() must be asked
 * separately. A preference that cannot be read counts as not postponed.
 */
#include "core/update/update_repository.h"

#include "app_config.h"
#include "core/local_db/device_preferences.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/validation/champs_json.h"

#include <QDebug>
#include <QJsonObject>

AppUpdate AppUpdate::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = AppUpdate;
    // A version code is any number, cut to a whole one.
    static const QList<Champ<R>> champs { luPar("latestVersionCode", &R::latestVersionCode, partieEntiereOu<0>),
        champ("latestVersionName", &R::latestVersionName),
        luPar("minimumVersionCode", &R::minimumVersionCode, partieEntiereOu<0>),
        ou("downloadUrl", &R::downloadUrl, QString::fromLatin1(AppConfig::downloadPageUrl)) };
    return lire(json, champs);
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
        // Postponing a version covers the older ones too: with 12 stored, 11 and 12 are postponed
        // and 13 is not. The default 0 postpones no positive code.
        co_return postponed >= versionCode;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> UpdateRepository::postpone(int versionCode)
{
    try {
        // A single key holds the code, so each postponement replaces the one before.
        co_await m_preferences.writeInt(QString::fromLatin1(postponedKey), versionCode);
    } catch (...) {
        // Not remembered: the banner comes back at the next start.
    }
}

const Provider<UpdateRepository> updateRepositoryProvider("updateRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<UpdateRepository>(c.read(apiClientProvider), c.read(devicePreferencesProvider));
});
