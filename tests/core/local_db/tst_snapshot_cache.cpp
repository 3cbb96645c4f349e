#include "core/local_db/device_preferences.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/local_db/lire_avec_cache.h"
#include "core/network/connectivity_service.h"
#include "core/network/http_error.h"
#include "fake_clock.h"
#include "fake_connectivity.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>

namespace tst_snapshot_cache {

namespace {

// Serves both as the text handed to lireAvecCache and as the message expected when there is
// neither network nor snapshot.
const QString offline = "Hors ligne : la liste des utilisateurs n’a pas encore été chargée sur ce téléphone. Ouvrez "
                        "cet écran une fois avec du réseau.";

// Decodes {"items": [...]} into the names; anything else does not decode.
QStringList decodeNames(const QJsonValue& raw)
{
    // Throwing is how a decoder reports an unusable shape; the read-through tests rely on it for
    // fresh answers and for stored ones. An item that is not a string would not throw, as
    // QJsonValue::toString gives an empty string for it.
    if (!raw.isObject() || !raw.toObject().value("items").isArray())
        throw StateError("Réponse inattendue.");
    return valeursDe(
        raw.toObject().value("items").toArray(), [](const QJsonValue& item) -> QString { return item.toString(); });
}

QJsonValue answer(const QStringList& names)
{
    return QJsonObject { { "items", QJsonArray::fromStringList(names) } };
}

std::function<QCoro::Task<QJsonValue>()> fetchGiving(QJsonValue value, int* calls)
{
    // The counter is reached through a pointer and must outlive the returned function. The
    // captures belong to the lambda, not to the coroutine's frame, so the function object has to
    // live until its task ends.
    return [value, calls]() -> QCoro::Task<QJsonValue> {
        ++*calls;
        co_return value;
    };
}

std::function<QCoro::Task<QJsonValue>()> fetchFailing(int status)
{
    return [status]() -> QCoro::Task<QJsonValue> {
        throw HttpError::answered("GET", "/api/organizations/o1/users", status, QJsonObject { { "message", "Panne" } });
        // Never reached, but its co_return makes the lambda a coroutine, so the exception travels
        // inside the task. Without it the lambda would throw directly at the call.
        co_return QJsonValue();
    };
}

// What lireAvecCache reads the users through: a database, the connectivity and the cache.
struct Lecture
{
    explicit Lecture(bool online) : facility(online) { }
    QCoro::Task<QStringList> users(std::function<QCoro::Task<QJsonValue>()> fetch)
    {
        return lireAvecCache<QStringList>(cache, "users:o1", &connectivity, std::move(fetch), decodeNames, offline);
    }

