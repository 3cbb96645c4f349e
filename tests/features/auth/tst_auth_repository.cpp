/*
 * Exercises the authentication repository against a scripted fake server, a temporary database and
 * a session store that is read back afterwards. A test registers the server's answers first,
 * awaits a repository call, then compares the recorded requests, the stored session and sometimes
 * the number of secure writes. Sign-out with local data runs on a prepared device that has its own
 * push service, while the other tests read the repository from the container. The session links
 * them: a refused or malformed answer must leave it as it was, and sign-out must end it even when
 * the purge of local data fails.
 */
#include "core/local_db/local_database.h"
#include "core/network/api_client.h"
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "core/push/push_notification_service.h"
#include "core/session/session_store.h"
#include "fake_push_messaging.h"
#include "features/auth/data/auth_providers.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace tst_auth_repository {

namespace {

// Body of a successful sign-in. Its values differ from those a plain signIn() stores ("access-2"
// against "access"), so a check can tell a new session from the old one. The two parameters let a
// test mark which call the session came from. The e-mail is an explicit null, to show what the
// session keeps for a contact the server does not have.
QJsonObject signInAnswer(const QString& access = "access-2", const QString& organizationId = "org-9")
{
    return QJsonObject { { "accessToken", access }, { "refreshToken", "refresh-2" },
        { "organizationId", organizationId }, { "userId", "user-9" }, { "role", "OWNER" },
        { "email", QJsonValue::Null }, { "phone", "+237699123456" }, { "firstName", "Awa" }, { "lastName", "Diallo" } };
}

// A complete registration by phone. The e-mail and the business sector stay unset, so a test that
// compares the whole body also proves that unset fields are left out of it.
RegistrationForm phoneSignUp()
{
    RegistrationForm form;
    form.organizationName = "Awa SARL";
    form.shopName = "Boutique Akwa";
    form.currency = "XAF";
    form.timeZone = "Africa/Douala";
    // Written as a person might type it. The tests expect "+237699123456" in the requests: the
    // leading 00 becomes a plus sign and the spaces go.
    form.phone = "00 237 699 12 34 56";
    form.firstName = "Awa";
    form.lastName = "Diallo";
    form.password = "secret 1";
    return form;
}

// Turns each request into text such as "POST /api/auth/login", so that one comparison checks the
// method, the path, the order of the calls and that no further call was made.
QStringList paths(const QList<RecordedRequest>& requests)
{
    return valeursDe(
        requests, [](const RecordedRequest& request) -> QString { return request.method + " " + request.path; });
}

// The table name is joined to the SQL because a table name cannot be a bound parameter; callers
// pass literal names only. COUNT gives one row even for an empty table, so the result is then 0.
int count(LocalDatabase& db, const QString& table)
{
    return await(db.rawQuery("SELECT COUNT(*) AS n FROM " + table)).value(0).value("n").toInt();
}

// Sorted here by SQL, while the test sorts its expected list, so the order in which keys were
// inserted or deleted does not matter to the comparison.
QStringList snapshotKeys(LocalDatabase& db)
{
    QStringList keys;
    for (const SqlRow& row : await(db.rawQuery("SELECT cache_key FROM entity_snapshot_cache ORDER BY cache_key")))
        keys << row.value("cache_key").toString();
    return keys;
}

// What the staff screens keep of one user, then what only owners and managers read; none of it outlives the
// session.
const QStringList staffKeys { "attendance:s1:2026-03:user-1", "commissions:s1:2026-03:mine", "leaves:s1:mine",
    "payroll:s1:2026-03", "payslip:p1", "payslips-mine:s1", "salary-advances:s1:2026-03:all",
    "salary-advances:s1:2026-03:mine:user-1" };
// Kept apart from the staff keys because the purge reaches them later: when the deletion of a
// staff key is refused, the whole of this list is expected to be still there.
const QStringList ownerKeys { "cache-warm:s1", "cash-forecast:s1:user-1", "dashboard:s1:user-1",
    "dashboard_consolidated:org-1:user-1", "evening_summary:s1:2026-03-01:user-1", "evening_summary_latest:s1:user-1",
    "monthly_statement:s1:2026-02:user-1", "monthly_statements:s1:user-1", "sales_trend:s1:MONTH:user-1" };

// A device ready to sign out: the constructor fills the local tables and opens a session, and it
// is the test that calls logout. The order of the members matters, as C++ builds them in the order
// they are declared: the push service needs the container and the messaging, and the repository
// needs the push service, so moving either one up would hand it members that are not built yet.
struct SignedOutDevice
{
    SignedOutDevice()
    {
        // Hides the member of the same name, which is the temporary database, so that the
        // statements below run on the opened local database.
        LocalDatabase& db = local;
        // Two shops of two different organizations: sign-out is expected to empty the table, not
        // only to remove the shops of the organization that was signed in.
        await(db.execute(
            "INSERT INTO shops (id, organization_id, name, currency, time_zone) VALUES "
            "('s1', 'org-1', 'Akwa', 'XAF', 'Africa/Douala'), ('s2', 'org-2', 'B', 'XAF', 'Africa/Douala')"));
        // One row in each photo table is enough to see which steps of the purge ran: a count of 1
        // means the step was not reached or was refused.
        await(db.execute(
            "INSERT INTO product_photos (product_id, shop_id, bytes, synced_at) VALUES ('p1', 's1', x'00', 't')"));
        await(db.execute(
            "INSERT INTO customer_photos (customer_id, shop_id, bytes, synced_at) VALUES ('c1', 's1', x'00', 't')"));
        // A sale not sent yet exists only on this device, so it must survive sign-out; the test
        // checks that it is still there whether or not the purge succeeds.
        await(
            db.execute("INSERT INTO pending_operations (id, shop_id, operation_type, payload_json, created_at) VALUES "
                       "('op1', 's1', 'SALE_CREATED', '{}', 't')"));
        // The first five keys test the edges of the purge. "invoice_settings:s1" must go while
        // "invoice_settings_s1" stays, and "cash-forecast:s1:user-1" must go while
        // "cash-forecast-balance:s1:user-1" stays, so a prefix that is too broad would show up as
        // a missing key.
        for (const QString& key : QStringList { "cash-forecast-balance:s1:user-1", "invoice_image:s1:signature",
                                      "invoice_settings:s1", "invoice_settings_s1", "shop_categories:s1" }
                + staffKeys + ownerKeys)
            await(db.execute(
                "INSERT INTO entity_snapshot_cache (cache_key, payload_json, synced_at) VALUES (?, '{}', 't')",
                { key }));
        // Opens the session whose token, "access", must still be carried by the device removal
        // request during sign-out.
        t.signIn();
        t.server.on("POST", "/api/me/device-token/remove", FakeResponse::empty());
        messaging.initialized = true; // registered at sign-in
    }

