#include "core/async/passe_unique.h"
#include "fake_clock.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPromise>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

Q_DECLARE_METATYPE(PasseUnique::IfRunning)

namespace tst_passe_unique {

namespace {

// What a test's passes share, owned by every turn and call it starts: a test that fails returns at once, perhaps
// while a pass still runs, and that pass then ends on this rather than on the test's stack.
struct Passes
{
    PasseUnique passe;
    int tours = 0;
    int enMemeTemps = 0;
    int auPlus = 0;
    bool enPanne = false;
    int prevenus = 0;
    QPromise<void> ouverture; // the turns of aTurnUntilOpened wait for it
    std::vector<QCoro::Task<>> gardes; // the sends started without waiting
};

// A turn that lasts 30 ms of the event loop, failing when the passes are out of order.
std::function<QCoro::Task<>()> aShortTurn(std::shared_ptr<Passes> s)
{
    return [s]() -> QCoro::Task<> {
        ++s->tours;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        if (s->enPanne)
            throw std::runtime_error("hors service");
    };
}

// A turn that lasts until the passes' promise is finished; the first one fails when `firstFails`.
std::function<QCoro::Task<>()> aTurnUntilOpened(std::shared_ptr<Passes> s, bool firstFails)
{
    return [s, firstFails]() -> QCoro::Task<> {
        const bool echoue = ++s->tours == 1 && firstFails;
        s->auPlus = std::max(s->auPlus, ++s->enMemeTemps);
        QFuture<void> ouverte = s->ouverture.future();
        co_await ouverte;
        --s->enMemeTemps;
        if (echoue)
            throw std::runtime_error("hors service");
    };
}

// What a call came to, waited for by the test with the kit's ceiling (waitFor: a failing wait costs it once).
struct Outcome
{
    bool ended = false;
    std::exception_ptr failure;
};

// Runs a call without waiting for it; the call keeps `s` alive until it ends.
std::shared_ptr<Outcome> started(std::shared_ptr<Passes> s, QCoro::Task<> call)
{
    auto outcome = std::make_shared<Outcome>();
    [](std::shared_ptr<Passes>, QCoro::Task<> task, std::shared_ptr<Outcome> o) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            o->failure = std::current_exception();
        }
        o->ended = true;
    }(std::move(s), std::move(call), outcome);
    return outcome;
}

} // namespace

class TestPasseUnique : public QObject
{
    Q_OBJECT
private slots:
    void aCallDuringAPassMakesItTurnOnceMoreAndWaitsForThatTurn()
    {
        auto s = std::make_shared<Passes>();
        const auto tour = aShortTurn(s);
        const auto first = started(s, s->passe.lancer(tour));
        QVERIFY(s->passe.enCours());
        const auto second = started(s, s->passe.lancer(tour));
        const auto third = started(s, s->passe.lancer(tour)); // asked again during the same pass: one more turn only
        QVERIFY(waitFor([&] { return first->ended && second->ended && third->ended; }));
        QVERIFY(!first->failure && !second->failure && !third->failure);
        QCOMPARE(s->tours, 2);
        QVERIFY(!s->passe.enCours());

        const auto after = started(s, s->passe.lancer(tour)); // after the end: a new pass
        QVERIFY(waitFor([&] { return after->ended; }));
        QCOMPARE(s->tours, 3);
    }

