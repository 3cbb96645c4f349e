/*
 * Follows the daily check of mobile-money sales from the server's answer, through the copy kept on
 * the device and the marks queued over it, to the screen. The repository tests read a day online
 * to keep it, go offline, and read it again to see what the copy and the marks give together. The
 * screen tests set the clock before calling ouvrir, because the day shown depends on it. Marks
 * made offline wait in a queue until flushPending sends them.
 */
#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/presentation/mobile_money_check_screen.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QTest>

namespace tst_mobile_money_check {

namespace {

const QString jour = QStringLiteral("2026-03-02");
const QString chemin = QStringLiteral("/api/shops/s1/mobile-money-check");

// A sale not yet checked by anyone, unless status says otherwise. Its expected field stays at
// 10000 whatever the payments add up to, which lets a test tell which of the two a total comes
// from.
QJsonObject vente(const QString& id, const QJsonValue& status, const QJsonArray& payments)
{
    return QJsonObject { { "saleId", id }, { "documentNumber", id.toUpper() }, { "createdAt", "2026-03-02T08:30:00Z" },
        { "customerName", QJsonValue() }, { "soldBy", "Awa" }, { "expected", 10000.0 }, { "payments", payments },
        { "status", status }, { "note", QJsonValue() }, { "checkedBy", QJsonValue() }, { "checkedAt", QJsonValue() } };
}

QJsonArray paiement(const QString& method, double amount)
{
    return QJsonArray { QJsonObject { { "method", method }, { "amount", amount }, { "reference", QJsonValue() } } };
}

// The answer for one day; the date is fixed to jour, so a test that changes day has to overwrite
// it.
QJsonObject journee(const QJsonArray& sales)
{
    return QJsonObject { { "date", jour }, { "currency", "XAF" }, { "sales", sales }, { "otherMobileMoneyIn", 0 } };
}

// A signed-in device that knows shop "s1".
struct Appareil : SignedInFixture
{
    explicit Appareil(bool online = true) : SignedInFixture(online)
    {
        // The shop has to be known in the local database before the tests read or mark its sales.
        connaitreLesBoutiques(database.open(), { "s1" });
    }

    // Shows the check screen (once the test's clock is set) and waits until its day is read.
    void ouvrir()
    {
        harness = std::make_unique<ScreenHarness>(QSize(1280, 900), t.clock);
        screen = new MobileMoneyCheckScreen(t.container, boutiqueEnFrancs("s1"));
        harness->show(screen);
        // Waiting for the day alone is not enough: the device's copy may show while the server's
        // answer is still loading.
        QTRY_VERIFY(screen->journee() && !screen->enChargement());
        harness->settle();
    }

    // Declared in the derived struct, so it is destroyed before the base's members, whose clock
    // and container the harness and the screen use.
    std::unique_ptr<ScreenHarness> harness;
    MobileMoneyCheckScreen* screen = nullptr;
};

} // namespace

class TestMobileMoneyCheck : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the server's sales, the marks queued over them, and the resulting colour and
    // statuses. A missing status counts as unchecked.
    void gapColourAndOverlay_data()
    {
        QTest::addColumn<QJsonArray>("sales");
        QTest::addColumn<QStringList>("marks"); // "sale=STATUS", queued in this order
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QStringList>("shown"); // status code per sale, "-" when none, "*" suffix when pending
        QTest::newRow("no sale") << QJsonArray {} << QStringList {} << "vert" << QStringList {};
        QTest::newRow("unsure only: amber") << QJsonArray { vente("a", "UNSURE", paiement("ORANGE_MONEY", 10000)) }
                                            << QStringList {} << "ambre" << QStringList { "UNSURE" };
        QTest::newRow("pending not received: red")
            << QJsonArray { vente("a", QJsonValue(), paiement("MOBILE_MONEY", 10000)) }
            << QStringList { "a=NOT_RECEIVED" } << "rouge" << QStringList { "NOT_RECEIVED*" };
        // Two marks on the same sale leave one visible status, the last one queued: NOT_RECEIVED
        // then RECEIVED reads "RECEIVED*" and turns the day green.
        QTest::newRow("later mark wins") << QJsonArray { vente("a", QJsonValue(), paiement("MOBILE_MONEY", 10000)) }
                                         << QStringList { "a=NOT_RECEIVED", "a=RECEIVED" } << "vert"
                                         << QStringList { "RECEIVED*" };
        // The expected status has no "*": the queued NOT_RECEIVED is neither applied nor shown as
        // pending once the server says RECEIVED.
        QTest::newRow("server received is final")
            << QJsonArray { vente("a", "RECEIVED", paiement("ORANGE_MONEY", 10000)) }
            << QStringList { "a=NOT_RECEIVED" } << "vert" << QStringList { "RECEIVED" };
        // "PAID" is not a known code, so the sale falls back to no status and the day is amber
        // rather than green.
        QTest::newRow("unknown code reads as unchecked")
            << QJsonArray { vente("a", "PAID", paiement("ORANGE_MONEY", 10000)) } << QStringList {} << "ambre"
            << QStringList { "-" };
    }

