#pragma once

#include "demo/demo_store.h"
#include "fake_api_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

// A small stateful API with a demo organisation (an owner and two staff, two shops, their catalogues, sales,
// tills, customers and the rest), served by the fake server: for trying the application on one machine and
// for end-to-end tests. Every figure it answers is computed from what it holds, a past dated relative to
// today plus what was recorded since. Test tooling, not part of the product.
class DemoApi
{
public:
    static constexpr const char* ownerEmail = "awa.mbarga@zelvora.test";
    static constexpr const char* ownerPassword = "Demo2026!";
    static constexpr const char* resetCode = "123456";
    static constexpr const char* organizationId = "org-demo";

    // With a state file, the demo takes up the state it wrote there the same day (its records and signed-in
    // users) and writes it back after every change, so that a restart continues the same day.
    explicit DemoApi(FakeApiServer& server, const QString& stateFile = {});
    ~DemoApi();

    // Makes every later refresh refused (400), as when the refresh token has expired on the server.
    void refuseRefreshes() { m_refuseRefresh = true; }
    // Makes every access token issued so far unusable (401), as when they expire.
    void expireAccessTokens();
    // Every shop of the organisation.
    QJsonArray shops();
    // Whether the state came from the state file.
    bool resumed() const { return m_resumed; }

    // For the features' demo routes: the server, the state, whether a request carries a token this API issued,
    // and an error answer with its "message".
    FakeApiServer& server() { return m_server; }
    DemoStore& store() { return m_store; }
    bool authorised(const RecordedRequest& request) const;
    static FakeResponse message(int status, const QString& text);
    // Lets a staff member of the demo organisation sign in with this password.
    void permettreLaConnexion(const QString& userId, const QString& password);
    // The user a request's token was issued to, as the organisation holds them now; empty when none.
    QJsonObject userOf(const RecordedRequest& request) const;
    // The owner, and anyone's name as every screen writes it ("Awa Mbarga").
    QJsonObject owner() const;
    QString ownerName() const;
    QString nameOf(const QString& userId) const;
    // The owner opens every shop; staff open the shops they are assigned to.
    bool mayOpen(const QJsonObject& user, const QString& shopId) const;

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
    FakeResponse activityLogRoute(const RecordedRequest& request);
    // Notes an owner's action on a user in the activity log, newest first.
    void log(const QString& action, const QJsonObject& target, const QString& details = {});
    void replaceUser(const QJsonObject& user);
    QJsonObject userById(const QString& id) const;
    void restore();
    void saveSoon();
    void save();

    FakeApiServer& m_server;
    DemoStore m_store;
    QString m_stateFile;
    bool m_resumed = false;
    bool m_refuseRefresh = false;
    bool m_savePending = false;
    std::unique_ptr<QObject> m_saver; // context of the deferred writes of the state file
};