    // Members are initialised in declaration order, and cache is built from db and clock, so both
    // must stay above it.
    TemporaryDatabase db;
    FakeConnectivity facility;
    ConnectivityService connectivity;
    FakeClock clock;
    EntitySnapshotCache cache { db.helper(), clock };
    int calls = 0;
};

} // namespace

class TestSnapshotCache : public QObject
{
    Q_OBJECT
private slots:
    void preferences_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no row
        QTest::addColumn<int>("expected");
        // A null QString stands for the absent row, while the empty text further down is not null
        // and does get stored. Both end at the fallback of 80.
        QTest::newRow("no row") << QString() << 80;
        QTest::newRow("number") << "58" << 58;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("letters") << "cinquante-huit" << 80;
        // A decimal is not cut down to 58; text that is not a whole number gives the fallback.
        // Negative numbers pass unchanged, as no range is applied.
        QTest::newRow("decimal") << "58.5" << 80;
        QTest::newRow("empty text") << "" << 80;
    }
    void preferences()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // isNull, not isEmpty: the latter would also skip the insert for the empty text case.
        if (!stored.isNull())
            await(local.insert("device_preferences", { { "key", "printer.paper_mm" }, { "value", stored } }));
        DevicePreferences preferences(db.helper());
        QCOMPARE(await(preferences.readInt("printer.paper_mm", 80)), expected);
    }

    void preferenceWritesReplace()
    {
        TemporaryDatabase db;
        DevicePreferences preferences; // the shared helper: the fixture's
        await(preferences.writeInt("printer.paper_mm", 80));
        await(preferences.writeInt("printer.paper_mm", 58));
        const SqlRows rows = await(db.open().rawQuery("SELECT key, value FROM device_preferences"));
        // One row holding 58 shows that the second write replaced the first instead of adding to
        // it.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("value").toString(), "58");
        QCOMPARE(await(preferences.readInt("printer.paper_mm", 80)), 58);
        // The keys are compared as literals because values already stored under them would no
        // longer be found if the spelling changed.
        QCOMPARE(DevicePreferences::aDejaVenduKey("b7"), "dashboard.a_deja_vendu.b7");
        QCOMPARE(DevicePreferences::premiersPasTerminesKey("b7"), "dashboard.premiers_pas_termines.b7");
        QCOMPARE(DevicePreferences::premiersPasMasquesKey("b7"), "dashboard.premiers_pas_masques.b7");
    }

    void snapshotsReplaceAndCarryTheirTime()
    {
        TemporaryDatabase db;
        FakeClock clock;
        EntitySnapshotCache cache(db.helper(), clock);
        QCOMPARE(await(cache.read("users:o1")), std::nullopt);
        await(cache.save("users:o1", { { "data", 1 } }));
        // 90,000 ms is one minute and thirty seconds, which takes the clock from 09:00:00 to the
        // 09:01:30.000 expected in the stored text below.
        clock.advance(90'000);
        await(cache.save("users:o1", { { "data", 2 } }));
        const auto snapshot = await(cache.read("users:o1"));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->payload, (QJsonObject { { "data", 2 } }));
        // The time must be that of the second save, so replacing a snapshot renews its date along
        // with its payload.
        QCOMPARE(snapshot->syncedAt, clock.now());
        QCOMPARE(await(db.open().rawQuery("SELECT synced_at FROM entity_snapshot_cache")).size(), 1);
        QCOMPARE(await(db.open().rawQuery("SELECT synced_at FROM entity_snapshot_cache")).first().value("synced_at"),
            "2026-03-02T09:01:30.000");
    }

    void unreadableSnapshotFails()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // Two ways to be unreadable: here valid JSON that is an array instead of an object, next a
        // valid object whose time cannot be parsed. Both must fail rather than pass for a missing
        // snapshot.
        await(local.insert("entity_snapshot_cache",
            { { "cache_key", "sales:s1" }, { "payload_json", "[1,2]" }, { "synced_at", "2026-03-02T09:00:00" } }));
        await(local.insert("entity_snapshot_cache",
            { { "cache_key", "sales:s2" }, { "payload_json", "{}" }, { "synced_at", "hier" } }));
        EntitySnapshotCache cache(db.helper());
        QCOMPARE(messageOf(failureOf(cache.read("sales:s1"))),
            "Les données gardées sur cet appareil pour « sales:s1 » sont illisibles.");
        QVERIFY(failureOf(cache.read("sales:s2")));
    }

    void removeByPrefixMatchesLeadingCharactersOnly()
    {
        TemporaryDatabase db;
        EntitySnapshotCache cache(db.helper());
        // The keys that must survive each rule out a looser match: another word after invoice_,
        // the same text in capitals, which SQL LIKE would accept by default, and the prefix placed
        // after the start.
        for (const QString key : { "invoice_image:s1:logo", "invoice_image:s2", "invoice_settings:s1",
                 "INVOICE_IMAGE:s1", "x_invoice_image:s1" })
            await(cache.save(key, { { "k", key } }));
        await(cache.removeByPrefix("invoice_image:"));
        QStringList left;
        for (const SqlRow& row : await(db.open().rawQuery("SELECT cache_key FROM entity_snapshot_cache ORDER BY 1")))
            left.append(row.value("cache_key").toString());
        // SQLite's default ordering compares bytes, which puts the capitals first.
        QCOMPARE(left, (QStringList { "INVOICE_IMAGE:s1", "invoice_settings:s1", "x_invoice_image:s1" }));
        await(cache.remove("invoice_settings:s1"));
        // Forgetting a key that was never saved must pass without an error.
        await(cache.oublier("absent"));
        QCOMPARE(await(cache.read("invoice_settings:s1")), std::nullopt);
    }

    void oublierNeverFails()
    {
        QTemporaryDir dir;
        // A regular file stands where the database path needs a directory, so the helper cannot
        // open anything there.
        QFile blocker(dir.filePath("occupied"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        DatabaseHelper broken(dir.filePath("occupied/inside"));
        EntitySnapshotCache cache(broken);
        // The failing remove proves that the database is really out of reach; without it, the
        // success of oublier on the next line would show nothing.
        QVERIFY(failureOf(cache.remove("users:o1")));
        QVERIFY(!failureOf(cache.oublier("users:o1")));
    }

    void readThroughOnlineStoresTheAnswer()
    {
        Lecture l(true);
        const QStringList names = await(l.users(fetchGiving(answer({ "Awa", "Moussa" }), &l.calls)));
        QCOMPARE(names, (QStringList { "Awa", "Moussa" }));
        // The answer is stored whole under data, before decoding, so a later read decodes it
        // again.
        QCOMPARE(await(l.cache.read("users:o1"))->payload, (QJsonObject { { "data", answer({ "Awa", "Moussa" }) } }));

        l.facility.setOnline(false);
        // This fetch would give a null value that does not decode. Getting the names back with the
        // count still at 1 shows that the snapshot answered and the fetch was not called.
        QCOMPARE(await(l.users(fetchGiving(QJsonValue(), &l.calls))), names);
        QCOMPARE(l.calls, 1);
    }

    void undecodableAnswerKeepsTheOldSnapshot()
    {
        Lecture l(true);
        await(l.cache.save("users:o1", { { "data", answer({ "Awa" }) } }));
        const QDateTime savedAt = l.clock.now();
        l.clock.advance(60'000);
        // The answer arrives but is an array, so decodeNames throws. The caller gets the older
        // names, and the checks below show that neither payload nor time was overwritten, although
        // the clock had moved on by 60 seconds.
        const QStringList names = await(l.users(fetchGiving(QJsonArray { "pas", "un", "objet" }, &l.calls)));
        QCOMPARE(names, QStringList { "Awa" });
        const auto snapshot = await(l.cache.read("users:o1"));
        QCOMPARE(snapshot->payload, (QJsonObject { { "data", answer({ "Awa" }) } }));
        QCOMPARE(snapshot->syncedAt, savedAt);
    }

    void failuresWithoutSnapshot()
    {
        Lecture l(false);
        const auto offlineFailure = failureOf(l.users(fetchGiving(answer({ "Awa" }), &l.calls)));
        QCOMPARE(messageOf(offlineFailure), offline);
        // Offline, the fetch is not even attempted.
        QCOMPARE(l.calls, 0);

        l.facility.setOnline(true);
        const auto serverFailure = failureOf(l.users(fetchFailing(500)));
        // Rethrowing recovers the concrete type, so the test can read the status and prove that
        // the server's error was not replaced by the offline text.
        try {
            std::rethrow_exception(serverFailure);
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 500);
        } catch (...) {
            QFAIL("expected the server's own error");
        }

        // A snapshot that does not decode counts as none.
        await(l.cache.save("users:o1", { { "data", "illisible" } }));
        // The stored text is not an object and fails to decode. The 503 must win over that
        // decoding error, just as if nothing had been saved.
        const auto stillServer = failureOf(l.users(fetchFailing(503)));
        QVERIFY(messageOf(stillServer).contains("503"));
    }
};

QUARNET_GUILESS_TEST(TestSnapshotCache)

} // namespace tst_snapshot_cache

#include "tst_snapshot_cache.moc"
