/*
 * Checks a session store that keeps a JSON record in secure storage and a copy in memory. The
 * first question loads the record and later answers come from memory, while a save makes the
 * memory copy current without a read. Changes run in the order they were started, even when one
 * fails, and a failed write leaves memory as it was. A record too long for one entry is split over
 * several. Some tests start tasks without awaiting them, to make reads and writes overlap.
 */
#include "core/session/session_store.h"
#include "in_memory_secure_store.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace tst_session_store {

namespace {

// Reads the raw entry, bypassing the store; a missing entry gives an empty object. It suits
// records kept whole, as the main entry of a split record only names its parts.
QJsonObject storedRecord(const InMemorySecureStore& store)
{
    return QJsonDocument::fromJson(store.values.value(QStringLiteral("quarnet.session")).toUtf8()).object();
}

QCoro::Task<> saveOwner(SessionStore& session)
{
    co_await session.saveSession("a1", "r1", "org-1", QStringLiteral("u-1"), QStringLiteral("OWNER"),
        QStringLiteral("awa@example.com"), QStringLiteral("+237690000000"), QStringLiteral("Awa"),
        QStringLiteral("Diallo"));
}

} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT
private slots:
    void firstReadIsCachedEvenWhenEmpty()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        QVERIFY(!await(session.accessToken()));
        QVERIFY(!await(session.isLoggedIn()));
        // Two questions cost one read: finding nothing is remembered just as a value would be.
        QCOMPARE(storage.reads, 1);
    }

    void saveWritesTheTenKeysWithNulls()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(session.saveSession("a1", "r1", "org-1"));
        const QJsonObject record = storedRecord(storage);
        QCOMPARE(record.size(), 10);
        QCOMPARE(record.value("accessToken").toString(), QStringLiteral("a1"));
        // A missing key would read as undefined, for which isNull is false, so this proves that
        // the seven keys are written as explicit nulls.
        for (const char* key : { "userId", "role", "email", "phone", "firstName", "lastName", "mayAdjustStock" })
            QVERIFY2(record.value(QLatin1String(key)).isNull(), key);
        QVERIFY(await(session.isLoggedIn()));
        QCOMPARE(storage.reads, 0); // the write made the memory copy authoritative
    }

    // The Windows credential store keeps at most 2,560 bytes per entry, as the in-memory store does.
    void aSessionLongerThanOneEntryIsKeptInParts()
    {
        InMemorySecureStore storage;
        // The accent takes two bytes in UTF-8, so the token has 1501 characters but 1502 bytes.
        // With the refresh token the record passes 3000 bytes, above the limit of one entry.
        const QString access = QString(1500, QLatin1Char('a')) + QStringLiteral("é");
        const QString refresh = QString(1500, QLatin1Char('r'));
        {
            // The inner scope ends this store and its memory copy, so the values read below must
            // come from storage.
            SessionStore session(storage);
            await(session.saveSession(access, refresh, "org-1", QStringLiteral("u-1"), QStringLiteral("OWNER"),
                QStringLiteral("awa@example.com"), std::nullopt, QStringLiteral("Aïssatou"), QStringLiteral("Diallo")));
            QCOMPARE(storage.values.size(), 3); // the entry naming two parts, and the parts
            for (const QString& value : std::as_const(storage.values))
                QVERIFY(value.toUtf8().size() <= InMemorySecureStore::maxValueBytes);
        }
        SessionStore restarted(storage); // read back by the next start of the application
        QCOMPARE(await(restarted.accessToken()), access);
        QCOMPARE(await(restarted.refreshToken()), refresh);
        QCOMPARE(await(restarted.firstName()), QStringLiteral("Aïssatou"));

        await(restarted.updateTokens("court", "court"));
        QCOMPARE(storage.values.keys(), QStringList { "quarnet.session" }); // the parts went with the long value
        await(restarted.updateTokens(access, refresh));
        QCOMPARE(storage.values.size(), 3);
        await(restarted.clear());
        QVERIFY(storage.values.isEmpty());

        SessionStore again(storage);
        await(again.saveSession(access, refresh, "org-1"));
        SessionStore signingOut(storage); // a fresh start that signs out before reading anything
        await(signingOut.clear());
        QVERIFY(storage.values.isEmpty());
    }

    void updateIdentityKeepsRoleRightsAndTokens()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(saveOwner(session));
        await(session.updateIdentity(
            std::nullopt, QStringLiteral("Awa"), QStringLiteral("Ba"), true, std::nullopt, std::nullopt));
        // A null right or role keeps the stored value, so the true set by the previous call
        // survives this one. A null email erases the address, as the check below shows.
        await(session.updateIdentity(std::nullopt, QStringLiteral("Awa"), QStringLiteral("Ba"), std::nullopt,
            QStringLiteral("+237600000000"), QStringLiteral("SHOP_MANAGER")));
        const QJsonObject record = storedRecord(storage);
        QCOMPARE(record.value("role").toString(), QStringLiteral("SHOP_MANAGER"));
        QCOMPARE(record.value("mayAdjustStock").toBool(), true);
        QVERIFY(record.value("email").isNull());
        QCOMPARE(record.value("lastName").toString(), QStringLiteral("Ba"));
        QCOMPARE(record.value("accessToken").toString(), QStringLiteral("a1"));
        QCOMPARE(record.value("userId").toString(), QStringLiteral("u-1"));
        QCOMPARE(await(session.mayAdjustStock()), std::optional<bool>(true));
    }

    void updateIdentityWithoutSessionDoesNothing()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(session.updateIdentity(QStringLiteral("x@y.z"), {}, {}, {}, {}, {}));
        QVERIFY(storage.values.isEmpty());
    }

    void updateTokensAfterClearFails()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(saveOwner(session));
        // The clear is started but not awaited, so the token update queues behind it and finds no
        // session left to change.
        auto cleared = session.clear();
        auto failure = failureOf(session.updateTokens("a2", "r2"));
        await(std::move(cleared));
        QCOMPARE(messageOf(failure), QStringLiteral("Impossible de mettre à jour les jetons : aucune session active."));
        QVERIFY(!await(session.isLoggedIn()));
        QVERIFY(storage.values.isEmpty());
    }

    void writesRunInOrderEvenWhenOneFails()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(saveOwner(session));
        // The delay holds the first write open while the others are started, so they have to
        // queue.
        storage.delayMs = 5;
        storage.failNextWrites = 1;
        auto first = session.updateTokens("a2", "r2");
        auto second = session.updateTokens("a3", "r3");
        auto third = session.updateIdentity(QStringLiteral("x@y.z"), {}, {}, {}, {}, {});
        QVERIFY(failureOf(std::move(first)));
        await(std::move(second));
        await(std::move(third));
        QCOMPARE(storage.writeLog.size(), 3); // the owner, then the two writes after the failed one
        const QJsonObject last = storedRecord(storage);
        QCOMPARE(last.value("accessToken").toString(), QStringLiteral("a3"));
        QCOMPARE(last.value("email").toString(), QStringLiteral("x@y.z"));
        // Entry 0 is the owner's record. Entry 1 carries a3, since the write of a2 failed and was
        // not logged.
        QVERIFY(storage.writeLog.at(1).contains(QLatin1String("\"a3\"")));
        QCOMPARE(session.cachedAccessToken(), std::optional<QString>(QStringLiteral("a3")));
    }

    void failedStorageIsReportedAndLeavesMemoryAlone()
    {
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(saveOwner(session));
        storage.failWrites = true;
        // A failed clear must not sign the user out in memory alone, or the next start would bring
        // the stored session back.
        QVERIFY(failureOf(session.clear()));
        QCOMPARE(await(session.accessToken()), std::optional<QString>(QStringLiteral("a1")));

        InMemorySecureStore broken;
        broken.values.insert(QStringLiteral("quarnet.session"), QStringLiteral("pas du json"));
        SessionStore unreadable(broken);
        // An unreadable record is reported as a failure, not taken for a signed-out state.
        QVERIFY(failureOf(unreadable.isLoggedIn()));
    }

    void slowFirstReadNeverOverwritesANewerWrite()
    {
        InMemorySecureStore storage;
        storage.values.insert(QStringLiteral("quarnet.session"),
            QStringLiteral(R"({"accessToken":"old","refreshToken":"r","organizationId":"o"})"));
        // The delay keeps the first read pending when the save begins, so the old record can
        // arrive after the newer session was handed over.
        storage.delayMs = 20;
        SessionStore session(storage);
        auto read = session.accessToken();
        await(session.saveSession("new", "r", "o"));
        await(std::move(read));
        // Asked again once both tasks have ended: the late old value must not have replaced the
        // new one in memory.
        QCOMPARE(await(session.accessToken()), std::optional<QString>(QStringLiteral("new")));
    }
};

QUARNET_GUILESS_TEST(TestSessionStore)

} // namespace tst_session_store

#include "tst_session_store.moc"
