/*
 * Checks that registering the sales feature makes its menu section and its linked screens
 * available by key, and that each one builds the right screen from its arguments. One container,
 * one server and one harness serve the whole test, so requests pile up from step to step.
 * Registration has to come before the menu is asked for anything.
 */
#include "boutique_de_test.h"
#include "features/sales/presentation/sale_detail_screen.h"
#include "features/sales/presentation/sales_history_screen.h"
#include "features/sales/presentation/sales_registration.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_sales_registration {

namespace {

// A minimal cash sale, with no items and no debt.
QJsonObject venteJson(const QString& id)
{
    return { { "id", id }, { "clientSaleId", QString("c-" + id) }, { "shopId", "shop-1" }, { "subtotal", 500 },
        { "totalAmount", 500 }, { "currency", "XAF" }, { "createdAt", "2026-03-02T08:00:00Z" },
        { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 500 } } } } };
}

} // namespace

class TestSalesRegistration : public QObject
{
    Q_OBJECT
private slots:
    void menuSectionAndLinkedScreens()
    {
        TemporaryDatabase db;
        TestContainer t;
        t.signIn();
        connaitreLesBoutiques(db.open(), { "shop-1" });
        // Only s1 and s2 can be found in the history; s9 and "nope" below are left out on purpose.
        t.server.on(
            "GET", "/api/shops/shop-1/sales", FakeResponse::json(QJsonArray { venteJson("s1"), venteJson("s2") }));
        enregistrerVentes(t.container);
        RegistreDuMenu& menu = t.container.read(registreDuMenuProvider);
        ScreenHarness harness(QSize(1000, 800), t.clock);

        const ContexteDuMenu context { &t.container, QVariant::fromValue(boutiqueDeLOrganisation()), {} };
        harness.show(menu.section(SectionMenu::ventes)(context));
        QVERIFY(qobject_cast<SalesHistoryScreen*>(harness.navigator()->top()));

        const auto detail = menu.ecranLie("detail-vente");
        QVERIFY(detail);
        // The whole sale is handed over, so no lookup is needed: the screen is there at once,
        // although the server does not list s9.
        harness.show(detail(
            t.container, { { "shop", QVariant::fromValue(boutiqueDeLOrganisation()) }, { "sale", venteJson("s9") } }));
        QVERIFY(qobject_cast<SaleDetailScreen*>(harness.navigator()->top()));
        // Known only by its identifier: found in the shop's history.
        harness.show(
            detail(t.container, { { "shop", QVariant::fromValue(boutiqueDeLOrganisation()) }, { "saleId", "s2" } }));
        // Here the detail screen appears inside the widget on top, once the search has ended.
        // Hence the polling and findChild(), where the case above could cast the top widget
        // itself.
        QTRY_VERIFY(harness.navigator()->top()->findChild<SaleDetailScreen*>());
        harness.show(
            detail(t.container, { { "shop", QVariant::fromValue(boutiqueDeLOrganisation()) }, { "saleId", "nope" } }));
        // An identifier the history does not contain ends in a message, not in an endless wait or
        // an empty sale.
        QTRY_VERIFY(harness.shows("Cette vente est introuvable sur cet appareil."));

        const auto history = menu.ecranLie("historique-ventes");
        QVERIFY(history);
        harness.show(history(
            t.container, { { "shop", QVariant::fromValue(boutiqueDeLOrganisation()) }, { "paymentMethod", "CASH" } }));
        // Guards the next check: last() must not be called on an empty list.
        QTRY_VERIFY(!t.server.requestsTo("GET", "/api/shops/shop-1/sales").isEmpty());
        // Earlier screens may have asked the same route without a filter, so only the newest
        // request counts, and it is polled until it carries the payment method.
        QTRY_VERIFY(t.server.requestsTo("GET", "/api/shops/shop-1/sales").last().query.queryItemValue("paymentMethod")
            == "CASH");
    }
};

QUARNET_TEST(TestSalesRegistration)

} // namespace tst_sales_registration

#include "tst_sales_registration.moc"
