#include "core/sync/freed_elsewhere.h"
#include "test_registry.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

namespace tst_freed_elsewhere {

// Says on which thread it was destroyed.
struct Witness
{
    explicit Witness(std::shared_ptr<std::atomic<QThread*>> destroyedOn) : destroyedOn(std::move(destroyedOn)) { }
    ~Witness() { destroyedOn->store(QThread::currentThread()); }
    std::shared_ptr<std::atomic<QThread*>> destroyedOn;
};

class TestFreedElsewhere : public QObject
{
    Q_OBJECT
private slots:
    // The interface thread letting go of the last copy (a catalogue replaced on screen) must not pay for
    // destroying it; a copy still held elsewhere keeps it alive.
    void theLastHolderOnTheInterfaceThreadDoesNotDestroyIt()
    {
        auto destroyedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        std::shared_ptr<const Witness> first = makeFreedElsewhere<const Witness>(destroyedOn);
        std::shared_ptr<const Witness> second = first;
        first.reset();
        QTest::qWait(20);
        QCOMPARE(destroyedOn->load(), nullptr);
        second.reset();
        QTRY_VERIFY(destroyedOn->load() != nullptr);
        QVERIFY(destroyedOn->load() != QThread::currentThread());
    }

    // A value handed over to be let go of (a copy's replaced lists) is freed on a pool thread too.
    void aValueReleasedElsewhereIsFreedOffThisThread()
    {
        auto destroyedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        releaseElsewhere(std::make_shared<const Witness>(destroyedOn));
        QTRY_VERIFY(destroyedOn->load() != nullptr);
        QVERIFY(destroyedOn->load() != QThread::currentThread());
    }
};

QUARNET_GUILESS_TEST(TestFreedElsewhere)

} // namespace tst_freed_elsewhere

#include "tst_freed_elsewhere.moc"
