/*
 * Tests the activity log from its label and summary texts up to the screen, which runs against a
 * fake server. Fixture opens the screen, presses its buttons and waits on lectureTerminee, the
 * signal that ends a reading, before it counts the visible cards. The paging tests rest on a page
 * size of 50: a full page means more may follow, a shorter one ends the list. A failed refresh
 * hides the list, while a failed next page keeps it and can be asked for again.
 */
#include "features/administration/domain/activity_log_texts.h"
#include "features/administration/presentation/activity_log_screen.h"
#include "json_fields.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_activity_log_screen {

namespace {

const QString path = "/api/organizations/org-1/activity-log";

// The time is built as 07:05 local and sent as UTC, so the screen, which shows local time, gives
// 07:05 in whatever zone the tests run. Fields in extra take the place of the defaults or add to
// them.
QJsonObject entry(int n, QJsonObject extra = {})
{
    return avecChamps(QJsonObject { { "id", QString("log-" + QString::number(n)) }, { "actorUserId", "user-1" },
                          { "actorFirstName", "Awa" }, { "action", "USER_RENAMED" },
                          { "occurredAt", QDateTime(QDate(2026, 2, 3), QTime(7, 5)).toUTC().toString(Qt::ISODate) } },
        extra);
}

// Ids run on from from: page(50) gives log-0 to log-49 and page(10, 50) gives log-50 to log-59, so
// two pages never share an entry.
QJsonArray page(int count, int from = 0)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(entry(from + i));
    return entries;
}

// QVERIFY leaves its function with a bare return, so a helper that uses it must return void.
struct Fixture : SignedInScreenFixture
{
    using SignedInScreenFixture::SignedInScreenFixture;

    // Opens the screen and waits for its first reading.
    void open()
    {
        screen = new ActivityLogScreen(t.container, "org-1");
        // Attached before the harness shows the screen, so an answer that arrives while events run
        // is recorded.
        QSignalSpy read(screen.data(), &ActivityLogScreen::lectureTerminee);
        harness.show(screen);
        // Offline, the reading fails before any request, within the constructor.
        if (screen->isLoading() && read.isEmpty())
            QVERIFY(read.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    void press(const QString& name)
    {
        // The spy must exist before the click. QSignalSpy::wait waits for a new emission, so
        // calling it after the answer has come in would run to the time limit and fail; hence the
        // test for an empty spy below.
        QSignalSpy read(screen.data(), &ActivityLogScreen::lectureTerminee);
        QVERIFY(harness.click(name));
        // The click lets events run: the answer may already be in.
        if (read.isEmpty())
            QVERIFY(read.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // Counts visible cards because a hidden list may still hold its widgets. isVisible is false as
    // soon as one ancestor is hidden, so hiding the list alone brings the count to 0.
    int cards() const
    {
        int shown = 0;
        for (QWidget* card : harness.window()->findChildren<QWidget*>("journal-entree"))
            shown += card->isVisible() ? 1 : 0;
        return shown;
    }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }

    // QPointer doesn't own the screen and turns null when the screen is destroyed.
    QPointer<ActivityLogScreen> screen;
};

} // namespace

class TestActivityLogScreen : public QObject
{
    Q_OBJECT
private slots:
    void actionLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("invited") << "USER_INVITED"
                                 << "Utilisateur invité";
        QTest::newRow("contact") << "USER_CONTACT_CHANGED"
                                 << "Identifiant de connexion modifié";
        // The label has a typographic apostrophe; a straight one wouldn't match.
        QTest::newRow("stock") << "USER_STOCK_PERMISSION_CHANGED"
                               << "Droit d’inventaire modifié";
        QTest::newRow("revoked") << "USER_SHOP_ACCESS_REVOKED"
                                 << "Boutique retirée";
        // A code without a label is shown as it is, so an action the application doesn't know
        // still appears in the log.
        QTest::newRow("unknown") << "SHOP_EXPLODED"
                                 << "SHOP_EXPLODED";
    }
    void actionLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        QCOMPARE(activityLogActionLabel(code), label);
    }