    void gapColourAndOverlay()
    {
        QFETCH(QJsonArray, sales);
        QFETCH(QStringList, marks);
        QFETCH(QString, colour);
        QFETCH(QStringList, shown);
        Appareil f(false);
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", chemin, FakeResponse::json(journee(sales)));
        auto& repo = f.t.container.read(mobileMoneyCheckRepositoryProvider);
        // This online read keeps the day on the device; the offline read after the marks starts
        // from that copy.
        await(repo.journee("s1", jour));
        // The marks are made offline so that they stay queued; no answer is registered for sending
        // them.
        f.t.connectivity.setOnline(false);
        for (const QString& mark : marks) {
            const QStringList parts = mark.split('=');
            // The parsed status is optional and dereferenced unchecked, so the marks in the table
            // must use known codes.
            await(repo.marquer(jour, parts[0], "s1", *statutDePointageDepuisApi(parts[1])));
        }
        const JourneePointage day = await(repo.journee("s1", jour));
        QCOMPARE(MobileMoneyCheckScreen::couleurDeLEcart(day), colour);
        QStringList seen;
        // Writes each sale in the table's notation: the code or "-", then "*" while its mark waits
        // to be sent. A pending NOT_RECEIVED gives "NOT_RECEIVED*".
        for (const VentePointable& v : day.sales)
            seen << (v.status ? codeDuStatut(*v.status) : QString("-")) + (v.enAttente ? "*" : "");
        QCOMPARE(seen, shown);
    }

