/*
 * Checks how custom units are listed and created through the repository, against a fake server and
 * a temporary database. Each test builds its own database and container, then scripts the server's
 * answers and switches connectivity to choose the path taken. Listing falls back to the last good
 * list when the network or the answer fails, whereas creation needs the network. The tests share
 * no state of their own, but steps inside a test depend on the requests and cached list left by
 * earlier ones.
 */
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/units_of_measure.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>

namespace tst_custom_unit_repository {

namespace {

const QString unitsPath = QStringLiteral("/api/organizations/org-1/custom-units");

// Builds one unit as the server would send it. The flags are fixed, so a test that checks
// splitting or decimals relies on these values.
QJsonObject unitJson(const QString& id, const QString& name)
{
    return { { "id", id }, { "name", name }, { "decimalQuantity", false }, { "requiresPackagingSize", true },
        { "retailUnitLabel", "tas" } };
}

QStringList names(const QList<CustomUnit>& units)
{
    return valeursDe(units, &CustomUnit::name);
}

} // namespace

class TestCustomUnitRepository : public QObject
{
    Q_OBJECT
private slots:
    void listedOnlineThenFromTheDevice()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        CustomUnitRepository& repo = t.container.read(customUnitRepositoryProvider);
        // u-2 comes before u-1, so the comparisons below, which are order-sensitive, would fail if
        // the list were sorted by id.
        t.server.on("GET", unitsPath,
            FakeResponse::json(QJsonArray { unitJson("u-2", "Bassine"), unitJson("u-1", "Seau de 5 L") }));
        const QList<CustomUnit> units = await(repo.listCustomUnits("org-1"));
        QCOMPARE(names(units), (QStringList { "Bassine", "Seau de 5 L" }));
        // The lookups that follow receive only an id, so the units must be registered first.
        registerCustomUnits(units);
        QCOMPARE(unitLabelFor("u-2"), QStringLiteral("Bassine"));
        QVERIFY(unitAllowsRetailSplitting("u-2"));
        QVERIFY(!effectiveQuantityAllowsDecimal(3.0, "u-2"));

        t.connectivity.setOnline(false);
        QCOMPARE(names(await(repo.listCustomUnits("org-1"))), (QStringList { "Bassine", "Seau de 5 L" }));
        // A malformed answer never replaces the last good list.
        t.connectivity.setOnline(true);
        // The object has an id but no name, which makes the answer unusable even though the
        // request itself succeeds.
        t.server.on("GET", unitsPath, FakeResponse::json(QJsonArray { QJsonObject { { "id", "x" } } }));
        QCOMPARE(names(await(repo.listCustomUnits("org-1"))), (QStringList { "Bassine", "Seau de 5 L" }));
        // Two GETs: the first listing and the malformed one. The offline listing in between sent
        // nothing.
        QCOMPARE(t.server.count("GET", unitsPath), 2);
    }

    void neverListedOfflineSaysSo()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t(false);
        // Nothing was listed beforehand, so there is no saved list to fall back on and the call
        // must fail with a message fit for the user.
        const std::exception_ptr failure
            = failureOf(t.container.read(customUnitRepositoryProvider).listCustomUnits("org-1"));
        QCOMPARE(messageOf(failure),
            QStringLiteral("Hors ligne : les unités personnalisées n’ont pas encore été chargées sur ce téléphone."));
        QCOMPARE(t.server.requestCount(), 0);
    }

    void createdOnlineOnly()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        CustomUnitRepository& repo = t.container.read(customUnitRepositoryProvider);
        t.server.on("GET", unitsPath, FakeResponse::json(QJsonArray { unitJson("u-1", "Seau de 5 L") }));
        // Fills the cache, so that later steps can tell whether a creation kept or dropped it.
        await(repo.listCustomUnits("org-1"));

        t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(repo.createCustomUnit("org-1", "Bassine", false, true))),
            QStringLiteral("Hors ligne : impossible de créer cette unité personnalisée."));
        // The offline attempt is rejected before any request leaves, and is not sent later either:
        // the first POST recorded below is the refused one.
        QCOMPARE(t.server.count("POST", unitsPath), 0);

        t.connectivity.setOnline(true);
        t.server.on("POST", unitsPath, FakeResponse::json(QJsonObject { { "message", "Ce nom existe déjà." } }, 409));
        const std::exception_ptr refused = failureOf(repo.createCustomUnit("org-1", "Seau de 5 L", false, false));
        QVERIFY(refused);
        // Refused: the cached list stays.
        t.connectivity.setOnline(false);
        QCOMPARE(names(await(repo.listCustomUnits("org-1"))), QStringList { "Seau de 5 L" });

        t.connectivity.setOnline(true);
        t.server.on("POST", unitsPath, FakeResponse::json(unitJson("u-9", "Bassine"), 201));
        const CustomUnit created
            = await(repo.createCustomUnit("org-1", "Bassine", false, true, "Nombre de tas", "tas"));
        QCOMPARE(created.id, QStringLiteral("u-9"));
        // last() is the accepted creation, with both optional labels in its body.
        QCOMPARE(t.server.requestsTo("POST", unitsPath).last().json().toObject(),
            (QJsonObject { { "name", "Bassine" }, { "decimalQuantity", false }, { "requiresPackagingSize", true },
                { "packagingSizeLabel", "Nombre de tas" }, { "retailUnitLabel", "tas" } }));
        // first() is the creation refused with 409, made without labels: their keys are left out
        // rather than sent empty. QJsonObject returns keys sorted, hence the alphabetical order.
        QCOMPARE(t.server.requestsTo("POST", unitsPath).first().json().toObject().keys(),
            (QStringList { "decimalQuantity", "name", "requiresPackagingSize" }));
        // The next listing asks the server; offline there is nothing left to show.
        t.connectivity.setOnline(false);
        // A successful creation drops the cached list, which would otherwise lack u-9, so this
        // offline listing fails where the one after the refusal succeeded.
        QVERIFY(failureOf(repo.listCustomUnits("org-1")));
    }
};

QUARNET_GUILESS_TEST(TestCustomUnitRepository)

} // namespace tst_custom_unit_repository

#include "tst_custom_unit_repository.moc"
