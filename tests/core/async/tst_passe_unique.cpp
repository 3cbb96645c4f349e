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
#include <stdexcept>
#include <vector>

Q_DECLARE_METATYPE(PasseUnique::IfRunning)

namespace tst_passe_unique {

class TestPasseUnique : public QObject
{
    Q_OBJECT
private slots:
    void aCallDuringAPassMakesItTurnOnceMoreAndWaitsForThatTurn()
    {
        PasseUnique passe;
        int tours = 0;
        bool secondEnded = false;
        std::function<QCoro::Task<>()> tour = [&tours]() -> QCoro::Task<> {
            ++tours;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            co_await timer;
        };
        auto first = passe.lancer(tour);
        QVERIFY(passe.enCours());
        [](PasseUnique& p, std::function<QCoro::Task<>()> t, bool& ended) -> QCoro::Task<> {
            auto joining = p.lancer(t);
            co_await std::move(joining);
            ended = true;
        }(passe, tour, secondEnded);
        auto third = passe.lancer(tour); // asked again during the same pass: still one more turn only
        await(std::move(first));
        await(std::move(third));
        QVERIFY(secondEnded);
        QCOMPARE(tours, 2);
        QVERIFY(!passe.enCours());

        await(passe.lancer(tour)); // after the end: a new pass
        QCOMPARE(tours, 3);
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
        PasseUnique passe;
        QPromise<void> ouverture;
        ouverture.start();
        int tours = 0;
        int enMemeTemps = 0;
        int auPlus = 0;
        std::function<QCoro::Task<>()> tour = [&]() -> QCoro::Task<> {
            const bool echoue = ++tours == 1 && firstTurnFails;
            auPlus = std::max(auPlus, ++enMemeTemps);
            QFuture<void> ouverte = ouverture.future();
            co_await ouverte;
            --enMemeTemps;
            if (echoue)
                throw std::runtime_error("hors service");
        };
        auto first = passe.lancer(tour);
        bool secondEnded = false;
        std::exception_ptr secondFailure;
        [](PasseUnique& p, std::function<QCoro::Task<>()> t, PasseUnique::IfRunning m, bool& ended,
            std::exception_ptr& failure) -> QCoro::Task<> {
            try {
                auto second = p.lancer(t, m);
                co_await std::move(second);
            } catch (...) {
                failure = std::current_exception();
            }
            ended = true;
        }(passe, tour, mode, secondEnded, secondFailure);
        QCoreApplication::processEvents();
        QTEST(!secondEnded, "secondWaits");

        ouverture.finish();
        QCOMPARE(bool(failureOf(std::move(first))), firstTurnFails);
        QTRY_VERIFY(secondEnded);
        QTEST(bool(secondFailure), "secondFails");
        QTEST(tours, "turns");
        QCOMPARE(auPlus, 1);
        QVERIFY(!passe.enCours());
    }

    void theFailureReachesTheCallerThatStartedThePass()
    {
        PasseUnique passe;
        std::function<QCoro::Task<>()> tour = []() -> QCoro::Task<> {
            throw std::runtime_error("hors service");
            co_return;
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(passe.lancer(tour)));
        QVERIFY(!passe.enCours());
    }

    void aSendStartedWithoutWaitingJoinsThePassTellsTheScreensAndDropsItsFailure()
    {
        PasseUnique passe;
        std::vector<QCoro::Task<>> gardes;
        passe.confierLesEnvoisA([&gardes](QCoro::Task<> envoi) { gardes.push_back(std::move(envoi)); });
        int tours = 0;
        int prevenus = 0;
        bool enPanne = false;
        std::function<QCoro::Task<>()> tour = [&tours, &enPanne]() -> QCoro::Task<> {
            ++tours;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            co_await timer;
            if (enPanne)
                throw std::runtime_error("hors service");
        };
        const std::function<void()> prevenir = [&prevenus] { ++prevenus; };
        auto premiere = passe.lancer(tour);
        passe.lancerSansAttendre(tour, prevenir); // recorded during the pass: it turns once more
        QCOMPARE(gardes.size(), std::size_t(1));
        await(std::move(premiere));
        QCOMPARE(tours, 2);
        QTRY_COMPARE(prevenus, 1);

        enPanne = true;
        passe.lancerSansAttendre(tour, prevenir); // its failure reaches no one, the screens still read again
        QTRY_COMPARE(prevenus, 2);
        QVERIFY(!passe.enCours());
        QCOMPARE(tours, 3);
    }

    void aReadWaitsForThePassInFlightAtMostTheGivenTime()
    {
        FakeClock clock;
        PasseUnique passe;
        await(passe.attendreLaFin(clock)); // no pass: at once

        QPromise<void> finDuTour;
        finDuTour.start();
        std::function<QCoro::Task<>()> tour = [&finDuTour]() -> QCoro::Task<> {
            QFuture<void> fin = finDuTour.future();
            co_await fin;
        };
        auto envoi = passe.lancer(tour);
        bool lu = false;
        [](PasseUnique& p, Clock& c, bool& fini) -> QCoro::Task<> {
            auto attente = p.attendreLaFin(c, 1000);
            co_await std::move(attente);
            fini = true;
        }(passe, clock, lu);
        QCoreApplication::processEvents();
        QVERIFY(!lu);
        clock.advance(1000); // the pass is stuck: the read goes on without it
        QTRY_VERIFY(lu);
        QVERIFY(passe.enCours());
        finDuTour.finish();
        await(std::move(envoi));
        QVERIFY(!passe.enCours());
    }
};

QUARNET_GUILESS_TEST(TestPasseUnique)

} // namespace tst_passe_unique

#include "tst_passe_unique.moc"
