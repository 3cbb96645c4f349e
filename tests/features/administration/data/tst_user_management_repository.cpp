/*
 * Checks the user management repository against a fake server, a switchable connection and a
 * temporary database. Reading the users keeps a snapshot per organisation, which answers when the
 * device is offline or the server's answer cannot be used. Writes have no such fallback: they send
 * one request, or fail at once when offline. The writes are described once in writeCases(), and
 * three tests run over that table by index: the request sent, the offline refusal, and server
 * errors passed on. The remaining tests cover answers of the wrong shape, optional invitation
 * fields and the paged activity log.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/http_error.h"
#include "features/administration/data/administration_providers.h"
#include "features/administration/data/user_management_repository.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "utilisateur_de_test.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace tst_user_management_repository {

namespace {

const QString usersPath = QStringLiteral("/api/organizations/org-1/users");

// A user as the server would send it. Tests that need an invalid one remove a field from this
// object.
QJsonObject user(const QString& id, const QString& firstName, const QString& role = QStringLiteral("EMPLOYEE"))
{
    return utilisateurJson(id, role, { { "firstName", firstName }, { "shopIds", QJsonArray { "s1" } } });
}

// Keeps the comparisons short while still checking the order of the users as well as who they are.
QStringList idsOf(const QList<AppUser>& users)
{
    return valeursDe(users, &AppUser::id);
}

// Gives every write the same type, so that they fit in one table. The task is taken by value
// because this coroutine may be suspended after the caller's temporary is gone. Only the user is
// dropped: an exception still passes through co_await, which the failure tests rely on.
QCoro::Task<> ignoring(QCoro::Task<AppUser> task)
{
    co_await std::move(task);
}

using Write = std::function<QCoro::Task<>(UserManagementRepository&)>;

// Every write of the repository, as the staff screens call it.
struct WriteCase
{
    const char* name;
    // Takes the repository as an argument because each row builds its own container, and so its
    // own repository.
    Write call;
    QString method;
    QString path;
    QJsonValue body; // null: no body
    // The exact text of the error, different for each action, so a message borrowed from another
    // write is noticed.
    QString offlineMessage;
};

// The list is rebuilt on each call, always in the same order, so the index stored by
// addWriteRows() finds the same case again in the test.
QList<WriteCase> writeCases()
{
    const QString u = usersPath + "/u2";
    return {
        { "invite",
            [](UserManagementRepository& r) {
                // The blanks around the names and the email are trimmed, but the password is sent
                // exactly as typed, since a blank may be part of it. The missing phone leaves no
                // key in the body.
                return ignoring(r.inviteUser("org-1",
                    UserInvitation { " Awa ", " Diallo ", QStringLiteral(" awa@example.com "), std::nullopt,
                        " pass word ", "SHOP_MANAGER", { "s1", "s2" } }));
            },
            "POST", usersPath,
            QJsonObject { { "email", "awa@example.com" }, { "password", " pass word " }, { "role", "SHOP_MANAGER" },
                { "shopIds", QJsonArray { "s1", "s2" } }, { "firstName", "Awa" }, { "lastName", "Diallo" } },
            "Hors ligne : impossible d'inviter un utilisateur." },
        { "role", [](UserManagementRepository& r) { return ignoring(r.changeRole("org-1", "u2", "OWNER")); }, "PUT",
            u + "/role", QJsonObject { { "role", "OWNER" } }, "Hors ligne : impossible de changer le rôle." },
        { "deactivate", [](UserManagementRepository& r) { return ignoring(r.deactivateUser("org-1", "u2")); }, "POST",
            u + "/deactivate", QJsonValue(), "Hors ligne : impossible de désactiver cet utilisateur." },
        { "reactivate", [](UserManagementRepository& r) { return ignoring(r.reactivateUser("org-1", "u2")); }, "POST",
            u + "/reactivate", QJsonValue(), "Hors ligne : impossible de réactiver ce compte." },
        { "delete", [](UserManagementRepository& r) { return r.deleteUser("org-1", "u2"); }, "DELETE", u, QJsonValue(),
            "Hors ligne : impossible de supprimer ce compte." },
        { "grant", [](UserManagementRepository& r) { return ignoring(r.grantShopAccess("org-1", "u2", "s9")); }, "POST",
            u + "/shops", QJsonObject { { "shopId", "s9" } }, "Hors ligne : impossible d'ajouter cette boutique." },
        { "revoke", [](UserManagementRepository& r) { return ignoring(r.revokeShopAccess("org-1", "u2", "s9")); },
            "DELETE", u + "/shops/s9", QJsonValue(), "Hors ligne : impossible de retirer cette boutique." },
        { "password",
            [](UserManagementRepository& r) { return ignoring(r.resetUserPassword("org-1", "u2", " secret 8 ")); },
            "POST", u + "/reset-password", QJsonObject { { "newPassword", " secret 8 " } },
            "Hors ligne : impossible de réinitialiser ce mot de passe." },
        { "allow stock",
            [](UserManagementRepository& r) { return ignoring(r.changeStockPermission("org-1", "u2", true)); }, "PUT",
            u + "/stock-permission", QJsonObject { { "allowed", true } },
            "Hors ligne : impossible d'autoriser l’inventaire." },
        { "withdraw stock",
            [](UserManagementRepository& r) { return ignoring(r.changeStockPermission("org-1", "u2", false)); }, "PUT",
            u + "/stock-permission", QJsonObject { { "allowed", false } },
            "Hors ligne : impossible de retirer l’autorisation d’inventaire." },
        { "contact",
            [](UserManagementRepository& r) {
                // A blank email is sent as "" here, whereas an invitation leaves it out. The phone
                // loses its outer blanks and keeps the inner ones.
                return ignoring(r.changeContact("org-1", "u2", "  ", " 699 00 00 00 "));
            },
            "PUT", u + "/contact", QJsonObject { { "email", "" }, { "phone", "699 00 00 00" } },
            "Hors ligne : impossible de changer l'identifiant de connexion." },
        { "rename", [](UserManagementRepository& r) { return ignoring(r.renameUser("org-1", "u2", " Awa ", "")); },
            "PUT", u + "/name", QJsonObject { { "firstName", "Awa" }, { "lastName", "" } },
            "Hors ligne : impossible de renommer un utilisateur." },
    };
}

// Shared by the three tests that run over all the writes, so a case added to writeCases() is
// covered by each of them.
void addWriteRows()
{
    QTest::addColumn<int>("index");
    const QList<WriteCase> cases = writeCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

// Recovers the typed error from a captured exception by throwing it again. The error is copied
// into the caller's holder so that it can still be read after the catch block. An exception of
// another type leaves the holder empty and gives nullptr, which fails the QVERIFY around the call.
// Each use needs a fresh holder, because one already filled would be returned as if it matched.
template <typename E> const E* as(const std::exception_ptr& failure, std::optional<E>& holder)
{
    try {
        std::rethrow_exception(failure);
    } catch (const E& e) {
        // The catch also accepts classes derived from E, of which only the E part is copied.
        holder.emplace(e);
    } catch (...) {
    }
    // Points into the caller's holder, so it is valid only as long as the holder keeps its value.
    return holder ? &*holder : nullptr;
}

} // namespace

class TestUserManagementRepository : public QObject
{
    Q_OBJECT
private slots:
    void oneRepositoryPerContainer()
    {
        // Declared before the container in each test, and so destroyed after it.
        TemporaryDatabase db;
        TestContainer t;
        // Compares addresses: two reads of the provider must give the same object, not two equal
        // ones.
        QCOMPARE(
            &t.container.read(userManagementRepositoryProvider), &t.container.read(userManagementRepositoryProvider));
    }

    void listUsersOnlineKeepsTheAnswerForLater()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        t.server.on("GET", usersPath, FakeResponse::json(QJsonArray { user("u2", "Zoé"), user("u1", "Awa", "OWNER") }));
        auto& repo = t.container.read(userManagementRepositoryProvider);

        const QList<AppUser> users = await(repo.listUsers("org-1"));
        QCOMPARE(idsOf(users), QStringList({ "u2", "u1" })); // the server's order
        QCOMPARE(users.at(0).firstName, "Zoé");
        QCOMPARE(t.server.requestsTo("GET", usersPath).first().header("Authorization"), "Bearer access");
        // Reads the database through a separate cache object, so this shows what was really stored
        // and under which key, not what the repository remembers.
        const auto snapshot = await(EntitySnapshotCache(db.helper()).read("users:org-1"));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->syncedAt, t.clock.now());

        t.connectivity.setOnline(false);
        // Forgets the online request, so that the count of zero below speaks only of the offline
        // call.
        t.server.clearRequests();
        QCOMPARE(idsOf(await(repo.listUsers("org-1"))), QStringList({ "u2", "u1" }));
        QCOMPARE(t.server.requests().size(), 0);
        // Another organisation has its own snapshot.
        QCOMPARE(messageOf(failureOf(repo.listUsers("org-2"))),
            "Hors ligne : la liste des utilisateurs n’a pas encore été chargée sur ce téléphone. "
            "Ouvrez cet écran une fois avec du réseau.");
    }

    void listUsersFallsBackWhenTheAnswerIsUnusable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        QJsonObject noDate = user("u3", "Ali");
        noDate.remove("createdAt");
        // The first user is valid, so this row shows that a list with one bad element is refused
        // whole: a partial reading would give u3.
        QTest::newRow("user without createdAt") << 200 << QJsonValue(QJsonArray { user("u3", "Ali"), noDate });
        QTest::newRow("object instead of list") << 200 << QJsonValue(user("u3", "Ali"));
        QTest::newRow("element not an object") << 200 << QJsonValue(QJsonArray { "u3" });
        QTest::newRow("server error") << 500 << QJsonValue(QJsonObject { { "message", "Panne" } });
    }
    void listUsersFallsBackWhenTheAnswerIsUnusable()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);
        // Fills the snapshot with u1. The later answers name u3 or nobody, so the id that comes
        // back tells whether the snapshot or the new answer was used.
        t.server.on("GET", usersPath, FakeResponse::json(QJsonArray { user("u1", "Awa") }));
        await(repo.listUsers("org-1"));

        t.server.on("GET", usersPath, FakeResponse::json(answer, status));
        QCOMPARE(idsOf(await(repo.listUsers("org-1"))), QStringList { "u1" });
        // The unusable answer did not replace the snapshot.
        t.connectivity.setOnline(false);
        // Offline, the list can only come from what is stored, so u1 here means that the earlier
        // snapshot is still in place.
        QCOMPARE(idsOf(await(repo.listUsers("org-1"))), QStringList { "u1" });
    }

    void listUsersWithoutSnapshotFailsWithTheServersError()
    {
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);
        t.server.on("GET", usersPath, FakeResponse::json(QJsonObject { { "message", "Accès refusé" } }, 403));
        std::optional<HttpError> error;
        // With no snapshot to fall back on, the server's refusal reaches the caller with its
        // status and body. The same kind of failure is hidden when a list was loaded before, as in
        // the "server error" row above.
        QVERIFY(as<HttpError>(failureOf(repo.listUsers("org-1")), error));
        QCOMPARE(error->status(), 403);
        QCOMPARE(error->body().toObject().value("message").toString(), "Accès refusé");
    }

    void writesSendTheirRequestAndGiveTheServersUser_data() { addWriteRows(); }
    void writesSendTheirRequestAndGiveTheServersUser()
    {
        QFETCH(int, index);
        const WriteCase c = writeCases().at(index);
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        // The same answer serves all the writes, including the deletion, which does not read it.
        t.server.on(c.method, c.path, FakeResponse::json(user("u2", "Awa")));
        auto& repo = t.container.read(userManagementRepositoryProvider);

        await(c.call(repo));
        const QList<RecordedRequest> sent = t.server.requests();
        // Exactly one request: a write neither reloads the list afterwards nor asks for anything
        // beforehand.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, c.method);
        QCOMPARE(sent.first().path, c.path);
        QCOMPARE(sent.first().header("Authorization"), "Bearer access");
        // A default QJsonValue is null and means that nothing at all may be sent. Otherwise the
        // whole body is compared, so a field too many fails as well as a missing one.
        if (c.body.isNull())
            QVERIFY(sent.first().body.isEmpty());
        else
            QCOMPARE(sent.first().json(), c.body);
        // No write touches the local database.
        QVERIFY(!await(EntitySnapshotCache(db.helper()).read("users:org-1")));
    }

    void writesOfflineFailAtOnceAndSendNothing_data() { addWriteRows(); }
    void writesOfflineFailAtOnceAndSendNothing()
    {
        QFETCH(int, index);
        const WriteCase c = writeCases().at(index);
        TemporaryDatabase db;
        // The container starts offline, so the write is refused from its first call.
        TestContainer t(false);
        // The route would answer with success, so a write that ignored the connection would raise
        // no error and be caught here.
        t.server.on(c.method, c.path, FakeResponse::json(user("u2", "Awa")));
        auto& repo = t.container.read(userManagementRepositoryProvider);

        std::optional<StateError> error;
        // StateError, not HttpError: the failure comes from the repository itself, before any
        // exchange with the server.
        QVERIFY(as<StateError>(failureOf(c.call(repo)), error));
        QCOMPARE(error->message(), c.offlineMessage);
        QCOMPARE(t.server.requests().size(), 0);
    }

    void refusalsAndNoAnswerReachTheCallerUnchanged_data() { addWriteRows(); }
    void refusalsAndNoAnswerReachTheCallerUnchanged()
    {
        QFETCH(int, index);
        const WriteCase c = writeCases().at(index);
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);

        t.server.on(c.method, c.path, FakeResponse::json(QJsonObject { { "message", "Rôle interdit" } }, 409));
        std::optional<HttpError> refused;
        QVERIFY(as<HttpError>(failureOf(c.call(repo)), refused));
        QCOMPARE(refused->status(), 409);
        QCOMPARE(refused->body().toObject().value("message").toString(), "Rôle interdit");
        QCOMPARE(t.server.requests().size(), 1); // nothing retried

        // Registering the same route again replaces its answer. The connection still counts as
        // online, so the caller gets an HttpError without a response, not the offline message.
        t.server.on(c.method, c.path, FakeResponse::dropped());
        // A second holder, because the first still contains the 409 and would hide a failure of
        // another type.
        std::optional<HttpError> unanswered;
        QVERIFY(as<HttpError>(failureOf(c.call(repo)), unanswered));
        QVERIFY(!unanswered->hasResponse());
    }

    void aUserAnswerOfTheWrongShapeFails_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("list") << QJsonValue(QJsonArray { user("u2", "Awa") });
        // The object is a user in part only: without a role it must not become an AppUser with an
        // empty one.
        QTest::newRow("user without role") << QJsonValue(QJsonObject { { "id", "u2" }, { "active", true } });
    }
    void aUserAnswerOfTheWrongShapeFails()
    {
        QFETCH(QJsonValue, answer);
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);
        t.server.on("PUT", usersPath + "/u2/role", FakeResponse::json(answer));
        std::optional<ArgumentError> error;
        // The status is a success, so the error concerns the content: an ArgumentError, with no
        // snapshot used in its place as there is for the list.
        QVERIFY(as<ArgumentError>(failureOf(repo.changeRole("org-1", "u2", "OWNER")), error));
    }

    void deleteDoesNotReadTheAnswer()
    {
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);
        // An empty body could not be read as a user, so this passes only if deleteUser looks no
        // further than the success of the request.
        t.server.on("DELETE", usersPath + "/u2", FakeResponse::empty());
        QVERIFY(!failureOf(repo.deleteUser("org-1", "u2")));
    }

    void invitationSendsOnlyWhatWasGiven()
    {
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);
        t.server.on("POST", usersPath, FakeResponse::json(user("u9", "Awa")));
        // The blank first name, the empty last name and the blank email must leave no key in the
        // request, while the phone is sent without its outer blanks.
        const AppUser created = await(repo.inviteUser("org-1",
            UserInvitation {
                "   ", "", QStringLiteral("  "), QStringLiteral(" +237 699 00 00 00 "), "12345678", "OWNER", {} }));
        QCOMPARE(created.id, "u9");
        // An empty list of shops is still sent, as []. The objects are compared whole, so a key
        // such as "email" with an empty value would fail.
        const QJsonObject expected { { "phone", "+237 699 00 00 00" }, { "password", "12345678" }, { "role", "OWNER" },
            { "shopIds", QJsonArray() } };
        QCOMPARE(t.server.requests().first().json().toObject(), expected);
    }

    void activityLogPages()
    {
        TemporaryDatabase db;
        TestContainer t;
        auto& repo = t.container.read(userManagementRepositoryProvider);
        const QString path = "/api/organizations/org-1/activity-log";
        const QJsonObject entry { { "id", "e1" }, { "actorUserId", "u1" }, { "action", "USER_INVITED" },
            { "targetUserId", "u2" }, { "occurredAt", "2026-02-03T07:05:00Z" } };
        // The same entry twice: the page must keep both, since the entries are not merged by id.
        t.server.on("GET", path, FakeResponse::json(QJsonArray { entry, entry }));

        const QList<ActivityLogEntry> page = await(repo.listActivityLog("org-1", 2));
        QCOMPARE(page.size(), 2);
        QCOMPARE(page.first().action, "USER_INVITED");
        const RecordedRequest sent = t.server.requests().first();
        QCOMPARE(sent.query.queryItemValue("page"), "2");
        // The caller gives only the page number; the size of 50 is added by the repository.
        QCOMPARE(sent.query.queryItemValue("size"), "50");

        // One malformed entry fails the whole page.
        QJsonObject broken = entry;
        // The first entry of the next answer stays valid, so the error can only come from the
        // second, and the good entry is not returned alone.
        broken.remove("occurredAt");
        t.server.on("GET", path, FakeResponse::json(QJsonArray { entry, broken }));
        std::optional<ArgumentError> error;
        QVERIFY(as<ArgumentError>(failureOf(repo.listActivityLog("org-1", 0)), error));

        t.connectivity.setOnline(false);
        // The online requests above were recorded too, and must be cleared for the final count to
        // show that nothing was sent offline.
        t.server.clearRequests();
        QCOMPARE(messageOf(failureOf(repo.listActivityLog("org-1", 0))),
            "Hors ligne : impossible de charger le journal d'activité.");
        QCOMPARE(t.server.requests().size(), 0);
    }
};

QUARNET_GUILESS_TEST(TestUserManagementRepository)

} // namespace tst_user_management_repository

#include "tst_user_management_repository.moc"