    // The line reads « Par X » when there is no target or when actor and target are the same user,
    // here user-1, and « X → Y » otherwise.
    void whoLine_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("line");
        QTest::newRow("no target") << QJsonObject {} << "Par Awa";
        QTest::newRow("deleted actor") << QJsonObject { { "actorFirstName", QJsonValue::Null } }
                                       << "Par Compte supprimé";
        QTest::newRow("self") << QJsonObject { { "targetUserId", "user-1" }, { "targetFirstName", "Awa" } }
                              << "Par Awa";
        QTest::newRow("other") << QJsonObject { { "targetUserId", "user-2" }, { "targetFirstName", "Paul" },
            { "targetLastName", "Mbarga" } }
                               << "Awa → Paul Mbarga";
        QTest::newRow("nameless target") << QJsonObject { { "targetUserId", "user-2" } } << "Awa → Utilisateur";
    }
    void whoLine()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, line);
        QJsonObject json = entry(1, extra);
        // Null in a row stands for an absent key. The entry has a first name by default, so it has
        // to be taken out again for the deleted actor.
        if (json.value("actorFirstName").isNull())
            json.remove("actorFirstName");
        QCOMPARE(activityLogWhoLine(ActivityLogEntry::fromJson(json)), line);
    }

    void showsEachEntryWithItsLabelPeopleDetailsAndTime()
    {
        Fixture f;
        f.t.server.on("GET", path,
            FakeResponse::json(QJsonArray { entry(1,
                { { "action", "USER_ROLE_CHANGED" }, { "targetUserId", "user-2" }, { "targetEmail", "paul@x.cm" },
                    { "details", "EMPLOYEE → SHOP_MANAGER" } }) }));
        f.open();
        QCOMPARE(f.cards(), 1);
        QVERIFY(f.harness.shows("Rôle changé"));
        QVERIFY(f.harness.shows("EMPLOYEE → SHOP_MANAGER"));
        QVERIFY(f.harness.shows("03/02/2026 07:05"));
        // One entry is less than a full page of 50, so no further page is offered.
        QVERIFY(!f.harness.shows("Charger plus"));
        const auto query = f.t.server.requestsTo("GET", path)[0].query;
        // Pages are numbered from 0.
        QCOMPARE(query.queryItemValue("page"), "0");
        QCOMPARE(query.queryItemValue("size"), "50");
    }

    void emptyAndFailedReadings_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("text");
        const QString failed = "Impossible de charger le journal. Vérifiez votre connexion.";
        QTest::newRow("empty") << true << FakeResponse::json(QJsonArray {})
                               << "Aucune action enregistrée pour le moment.";
        // The offline screen never gets as far as this empty list; if it did, it would show the
        // text for an empty log and fail the row.
        QTest::newRow("offline") << false << FakeResponse::json(QJsonArray {}) << failed;
        QTest::newRow("server") << true << FakeResponse::json(QJsonObject { { "message", "x" } }, 500) << failed;
        // Valid JSON, but the entry has a numeric id and lacks required fields, so decoding
        // refuses it. The user sees the same message as for a network failure.
        QTest::newRow("undecodable") << true << FakeResponse::json(QJsonArray { QJsonObject { { "id", 3 } } })
                                     << failed;
    }
    void emptyAndFailedReadings()
    {
        QFETCH(bool, online);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, text);
        Fixture f(online);
        f.t.server.on("GET", path, answer);
        f.open();
        QCOMPARE(f.harness.find<QLabel>("journal-message")->text(), text);
        QCOMPARE(f.cards(), 0);
    }

    void aFailedRefreshHidesTheListUntilTheNextSuccess()
    {
        Fixture f;
        FakeResponse answer = FakeResponse::json(page(2));
        // Captured by reference, so assigning to answer changes what the next reading receives.
        f.t.server.on("GET", path, [&answer](const RecordedRequest&) { return answer; });
        f.open();
        QCOMPARE(f.cards(), 2);
        answer = FakeResponse::json(QJsonObject {}, 500);
        f.press("journal-actualiser");
        // Old entries aren't left beside the error message; the next successful reading brings
        // back a list of 3, not 2 + 3.
        QCOMPARE(f.cards(), 0);
        QVERIFY(f.harness.shows("Impossible de charger le journal. Vérifiez votre connexion."));
        answer = FakeResponse::json(page(3));
        f.press("journal-actualiser");
        QCOMPARE(f.cards(), 3);
    }

    void fullPagesOfferMoreUntilAShortOrEmptyOne_data()
    {
        QTest::addColumn<int>("secondPage");
        QTest::addColumn<bool>("moreAfter");
        QTest::newRow("short") << 49 << false;
        // A full second page can't show whether it is the last, so the button stays. If the log
        // ends there, the next page is empty, as in the row below, and the button goes.
        QTest::newRow("full") << 50 << true;
        QTest::newRow("empty") << 0 << false;
    }
    void fullPagesOfferMoreUntilAShortOrEmptyOne()
    {
        QFETCH(int, secondPage);
        QFETCH(bool, moreAfter);
        Fixture f;
        f.t.server.on("GET", path, [secondPage](const RecordedRequest& request) {
            return request.query.queryItemValue("page") == "0" ? FakeResponse::json(page(50))
                                                               : FakeResponse::json(page(secondPage, 50));
        });
        f.open();
        QCOMPARE(f.cards(), 50);
        f.press("charger-plus");
        QCOMPARE(f.cards(), 50 + secondPage);
        QCOMPARE(f.harness.shows("Charger plus"), moreAfter);
        QCOMPARE(f.t.server.requestsTo("GET", path).last().query.queryItemValue("page"), "1");
    }

    void pressingMoreTwiceReadsTheNextPageOnce()
    {
        Fixture f;
        f.t.server.on("GET", path, [](const RecordedRequest& request) {
            // The delay keeps page 1 pending while it is asked for a second time.
            return request.query.queryItemValue("page") == "0" ? FakeResponse::json(page(50))
                                                               : FakeResponse::json(page(10, 50)).delayed(200);
        });
        f.open();
        QPushButton* more = f.harness.find<QPushButton>("charger-plus");
        // The press helper isn't used here because it waits for the answer, and the second request
        // has to come before that.
        QSignalSpy read(f.screen.data(), &ActivityLogScreen::lectureTerminee);
        QTest::mouseClick(more, Qt::LeftButton);
        // Calls the screen directly, so the test doesn't depend on whether the button still takes
        // clicks during a reading.
        f.screen->loadMore();
        if (read.isEmpty())
            QVERIFY(read.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        // One request for page 0 and one for page 1. Reading the next page twice would make 3
        // requests, and appending it twice would give 70 cards.
        QCOMPARE(f.t.server.count("GET", path), 2);
        QCOMPARE(f.cards(), 60);
    }

    void aFailedNextPageKeepsTheListAndAsksTheSamePageAgain()
    {
        Fixture f;
        bool fail = true;
        // Page 0 always succeeds; fail, held by reference, decides whether page 1 breaks the
        // connection or brings 5 entries.
        f.t.server.on("GET", path, [&fail](const RecordedRequest& request) {
            if (request.query.queryItemValue("page") == "0")
                return FakeResponse::json(page(50));
            return fail ? FakeResponse::dropped() : FakeResponse::json(page(5, 50));
        });
        f.open();
        f.press("charger-plus");
        QCOMPARE(f.cards(), 50);
        QCOMPARE(f.snackBar(), "Impossible de charger la suite du journal. Vérifiez votre connexion.");
        fail = false;
        f.press("charger-plus");
        QCOMPARE(f.cards(), 55);
        const auto requests = f.t.server.requestsTo("GET", path);
        // The page number moves on only after a success. Had the failure counted, the second press
        // would have asked for page 2 and skipped 50 entries.
        QCOMPARE(requests.last().query.queryItemValue("page"), "1");
    }
};

QUARNET_TEST(TestActivityLogScreen)

} // namespace tst_activity_log_screen

#include "tst_activity_log_screen.moc"