    void aSecondCallDuringAPassFollowsItsMode_data()
    {
        using M = PasseUnique::IfRunning;
        QTest::addColumn<M>("mode");
        QTest::addColumn<bool>("firstTurnFails");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("secondWaits");
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("joined") << M::Join << false << 1 << true << false;
        QTest::newRow("joined, the pass fails") << M::Join << true << 1 << true << true;
        QTest::newRow("dropped") << M::Drop << false << 1 << false << false;
        QTest::newRow("run again once") << M::RunAgainOnce << false << 2 << true << false;
        QTest::newRow("run again once, the pass fails") << M::RunAgainOnce << true << 1 << true << false;
        QTest::newRow("its own pass after, the first fails") << M::RunAfter << true << 2 << true << false;
    }
    void aSecondCallDuringAPassFollowsItsMode()
    {
        QFETCH(PasseUnique::IfRunning, mode);
        QFETCH(bool, firstTurnFails);
        auto s = std::make_shared<Passes>();
        s->ouverture.start();
        const auto tour = aTurnUntilOpened(s, firstTurnFails);
        const auto first = started(s, s->passe.lancer(tour));
        const auto second = started(s, s->passe.lancer(tour, mode));
        QCoreApplication::processEvents();
        QTEST(!second->ended, "secondWaits");

        s->ouverture.finish();
        QVERIFY(waitFor([&] { return first->ended && second->ended; }));
        QCOMPARE(bool(first->failure), firstTurnFails);
        QTEST(bool(second->failure), "secondFails");
        QTEST(s->tours, "turns");
        QCOMPARE(s->auPlus, 1);
        QVERIFY(!s->passe.enCours());
    }

    void theFailureReachesTheCallerThatStartedThePass()
    {
        auto s = std::make_shared<Passes>();
        s->enPanne = true;
        const auto first = started(s, s->passe.lancer(aShortTurn(s)));
        QVERIFY(waitFor([&] { return first->ended; }));
        QCOMPARE(messageOf(first->failure), QStringLiteral("hors service"));
        QVERIFY(!s->passe.enCours());
    }

    void aSendStartedWithoutWaitingJoinsThePassTellsTheScreensAndDropsItsFailure()
    {
        auto s = std::make_shared<Passes>();
        // Kept by the passes, which the gardien must not keep alive in turn.
        s->passe.confierLesEnvoisA([kept = std::weak_ptr<Passes>(s)](
                                       QCoro::Task<> envoi) { kept.lock()->gardes.push_back(std::move(envoi)); });
        const auto tour = aShortTurn(s);
        const std::function<void()> prevenir = [s] { ++s->prevenus; };
        const auto premiere = started(s, s->passe.lancer(tour));
        s->passe.lancerSansAttendre(tour, prevenir); // recorded during the pass: it turns once more
        QCOMPARE(s->gardes.size(), std::size_t(1));
        QVERIFY(waitFor([&] { return premiere->ended; }));
        QVERIFY(!premiere->failure);
        QCOMPARE(s->tours, 2);
        QVERIFY(waitFor([&] { return s->prevenus == 1; }));

        s->enPanne = true;
        s->passe.lancerSansAttendre(tour, prevenir); // its failure reaches no one, the screens still read again
        QVERIFY(waitFor([&] { return s->prevenus == 2; }));
        QVERIFY(waitFor([&] { return !s->passe.enCours(); }));
        QCOMPARE(s->tours, 3);
    }

    void aReadWaitsForThePassInFlightAtMostTheGivenTime()
    {
        auto clock = std::make_shared<FakeClock>();
        auto s = std::make_shared<Passes>();
        const auto idle = started(s, s->passe.attendreLaFin(*clock)); // no pass: at once
        QVERIFY(idle->ended);

        s->ouverture.start();
        const auto envoi = started(s, s->passe.lancer(aTurnUntilOpened(s, false)));
        const auto lu = started(s, [](std::shared_ptr<FakeClock> c, std::shared_ptr<Passes> p) -> QCoro::Task<> {
            auto attente = p->passe.attendreLaFin(*c, 1000);
            co_await std::move(attente);
        }(clock, s));
        QCoreApplication::processEvents();
        QVERIFY(!lu->ended);
        clock->advance(1000); // the pass is stuck: the read goes on without it
        QVERIFY(waitFor([&] { return lu->ended; }));
        QVERIFY(s->passe.enCours());
        s->ouverture.finish();
        QVERIFY(waitFor([&] { return envoi->ended; }));
        QVERIFY(!envoi->failure);
        QVERIFY(!s->passe.enCours());
    }
};

QUARNET_GUILESS_TEST(TestPasseUnique)

} // namespace tst_passe_unique

#include "tst_passe_unique.moc"
