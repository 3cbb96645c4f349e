/*
 * Runs a guided count through mettreLeComptageEnFile, handing it a queueing task that either
 * succeeds or fails, then compares the reported issue with what the sync queue and the rayon's
 * progress table really hold. Each row opens its own temporary database and container, so nothing
 * carries over between cases. Losing the progress table must still report the count as queued,
 * while a failed queueing must leave both the queue and the progress empty.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/inventory/data/guided_count.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "produit_de_test.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>
#include <stdexcept>

namespace tst_guided_count {

namespace {

const QString shop = QStringLiteral("shop-1");

// Stands in for a queueing that fails. "right" throws the refusal type that has its own text;
// another value, such as "failed", throws a plain runtime_error.
QCoro::Task<> refuse(QString how)
{
    if (how == "right")
        throw CorrectionDeStockRefusee();
    throw std::runtime_error("disk full");
    // Never reached, but it makes this function a coroutine: the exception is then held in the
    // task and rethrown where it is awaited, instead of escaping from the call itself.
    co_return;
}

} // namespace

class TestGuidedCount : public QObject
{
    Q_OBJECT
private slots:
    // A count is queued or not at all; once queued it is done, whatever became of the rayon's progress.
    void aCountIsQueuedThenKeptAsTheRayonsProgress_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<bool>("progressKept");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("message");
        const QString lost = "Comptage enregistré : le stock sera corrigé. Seule la progression du rayon n’a pas pu "
                             "être gardée sur ce téléphone : ne recomptez pas ce produit.";
        QTest::newRow("queued and kept") << "queued" << true << true << QString();
        QTest::newRow("queued, progress lost") << "queued" << false << true << lost;
        QTest::newRow("right refused") << "right" << true << false << CorrectionDeStockRefusee::texte();
        QTest::newRow("failed") << "failed" << true << false
                                << "Le comptage n’a pas pu être enregistré sur ce téléphone. Réessayez.";
    }
    void aCountIsQueuedThenKeptAsTheRayonsProgress()
    {
        QFETCH(QString, movement);
        QFETCH(bool, progressKept);
        TemporaryDatabase database;
        TestContainer t;
        LocalDatabase& local = database.open();
        t.signIn();
        connaitreLesBoutiques(local, { shop });
        // Dropping the table once the database is open makes the progress write fail while the
        // queue still works.
        if (!progressKept)
            await(local.execute("DROP TABLE inventory_count_progress"));
        InventoryRepository& stock = t.container.read(inventoryRepositoryProvider);
        Product product = produitDeTest("p-1", 5, 0);
        // The spaces are deliberate: progress is read back below under "Boissons", so it is found
        // only if the category was trimmed before being stored.
        product.category = " Boissons ";

        QCoro::Task<> queueing = movement == "queued"
            ? stock.recordAdjustment(shop, product.id, 4, QString("Inventaire guidé — Boissons"))
            : refuse(movement);
        const IssueDuComptage issue = await(mettreLeComptageEnFile(stock, std::move(queueing), shop, product, 4));

        QTEST(issue.enFile, "queued");
        QTEST(issue.message.value_or(QString()), "message");
        QCOMPARE(
            await(t.container.read(syncQueueServiceProvider).pendingOperations(shop)).size(), issue.enFile ? 1 : 0);
        // The table is gone in this case, so reading progress back would throw.
        if (!progressKept)
            return;
        const QList<CountProgressEntry> progress = await(stock.countProgressForCategory(shop, "Boissons"));
        QCOMPARE(progress.size(), issue.enFile ? 1 : 0);
        if (issue.enFile) {
            // 4 is the quantity handed in as counted; 5 is the stock the product was built with.
            QCOMPARE(progress.first().countedQuantity, 4.0);
            QCOMPARE(progress.first().systemQuantity, 5.0);
        }
    }
};

QUARNET_GUILESS_TEST(TestGuidedCount)

} // namespace tst_guided_count

#include "tst_guided_count.moc"
