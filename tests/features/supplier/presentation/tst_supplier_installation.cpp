/*
 * Checks what installing the supplier feature adds to a container: the descriptions of its pending
 * operations and its sync step. Each row gives an operation type and a payload, and the test reads
 * back the detail text shown for them. The label and the abandon warning must be the same as those
 * of the shared functions.
 */
#include "core/formatting/money_format.h"
#include "core/sync/sync_steps.h"
#include "features/supplier/presentation/supplier_installation.h"
#include "shared/sync/operation_descriptions.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QTest>

namespace tst_supplier_installation {

class TestSupplierInstallation : public QObject
{
    Q_OBJECT
private slots:
    void pendingOperationsShowWhatEachSupplierChangeIs_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("detail");
        // The name is trimmed before it is shown.
        QTest::newRow("new supplier") << "SUPPLIER_CREATED" << QJsonObject { { "name", " CAMI " } } << "CAMI";
        QTest::newRow("payment") << "SUPPLIER_PAYMENT_RECORDED"
                                 << QJsonObject { { "invoiceId", "f1" }, { "amount", 25000 } } << formatAmount(25000);
        // Without an amount there is no detail, rather than a payment of zero.
        QTest::newRow("payment without amount") << "SUPPLIER_PAYMENT_RECORDED" << QJsonObject {} << QString();
        QTest::newRow("order sent") << "SUPPLIER_ORDER_SENT" << QJsonObject { { "orderId", "o1" } } << QString();
    }
    void pendingOperationsShowWhatEachSupplierChangeIs()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, detail);
        TemporaryDatabase db;
        TestContainer t;
        // The installation must come before the providers are read, since the descriptions and the
        // step are looked up right after it.
        installerLesFournisseurs(t.container);
        const DescriptionsDOperations& descriptions = t.container.read(descriptionsDOperationsProvider);
        PendingOperation operation;
        operation.operationType = type;
        operation.payload = payload;
        // No detail and an empty detail count as the same here, which lets the rows expect an
        // empty string for both.
        QCOMPARE(descriptions.detail(operation, {}).value_or(QString()), detail);
        QCOMPARE(descriptions.libelle(type), libelleOperation(type));
        QCOMPARE(descriptions.avertissement(type), avertissementAbandon(type));
        // The step is found by its name, so renaming it where it is registered breaks this check.
        QVERIFY(t.container.read(syncStepsProvider).find("fournisseur"));
    }
};

QUARNET_GUILESS_TEST(TestSupplierInstallation)

} // namespace tst_supplier_installation

#include "tst_supplier_installation.moc"