    SessionStore& session() { return t.container.read(sessionStoreProvider); }

    TemporaryDatabase db;
    LocalDatabase& local = db.open();
    TestContainer t;
    FakePushMessaging messaging;
    PushNotificationService push { t.container.read(apiClientProvider), messaging, t.clock, {}, {} };
    // Built by hand instead of being read from its provider, so that it gets the push service
    // declared just above. It has to stay after the members it uses.
    AuthRepository auth { t.container.read(apiClientProvider), session(), nullptr, nullptr, &push,
        DatabaseHelper::instance(), t.clock };
};

} // namespace

class TestAuthRepository : public QObject
{
    Q_OBJECT
private slots:
    // A sign-in from the request to the stored session. The password has a space at both ends and
    // must reach the server unchanged, since those spaces are part of it.
    void loginStoresTheSession()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.server.on("POST", "/api/auth/login", FakeResponse::json(signInAnswer()));
        await(t.container.read(authRepositoryProvider).login("awa@example.com", " mot de passe "));
        QCOMPARE(t.server.requests()[0].json().toObject(),
            (QJsonObject { { "identifier", "awa@example.com" }, { "password", " mot de passe " } }));
        SessionStore& session = t.container.read(sessionStoreProvider);
        QCOMPARE(await(session.accessToken()), "access-2");
        QCOMPARE(await(session.organizationId()), "org-9");
        QCOMPARE(await(session.phone()), "+237699123456");
        // The JSON null must come back as no value at all, not as an empty text.
        QCOMPARE(await(session.email()), std::nullopt);
    }

    // A 401 on the sign-in route means wrong credentials, not an expired token. The device already
    // has a session here, so a repository that tried to refresh it would add a second request to
    // the list, and one that cleared it would lose the token "access".
    void refusedLoginPassesThroughWithoutRefresh()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        t.server.on("POST", "/api/auth/login",
            FakeResponse::json(QJsonObject { { "message", "Identifiants invalides" } }, 401));
        try {
            await(t.container.read(authRepositoryProvider).login("awa@example.com", "x"));
            // QFAIL leaves the function, so the checks after the try block are reached only once
            // an HttpError has been caught.
            QFAIL("accepted");
        } catch (const HttpError& e) {
            QCOMPARE(e.status(), 401);
        }
        QCOMPARE(paths(t.server.requests()), QStringList { "POST /api/auth/login" });
        QCOMPARE(await(t.container.read(sessionStoreProvider).accessToken()), "access");
    }

    // Each row spoils one required key of an otherwise good answer, by leaving it out, setting it
    // to null or giving it the wrong type. Undefined is the marker for a key that must be absent,
    // which differs from a key present with a null value.
    void malformedSignInAnswerStoresNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no access token") << "accessToken" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null refresh token") << "refreshToken" << QJsonValue(QJsonValue::Null);
        QTest::newRow("no organisation") << "organizationId" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("numeric user") << "userId" << QJsonValue(42);
        QTest::newRow("role as list") << "role" << QJsonValue(QJsonArray { "OWNER" });
    }
    void malformedSignInAnswerStoresNothing()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject answer = signInAnswer();
        if (value.isUndefined())
            answer.remove(key);
        else
            answer.insert(key, value);
        TemporaryDatabase db;
        TestContainer t;
        t.server.on("POST", "/api/auth/login", FakeResponse::json(answer));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, await(t.container.read(authRepositoryProvider).login("awa", "x")));
        QVERIFY(!await(t.container.read(sessionStoreProvider).isLoggedIn()));
        // Being signed out at the end would not be enough, as a token could have been written and
        // then removed. Zero writes shows that the whole answer is checked before the first value
        // is stored: a role of the wrong type stops the access token too.
        QCOMPARE(t.secureStore->writes, 0);
    }

    // Compares the whole body for a phone registration, so an "email" or "businessSector" key sent
    // as null would fail. The second part swaps the contact and checks that the phone key
    // disappears in turn.
    void registerSendsOnlyTheGivenContact()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.server.on("POST", "/api/auth/register", FakeResponse::json(signInAnswer()));
        AuthRepository& auth = t.container.read(authRepositoryProvider);
        await(auth.registerAccount(phoneSignUp()));
        QCOMPARE(t.server.requests()[0].json().toObject(),
            (QJsonObject { { "organizationName", "Awa SARL" }, { "shopName", "Boutique Akwa" }, { "currency", "XAF" },
                { "timeZone", "Africa/Douala" }, { "phone", "+237699123456" }, { "firstName", "Awa" },
                { "lastName", "Diallo" }, { "password", "secret 1" } }));
        QCOMPARE(await(t.container.read(sessionStoreProvider).organizationId()), "org-9");

        // Sent through the same repository, which is why its request is read at index 1 below.
        RegistrationForm byEmail = phoneSignUp();
        byEmail.phone.reset();
        byEmail.email = "awa@example.com";
        byEmail.businessSector = "ALIMENTATION";
        await(auth.registerAccount(byEmail));
        const QJsonObject body = t.server.requests()[1].json().toObject();
        QCOMPARE(body.value("email").toString(), "awa@example.com");
        QCOMPARE(body.value("businessSector").toString(), "ALIMENTATION");
        QVERIFY(!body.contains("phone"));
    }

    // The two statuses that make registration go on with separate calls when the single route is
    // not available. The rows also change the contact, because it is used twice later, in the
    // owner's body and as the login identifier.
    void registerFallsBackToTwoCalls_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("byEmail");
        QTest::newRow("404, phone") << 404 << false;
        QTest::newRow("405, e-mail") << 405 << true;
    }
    // Follows the longer path: the refused registration, then the organization, then its owner,
    // then a sign-in. The identifier "org-new" from the second answer must appear in the third
    // request, and the contact and password of the form are used again in the fourth.
    void registerFallsBackToTwoCalls()
    {
        QFETCH(int, status);
        QFETCH(bool, byEmail);
        TemporaryDatabase db;
        TestContainer t;
        t.server.on("POST", "/api/auth/register", FakeResponse::json(QJsonObject {}, status));
        t.server.on("POST", "/api/organizations",
            FakeResponse::json(QJsonObject { { "organization", QJsonObject { { "id", "org-new" } } } }, 201));
        t.server.on("POST", "/api/auth/register-owner", FakeResponse::json(QJsonObject { { "id", "user-new" } }, 201));
        // The owner's answer holds only an id, so the session has to come from this sign-in. The
        // token "from-login" makes that visible in the last check.
        t.server.on("POST", "/api/auth/login", FakeResponse::json(signInAnswer("from-login", "org-new")));
        RegistrationForm form = phoneSignUp();
        if (byEmail) {
            form.phone.reset();
            form.email = "awa@example.com";
        }
        await(t.container.read(authRepositoryProvider).registerAccount(form));

        const QList<RecordedRequest> requests = t.server.requests();
        QCOMPARE(paths(requests),
            (QStringList { "POST /api/auth/register", "POST /api/organizations", "POST /api/auth/register-owner",
                "POST /api/auth/login" }));
        // The form is split in two: the names of the organization and shop, the currency and the
        // time zone go here, while the person's names, contact and password wait for the owner's
        // request.
        QCOMPARE(requests[1].json().toObject(),
            (QJsonObject { { "organizationName", "Awa SARL" }, { "shopName", "Boutique Akwa" }, { "currency", "XAF" },
                { "timeZone", "Africa/Douala" } }));
        QJsonObject owner { { "organizationId", "org-new" }, { "firstName", "Awa" }, { "lastName", "Diallo" },
            { "password", "secret 1" } };
        const QString identifier = byEmail ? "awa@example.com" : "+237699123456";
        // Only the key of the given contact is added, so the exact comparison also proves that the
        // other one is not sent.
        owner.insert(byEmail ? "email" : "phone", identifier);
        QCOMPARE(requests[2].json().toObject(), owner);
        QCOMPARE(
            requests[3].json().toObject(), (QJsonObject { { "identifier", identifier }, { "password", "secret 1" } }));
        QCOMPARE(await(t.container.read(sessionStoreProvider).accessToken()), "from-login");
    }

    // Failures that must not lead to the separate calls. After a 409 or a 400 the route exists and
    // has refused the data. With no answer, the server may have done the work already, and going
    // on could register the same person twice. Status 0 stands for that last case.
    void otherRegisterFailuresStopThere_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("409") << FakeResponse::json(QJsonObject { { "message", "E-mail déjà utilisé" } }, 409) << 409;
        QTest::newRow("400") << FakeResponse::json(QJsonObject {}, 400) << 400;
        QTest::newRow("no answer") << FakeResponse::dropped() << 0;
    }
    void otherRegisterFailuresStopThere()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, status);
        TemporaryDatabase db;
        TestContainer t;
        t.server.on("POST", "/api/auth/register", answer);
        try {
            await(t.container.read(authRepositoryProvider).registerAccount(phoneSignUp()));
            QFAIL("accepted");
        } catch (const HttpError& e) {
            QCOMPARE(e.status(), status);
            // Tells a refusal from a lost connection: for the dropped row the status is 0 and
            // there is no response, for the others both are present.
            QCOMPARE(e.hasResponse(), status != 0);
        }
        QCOMPARE(t.server.count("POST", "/api/organizations"), 0);
        QCOMPARE(t.server.count("POST", "/api/auth/login"), 0);
    }

    // Stops the separate calls half way, at the owner. The error reaches the caller, no sign-in is
    // tried and no session is stored. The test also fixes that the organization created just
    // before is not deleted by the client.
    void failedOwnerCreationStoresNoSession()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.server.on("POST", "/api/auth/register", FakeResponse::json(QJsonObject {}, 404));
        t.server.on("POST", "/api/organizations",
            FakeResponse::json(QJsonObject { { "organization", QJsonObject { { "id", "org-new" } } } }));
        t.server.on("POST", "/api/auth/register-owner", FakeResponse::json(QJsonObject {}, 422));
        QVERIFY_THROWS_EXCEPTION(
            HttpError, await(t.container.read(authRepositoryProvider).registerAccount(phoneSignUp())));
        QCOMPARE(t.server.count("POST", "/api/auth/login"), 0);
        QCOMPARE(t.server.count("DELETE", "/api/organizations/org-new"), 0);
        QVERIFY(!await(t.container.read(sessionStoreProvider).isLoggedIn()));
    }

    void refreshIdentity_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("mayAdjustStock");
        // The same identity as the one signIn("EMPLOYEE") stores, so the first row reports no
        // change. Its null role means "keep the role known here", and its null right changes
        // nothing on a device that never held that right.
        const QJsonObject same { { "email", "awa@example.com" }, { "phone", "690000000" }, { "firstName", "Awa" },
            { "lastName", "Diallo" }, { "role", QJsonValue::Null }, { "mayAdjustStock", QJsonValue::Null } };
        QTest::newRow("same, null role") << FakeResponse::json(same) << false << "awa@example.com"
                                         << "EMPLOYEE" << false;
        QJsonObject right = same;
        right.insert("mayAdjustStock", true);
        QTest::newRow("right granted") << FakeResponse::json(right) << true << "awa@example.com"
                                       << "EMPLOYEE" << true;
        QJsonObject noEmail = same;
        noEmail.insert("email", QJsonValue::Null);
        // The column holds a plain text, so the empty text stands for no e-mail; the test converts
        // the stored value in the same way before comparing.
        QTest::newRow("e-mail removed") << FakeResponse::json(noEmail) << true << ""
                                        << "EMPLOYEE" << false;
        QJsonObject promoted = same;
        promoted.insert("role", "SHOP_MANAGER");
        QTest::newRow("new role") << FakeResponse::json(promoted) << true << "awa@example.com"
                                  << "SHOP_MANAGER" << false;
        // Starts from the answer that grants the right, not from the unchanged one. Were the
        // fields applied one by one, the right would become true in spite of the bad e-mail;
        // expecting false proves that the answer is taken whole or not at all.
        QJsonObject wrongShape = right;
        wrongShape.insert("email", 12);
        QTest::newRow("wrong shape") << FakeResponse::json(wrongShape) << false << "awa@example.com"
                                     << "EMPLOYEE" << false;
        // A valid JSON object with none of the identity keys must not be read as an identity whose
        // fields were all removed.
        QTest::newRow("no identity keys")
            << FakeResponse::json(QJsonObject { { "message", "Maintenance" } }) << false << "awa@example.com"
            << "EMPLOYEE" << false;
        // A server error, like a lost connection below, gives false instead of an exception, and
        // the stored identity stays in use.
        QTest::newRow("server error") << FakeResponse::json(QJsonObject {}, 500) << false << "awa@example.com"
                                      << "EMPLOYEE" << false;
        QTest::newRow("no network") << FakeResponse::dropped() << false << "awa@example.com"
                                    << "EMPLOYEE" << false;
    }
    void refreshIdentity()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, changed);
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(bool, mayAdjustStock);
        TemporaryDatabase db;
        TestContainer t;
        t.signIn("EMPLOYEE");
        const int writesBefore = t.secureStore->writes;
        t.server.on("GET", "/api/me", answer);
        QCOMPARE(await(t.container.read(authRepositoryProvider).refreshIdentity()), changed);
        // A change is stored in a single write, and an unchanged or unusable answer causes none.
        // Counting from writesBefore leaves out the writes made by signIn itself.
        QCOMPARE(t.secureStore->writes, writesBefore + (changed ? 1 : 0));
        SessionStore& session = t.container.read(sessionStoreProvider);
        QCOMPARE(await(session.email()).value_or(""), email);
        QCOMPARE(await(session.role()), role);
        QCOMPARE(await(session.mayAdjustStock()).value_or(false), mayAdjustStock);
        QCOMPARE(await(session.accessToken()), "access");
    }

    // The staff screen reads a null right as not granted; so does the device, once it held the right.
    void aNullRightEndsTheRightTheDeviceHolds()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn("EMPLOYEE");
        SessionStore& session = t.container.read(sessionStoreProvider);
        // Grants the right on the device first. Without this step a null in the answer would count
        // as unchanged, as in the first row of refreshIdentity.
        await(session.updateIdentity("awa@example.com", "Awa", "Diallo", true, "690000000", std::nullopt));
        t.server.on("GET", "/api/me",
            FakeResponse::json(QJsonObject { { "email", "awa@example.com" }, { "phone", "690000000" },
                { "firstName", "Awa" }, { "lastName", "Diallo" }, { "mayAdjustStock", QJsonValue::Null } }));
        AuthRepository& auth = t.container.read(authRepositoryProvider);
        QVERIFY(await(auth.refreshIdentity()));
        // The right is stored as an explicit false, not as an absent value. The same answer read
        // again then matches what is stored, so the second refresh reports no change.
        QCOMPARE(await(session.mayAdjustStock()), std::optional<bool>(false));
        QVERIFY(!await(auth.refreshIdentity()));
    }

    // Each failing row adds a trigger that refuses one deletion, which reveals the order of the
    // purge: shops, product photos, customer photos, invoice keys, staff keys, then owner keys.
    // What comes before the refused step is gone and what comes after is untouched.
    void logoutPurgesInOrderAndStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<QString>("failingTrigger");
        QTest::addColumn<QList<int>>("remaining"); // shops, product photos, customer photos
        QTest::addColumn<QStringList>("snapshots");
        // The owner's typed money at hand is not a copy of the server's: it outlives the session.
        QStringList all { "cash-forecast-balance:s1:user-1", "invoice_image:s1:signature", "invoice_settings:s1",
            "invoice_settings_s1", "shop_categories:s1" };
        all += staffKeys + ownerKeys;
        all.sort();
        QTest::newRow("no failure") << "" << QList<int> { 0, 0, 0 }
                                    << QStringList { "cash-forecast-balance:s1:user-1", "invoice_settings_s1",
                                           "shop_categories:s1" };
        // Both shops remain although the trigger fires on the first row deleted, because
        // RAISE(ABORT) undoes what its statement had already changed.
        QTest::newRow("shops") << "BEFORE DELETE ON shops" << QList<int> { 2, 1, 1 } << all;
        QTest::newRow("product photos") << "BEFORE DELETE ON product_photos" << QList<int> { 0, 1, 1 } << all;
        QTest::newRow("customer photos") << "BEFORE DELETE ON customer_photos" << QList<int> { 0, 0, 1 } << all;
        // The invoice image is missing from the expected keys while the settings are present: the
        // image is deleted first, and the refusal then stops everything that follows.
        QTest::newRow("invoice settings")
            << "BEFORE DELETE ON entity_snapshot_cache WHEN old.cache_key LIKE 'invoice_settings:%'"
            << QList<int> { 0, 0, 0 }
            << (QStringList { "cash-forecast-balance:s1:user-1", "invoice_settings:s1", "invoice_settings_s1",
                    "shop_categories:s1" }
                   + staffKeys + ownerKeys);
        // Attendance, commissions and salary advances are already gone when the leaves are
        // refused, while payroll and payslips come later and stay. The staff keys are therefore
        // not deleted in alphabetical order.
        QTest::newRow("staff snapshots") << "BEFORE DELETE ON entity_snapshot_cache WHEN old.cache_key LIKE 'leaves%'"
                                         << QList<int> { 0, 0, 0 }
                                         << (QStringList { "cash-forecast-balance:s1:user-1", "invoice_settings_s1",
                                                 "leaves:s1:mine", "payroll:s1:2026-03", "payslip:p1",
                                                 "payslips-mine:s1", "shop_categories:s1" }
                                                + ownerKeys);
    }
    void logoutPurgesInOrderAndStopsAtTheFirstFailure()
    {
        QFETCH(QString, failingTrigger);
        QFETCH(QList<int>, remaining);
        QFETCH(QStringList, snapshots);
        SignedOutDevice d;
        if (!failingTrigger.isEmpty()) {
            await(d.local.execute(
                "CREATE TRIGGER refuse " + failingTrigger + " BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
            // Also a check, not just a way to keep the output quiet: Qt Test fails the function if
            // the announced message never comes. It has to be declared before logout, which logs
            // it.
            QTest::ignoreMessage(
                QtDebugMsg, QRegularExpression("^Purge locale incomplète à la déconnexion : .*disque plein"));
        }
        // A refused purge does not make this throw; the failure is only logged, and the checks
        // below apply to every row.
        await(d.auth.logout());
        QCOMPARE((QList<int> {
                     count(d.local, "shops"), count(d.local, "product_photos"), count(d.local, "customer_photos") }),
            remaining);
        snapshots.sort();
        QCOMPARE(snapshotKeys(d.local), snapshots);
        QCOMPARE(count(d.local, "pending_operations"), 1);
        QVERIFY(!await(d.session().isLoggedIn()));
        const auto removal = d.t.server.requestsTo("POST", "/api/me/device-token/remove");
        QCOMPARE(removal.size(), 1);
        QCOMPARE(
            removal[0].header("Authorization"), QByteArray("Bearer access")); // sent before the session was cleared
        QVERIFY(d.messaging.tokenDeleted);
    }

    // The answer to the device removal is held back for 10 seconds, longer than sign-out is
    // willing to wait. The test starts logout without awaiting it, looks at the state in between,
    // then moves the test clock forward by the 3000 ms limit.
    void logoutWaitsForPushAtMostThreeSeconds()
    {
        SignedOutDevice d;
        d.t.server.on("POST", "/api/me/device-token/remove", FakeResponse::empty().delayed(10'000));
        auto signingOut = d.auth.logout();
        QTRY_COMPARE(d.t.server.count("POST", "/api/me/device-token/remove"), 1);
        // The purge ends while the push request is still waiting, so the two do not run one after
        // the other. The session is still open at this point, as the pending request relies on it.
        QTRY_COMPARE(count(d.local, "customer_photos"), 0);
        QVERIFY(await(d.session().isLoggedIn()));
        // Declared before the clock moves, since reaching the limit is what triggers this message.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Désinscription des notifications incomplète : "));
        d.t.clock.advance(3000);
        await(std::move(signingOut));
        QVERIFY(!await(d.session().isLoggedIn()));
    }

    // The repository of the container has no push registration to undo here, so signing out must
    // succeed without a single request.
    void logoutWithoutPushStillSignsOut()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        await(t.container.read(authRepositoryProvider).logout());
        QVERIFY(!await(t.container.read(sessionStoreProvider).isLoggedIn()));
        QCOMPARE(t.server.requests().size(), 0);
    }

    // Checks the four account calls in one sequence, by the index of their requests. The refused
    // password change is still recorded as the fourth one, and its 400 reaches the caller as an
    // HttpError.
    void passwordAndDeviceCalls()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        for (const QString path :
            { "/api/me/logout-all-devices", "/api/auth/forgot-password", "/api/auth/reset-password" })
            t.server.on("POST", path, FakeResponse::empty());
        t.server.on("POST", "/api/me/password",
            FakeResponse::json(QJsonObject { { "message", "Mot de passe actuel incorrect" } }, 400));
        AuthRepository& auth = t.container.read(authRepositoryProvider);
        await(auth.logoutAllDevices());
        await(auth.requestPasswordReset("+237699123456"));
        // The code comes before the identifier in the arguments; the body checked below shows
        // which value goes under which key.
        await(auth.resetPasswordWithCode("123456", "+237699123456", "nouveau"));
        QVERIFY_THROWS_EXCEPTION(HttpError, await(auth.changePassword("ancien", "nouveau")));
        const QList<RecordedRequest> requests = t.server.requests();
        QCOMPARE(paths(requests),
            (QStringList { "POST /api/me/logout-all-devices", "POST /api/auth/forgot-password",
                "POST /api/auth/reset-password", "POST /api/me/password" }));
        QVERIFY(requests[0].body.isEmpty());
        QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer access"));
        QCOMPARE(requests[1].json().toObject(), (QJsonObject { { "identifier", "+237699123456" } }));
        QCOMPARE(requests[2].json().toObject(),
            (QJsonObject { { "identifier", "+237699123456" }, { "code", "123456" }, { "newPassword", "nouveau" } }));
        QCOMPARE(requests[3].json().toObject(),
            (QJsonObject { { "currentPassword", "ancien" }, { "newPassword", "nouveau" } }));
        QVERIFY(await(t.container.read(sessionStoreProvider).isLoggedIn())); // the callers sign out themselves
    }
};

QUARNET_GUILESS_TEST(TestAuthRepository)

} // namespace tst_auth_repository

#include "tst_auth_repository.moc"
