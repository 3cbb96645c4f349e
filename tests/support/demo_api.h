#pragma once

#include "fake_api_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// A small stateful API with a demo organisation (an owner and two staff, two shops, categories, business
// sectors, an activity log),
// served by the fake server: for trying the application on one machine and for end-to-end tests.
// Test tooling, not part of the product.
class DemoApi
{
public:
    static constexpr const char* ownerEmail = "demo@zelvora.test";
    static constexpr const char* ownerPassword = "Demo2026!";
    static constexpr const char* resetCode = "123456";
    static constexpr const char* organizationId = "org-demo";

    explicit DemoApi(FakeApiServer& server);

    // Makes every later refresh refused (400), as when the refresh token has expired on the server.
    void refuseRefreshes() { m_refuseRefresh = true; }
    // Makes every access token issued so far unusable (401), as when they expire.
    void expireAccessTokens();
    QJsonArray shops() const { return m_shops; }

    // For the features' demo routes: the server, whether a request carries a token this API issued, and an
    // error answer with its "message".
    FakeApiServer& server() { return m_server; }
    bool authorised(const RecordedRequest& request) const;
    static FakeResponse message(int status, const QString& text);
    // Lets a staff member of the demo organisation sign in with this password.
    void permettreLaConnexion(const QString& userId, const QString& password);
    // The user a request's token was issued to; empty when none.
    QJsonObject userOf(const RecordedRequest& request) const;

private:
    FakeResponse login(const RecordedRequest& request);
    FakeResponse refresh(const RecordedRequest& request);
    FakeResponse shopsRoute(const RecordedRequest& request);
    FakeResponse shopRoute(const RecordedRequest& request);
    QJsonObject sessionFor(const QJsonObject& user);
    QJsonObject newShop(const QString& name, const QString& currency, const QString& timeZone, const QString& sector);
    FakeResponse categoriesRoute(const RecordedRequest& request);
    FakeResponse usersRoute(const RecordedRequest& request);
    FakeResponse userRoute(const RecordedRequest& request);
    FakeResponse activityLogRoute(const RecordedRequest& request) const;
    // Notes an owner's action on a user in the activity log, newest first.
    void log(const QString& action, const QJsonObject& target, const QString& details = {});

    FakeApiServer& m_server;
    QJsonObject m_owner;
    QString m_password;
    QJsonArray m_shops;
    QJsonArray m_sectors;
    QHash<QString, QJsonArray> m_categories; // by shop
    QJsonArray m_users;
    QJsonArray m_activity;
    QStringList m_validTokens;
    QStringList m_validRefreshTokens;
    int m_issued = 0;
    bool m_refuseRefresh = false;
    QHash<QString, QString> m_staffPasswords; // by user id
    QHash<QString, QJsonObject> m_tokenUsers; // access and refresh tokens
};
