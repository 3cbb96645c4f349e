#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

class ApiClient;
class DevicePreferences;
class QJsonObject;

// What the server says of the current versions.
struct AppUpdate
{
    int latestVersionCode = 0;
    QString latestVersionName;
    int minimumVersionCode = 0;
    QString downloadUrl;

    // Throws ArgumentError when a field has the wrong type: the whole answer is then unusable.
    static AppUpdate fromJson(const QJsonObject& json);
};

// Asks the server for the current version, and remembers the versions the user postponed.
class UpdateRepository
{
public:
    static constexpr const char* postponedKey = "update.postponed_version_code";

    UpdateRepository(ApiClient& api, DevicePreferences& preferences);

    // None on any failure; never fails.
    QCoro::Task<std::optional<AppUpdate>> check();
    QCoro::Task<bool> isPostponed(int versionCode);
    QCoro::Task<> postpone(int versionCode);

private:
    ApiClient& m_api;
    DevicePreferences& m_preferences;
};

extern const Provider<UpdateRepository> updateRepositoryProvider;