    // A malformed answer for the day is refused before it is kept: the good copy still shows the day offline.
    void aMalformedDayKeepsTheGoodCopy_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QJsonObject salesNotAList = journee({});
        salesNotAList.insert("sales", "beaucoup");
        QJsonObject noCurrency = journee({});
        noCurrency.remove("currency");
        QTest::newRow("sales not a list") << salesNotAList;
        QTest::newRow("no currency") << noCurrency;
        // Builds a valid day with one sale and spoils a single key of it, so a failing row points
        // at one rule. An undefined value stands for a missing key.
        const auto avecUneVente = [](const char* cle, const QJsonValue& valeur) {
            QJsonObject v = vente("b", "UNSURE", paiement("ORANGE_MONEY", 7000));
            if (valeur.isUndefined())
                v.remove(QLatin1String(cle));
            else
                v.insert(QLatin1String(cle), valeur);
            return journee({ v });
        };
        QTest::newRow("a sale without payments") << avecUneVente("payments", QJsonValue::Undefined);
        QTest::newRow("a payment's amount as text")
            << avecUneVente("payments", QJsonArray { QJsonObject { { "method", "ORANGE_MONEY" }, { "amount", "7" } } });
        QTest::newRow("a sale's status as a number") << avecUneVente("status", 2);
        QTest::newRow("a sale's note as a number") << avecUneVente("note", 2);
        QTest::newRow("a check instant not a date") << avecUneVente("checkedAt", "hier");
        QTest::newRow("a sale's instant missing") << avecUneVente("createdAt", QJsonValue::Undefined);
    }
    // The good answer is read first and kept; the malformed one then replaces it on the server.
    // Both the online read that meets it and the offline read after it must still give the day.
    void aMalformedDayKeepsTheGoodCopy()
    {
        QFETCH(QJsonObject, answer);
        Appareil f;
        auto& repo = f.t.container.read(mobileMoneyCheckRepositoryProvider);
        f.t.server.on(
            "GET", chemin, FakeResponse::json(journee({ vente("a", "UNSURE", paiement("ORANGE_MONEY", 7000)) })));
        await(repo.journee("s1", jour));
        f.t.server.on("GET", chemin, FakeResponse::json(answer));
        QCOMPARE(await(repo.journee("s1", jour)).sales.size(), 1); // read from the copy, as offline
        f.t.connectivity.setOnline(false);
        const JourneePointage kept = await(repo.journee("s1", jour));
        QCOMPARE(kept.currency, QString("XAF"));
        QCOMPARE(kept.sales.size(), 1);
        // The total is the payment's 7000, not the 10000 in the sale's expected field.
        QCOMPARE(kept.totaux().attendu, 7000.0);
    }

    // Offline with no copy, the read must fail with words that tell the user what to do, rather
    // than return an empty day.
    void aDayNeverReadFailsOffline()
    {
        Appareil f(false);
        try {
            await(f.t.container.read(mobileMoneyCheckRepositoryProvider).journee("s1", jour));
            // Without this line, a read that wrongly succeeds would let the test pass.
            QFAIL("no error");
        } catch (const StateError& error) {
            QCOMPARE(error.message(),
                QString("Cette journée n’est pas gardée sur cet appareil. Connectez-vous une fois pour la charger."));
        }
    }

    void offlineMarksShowPendingThenEachGoesOnceWithItsQueuedTime()
    {
        Appareil f;
        // The clock is set to the same date as jour, so the screen opens on the day the server
        // answers for and calls it today.
        f.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
        f.t.server.on("GET", chemin,
            FakeResponse::json(journee({ vente("a", QJsonValue(), paiement("ORANGE_MONEY", 6000)),
                vente("b", QJsonValue(), paiement("MOBILE_MONEY", 4000)) })));
        // The PUT answers name Awa as checker while the day's GET answer keeps checkedBy null, so
        // the "Pointé par Awa" expected at the end rests on the PUT answers being kept.
        for (const char* id : { "a", "b" })
            f.t.server.on("PUT", QString("/api/shops/s1/sales/%1/mobile-money-check").arg(id),
                FakeResponse::json(QJsonObject { { "status", "UNSURE" }, { "note", QJsonValue() },
                    { "checkedAt", "2026-03-02T18:10:00Z" }, { "checkedBy", "Awa" } }));
        f.ouvrir();
        QVERIFY(f.harness->shows("Aujourd’hui"));
        QVERIFY2(
            f.harness->shows("Il reste 2 vente(s) à vérifier."), qPrintable(f.harness->visibleTexts().join(" | ")));

        f.t.connectivity.setOnline(false);
        for (const char* id : { "a", "b" }) {
            // The spy is created before the click so that a mark saved at once is not missed. The
            // loop then waits for this mark before clicking on the next sale.
            QSignalSpy marked(f.screen, &MobileMoneyCheckScreen::marqueEnregistree);
            QVERIFY(f.harness->click(QString("pointage-%1-UNSURE").arg(id)));
            QTRY_VERIFY(!marked.isEmpty());
            f.harness->settle();
        }
        QVERIFY(f.harness->find(QString("a-transmettre-a")));
        QVERIFY(f.harness->find(QString("a-transmettre-b")));
        QVERIFY(f.harness->shows("Cet argent n’est pas confirmé sur votre téléphone."));
        // Offline, the mark lives only in the queue: the screen shows it as waiting and no PUT has
        // left.
        QCOMPARE(f.t.server.count("PUT", "/api/shops/s1/sales/a/mobile-money-check"), 0);

        // The clock moves 90,000 ms between marking and sending, which is the 90 the requests must
        // carry as queuedSeconds.
        f.t.clock.advance(90'000);
        f.t.connectivity.setOnline(true);
        await(f.t.container.read(mobileMoneyCheckRepositoryProvider).flushPending());
        // Called after the flush, so that the screen's new reading finds the marks already sent.
        prevenirLesEcrans(f.t.container);
        for (const char* id : { "a", "b" }) {
            const auto puts
                = f.t.server.requestsTo("PUT", QString("/api/shops/s1/sales/%1/mobile-money-check").arg(id));
            // One request per sale, not more: a queued mark must leave the queue once it has been
            // sent.
            QCOMPARE(puts.size(), 1);
            QCOMPARE(puts[0].json()["status"].toString(), QString("UNSURE"));
            QCOMPARE(puts[0].json()["queuedSeconds"].toDouble(), 90.0);
            // An empty note is left out of the request, although the queued payload writes it as
            // null.
            QVERIFY(!puts[0].json().toObject().contains("note"));
        }
        // The re-read redraws the tiles: wait for their end state, not for the mark's removal alone.
        QTRY_VERIFY(!f.harness->shows("À transmettre au serveur") && f.harness->shows("Pointé par Awa"));
    }

    void theDayStepperNeverGoesPastToday()
    {
        Appareil f;
        f.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
        // The answer repeats the date asked for. With the fixed date of journee, the day before
        // would come back as 2026-03-02 and the wait for 2026-03-01 below would time out.
        f.t.server.on("GET", chemin, [](const RecordedRequest& request) {
            QJsonObject day = journee({});
            day["date"] = request.query.queryItemValue("date");
            return FakeResponse::json(day);
        });
        f.ouvrir();
        QVERIFY(f.harness->shows("Aujourd’hui"));
        QVERIFY(f.harness->shows("Aucune vente payée en Mobile Money ce jour-là."));
        // A day without sales expects no money, so it counts as fully confirmed.
        QVERIFY(f.harness->shows("Tout ce qui était attendu est confirmé."));
        // The first button goes back a day and the second goes forward. Both pointers are used
        // again after the step, so the selector has to keep its buttons when the day changes.
        auto buttons = f.harness->find("selecteur-de-jour")->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 2);
        // The screen is on today, so there is no later day to go to.
        QVERIFY(!buttons[1]->isEnabled());
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTRY_VERIFY(f.screen->journee() && f.screen->journee()->date == "2026-03-01");
        f.harness->settle();
        QVERIFY(f.harness->shows("2026-03-01"));
        QVERIFY(buttons[1]->isEnabled());
        QCOMPARE(f.t.server.requestsTo("GET", chemin).last().query.queryItemValue("date"), QString("2026-03-01"));
    }

    // Unlike UNSURE, which is saved on the first click, RECEIVED goes through a confirmation,
    // because it locks the sale afterwards.
    void receivedAsksFirstThenLocksTheSale()
    {
        Appareil f(false);
        f.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
        f.t.connectivity.setOnline(true);
        f.t.server.on(
            "GET", chemin, FakeResponse::json(journee({ vente("a", QJsonValue(), paiement("ORANGE_MONEY", 6000)) })));
        // Keeps the day on the device while online, since the screen is opened offline and can
        // read nothing else.
        await(f.t.container.read(mobileMoneyCheckRepositoryProvider).journee("s1", jour));
        f.t.connectivity.setOnline(false);
        f.ouvrir();
        QVERIFY(f.harness->click("pointage-a-RECEIVED"));
        QTRY_VERIFY(f.harness->shows("Marquer comme reçu ?"));
        QSignalSpy marked(f.screen, &MobileMoneyCheckScreen::marqueEnregistree);
        QVERIFY(f.harness->click("pointage-confirmer-recu"));
        QTRY_VERIFY(!marked.isEmpty());
        f.harness->settle();
        QVERIFY(f.harness->find("pointage-verrouille"));
        // The lock applies from the moment the mark is queued; it does not wait for the server to
        // accept it.
        QVERIFY(!f.harness->find<QAbstractButton>("pointage-a-NOT_RECEIVED")->isEnabled());
        QVERIFY(f.harness->shows("À transmettre au serveur"));
        // A pending RECEIVED already counts in the totals: the 6000 expected is confirmed before
        // anything is sent.
        QVERIFY(f.harness->shows("Tout ce qui était attendu est confirmé."));
    }
};

QUARNET_TEST(TestMobileMoneyCheck)

} // namespace tst_mobile_money_check

#include "tst_mobile_money_check.moc"
