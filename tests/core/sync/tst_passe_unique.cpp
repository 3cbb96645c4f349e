/*
 * Checks that overlapping calls share one running pass: a call made during a pass makes it turn
 * once more, however many ask, and waits for that turn. A failure reaches the caller and leaves
 * the object free again.
 */
#include "core/sync/passe_unique.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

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
        // The timer keeps each turn open for 30 ms, long enough for the other calls to arrive
        // during the first.
        std::function<QCoro::Task<>()> tour = [&tours]() -> QCoro::Task<> {
            ++tours;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            co_await timer;
        };
        auto first = passe.lancer(tour);
        QVERIFY(passe.enCours());
        // State comes in as parameters, not captures: this temporary lambda is gone while its
        // coroutine is still suspended.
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

    void theFailureReachesTheCallerThatStartedThePass()
    {
        PasseUnique passe;
        std::function<QCoro::Task<>()> tour = []() -> QCoro::Task<> {
            // The co_return below makes this a coroutine, so the exception travels in the task.
            throw std::runtime_error("hors service");
            co_return;
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(passe.lancer(tour)));
        QVERIFY(!passe.enCours());
    }
};

QUARNET_GUILESS_TEST(TestPasseUnique)

} // namespace tst_passe_unique

#include "tst_passe_unique.moc"
