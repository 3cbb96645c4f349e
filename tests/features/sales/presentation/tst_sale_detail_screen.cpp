/*
 * Checks the detail page of a past sale: what it shows, who may invoice it, and how an invoice is
 * printed. The Fixture signs in with a given role and replaces the PDF printer with one that keeps
 * the bytes and the document name in a list. Its open() shows a sale built from JSON and returns
 * once the page has loaded and, for roles other than EMPLOYEE, once invoicing is allowed. The
 * tests then look at the page, or go through the addressee dialog and read the PDF that was kept.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "features/sales/presentation/sale_detail_screen.h"
#include "pdf_reader.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/sharing/imprimer_pdf.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_sale_detail_screen {

namespace {

// The item carries no product name, which leads the page to show it as a deleted product. The
// negative price adjustment of -250 is displayed as a minus sign followed by 250.
QJsonObject venteJson()
{
    return { { "id", "s1" }, { "clientSaleId", "c-s1" }, { "shopId", "shop-1" }, { "subtotal", 3000 },
        { "discountAmount", 0 }, { "totalAmount", 3000 }, { "currency", "XAF" },
        { "createdAt", "2026-03-02T08:00:00Z" }, { "receivedAt", "2026-03-02T08:20:00Z" },
        { "documentNumber", "V-00007" }, { "priceAdjustment", -250 },
        { "items", QJsonArray { QJsonObject { { "productId", "gone" }, { "quantity", 3 }, { "unitPrice", 1000 } } } },
        { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 3000 } } } },
        { "cashReceived", 3000 }, { "changeGiven", 0 } };
}

// The role reaches the signed-in base and is also kept, because open() waits differently for an
// employee.
struct Fixture : SignedInFixture
{
    explicit Fixture(const QString& r) : SignedInFixture(true, r), role(r), harness(QSize(1000, 900), t.clock)
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // Replaced before a screen is created, so invoices end up in the list. The fake reports
        // success at once, and no system print dialog is involved.
        t.container.overrideWith(pdfPrinterProvider, [this](ProviderContainer&) {
            return std::make_unique<PdfPrinter>([this](QByteArray bytes, QString nom) -> QCoro::Task<PdfPrintResult> {
                printed.append({ bytes, nom });
                co_return PdfPrintResult { true, {} };
            });
        });
    }
    void open(const QJsonObject& sale)
    {
        screen = new SaleDetailScreen(t.container, boutiqueDeLOrganisation(), Sale::fromJson(sale));
        // The spy is attached before the page is shown, so a load that finishes immediately is
        // still recorded.
        QSignalSpy loaded(screen.data(), &SaleDetailScreen::loaded);
        harness.show(screen);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        // The right to invoice can arrive after the sale has loaded. An employee does not get it,
        // so waiting there would run to the ceiling and fail.
        if (role != "EMPLOYEE")
            QVERIFY(waitFor([this] { return screen->peutFacturer(); }));
        harness.settle();
    }

    QString role;
    ScreenHarness harness;
    QPointer<SaleDetailScreen> screen;
    QList<QPair<QByteArray, QString>> printed;
};

} // namespace

class TestSaleDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    void showsTheSaleAsTheServerGaveIt()
    {
        Fixture f("EMPLOYEE");
        f.open(venteJson());
        QVERIFY(f.harness.shows("Produit supprimé × 3"));
        QVERIFY(f.harness.shows("Synchronisée le 02/03/2026"));
        QVERIFY(f.harness.shows("Écart avec le prix catalogue"));
        QVERIFY(f.harness.shows("- " + formatMoneyForDocument(250, "XAF")));
        QVERIFY(f.harness.shows("Reçu en espèces"));
        QVERIFY(!f.harness.shows("Monnaie rendue"));
        QVERIFY(f.harness.find("ticket-imprimer"));
        // For an employee the invoice button does not exist at all, whereas a sale without a
        // number has it but disabled.
        QVERIFY(!f.harness.find("facture-pdf"));
        QVERIFY(!f.harness.shows("TICKET DE CAISSE"));
    }

    void invoiceAsksTheAddresseeThenPrints()
    {
        Fixture f("OWNER");
        f.open(venteJson());
        QVERIFY(f.harness.shows("TICKET DE CAISSE"));
        QVERIFY(f.harness.find<QPushButton>("facture-pdf")->isEnabled());
        // Cancelling the addressee produces nothing.
        QVERIFY(f.harness.click("facture-imprimer"));
        QVERIFY(waitFor([&] { return f.harness.find("client-facture-nom") != nullptr; }));
        QVERIFY(f.harness.shows("Au nom de qui ?"));
        // Popping the dialog without an answer stands for cancelling. The page must also stop
        // being busy, or the second click below would have no effect.
        f.harness.navigator()->pop();
        f.harness.settle();
        QVERIFY(f.printed.isEmpty());
        QVERIFY(!f.screen->invoiceBusy());

        QVERIFY(f.harness.click("facture-imprimer"));
        QVERIFY(waitFor([&] { return f.harness.find("client-facture-nom") != nullptr; }));
        // Continuing with no name shows the message and keeps the dialog open, so the name can be
        // typed in the same field.
        QVERIFY(f.harness.click("client-facture-continuer"));
        QVERIFY(f.harness.shows("Indiquez le nom du client"));
        f.harness.find<QLineEdit>("client-facture-nom")->setText("Garage Moderne");
        QSignalSpy done(f.screen.data(), &SaleDetailScreen::documentFinished);
        QVERIFY(f.harness.click("client-facture-continuer"));
        QVERIFY(!done.isEmpty() || done.wait(quarnetWaitCeilingMs));
        // A single document in the list confirms that neither the cancelled attempt nor the empty
        // name printed one.
        QCOMPARE(f.printed.size(), 1);
        // The document name is built from the sale's number, V-00007.
        QCOMPARE(f.printed.first().second, QStringLiteral("facture-V-00007"));
        PdfReader reader(f.printed.first().first);
        QVERIFY(reader.text(0).contains("Garage Moderne"));
        // The sale gives no name for its product, so either generic label is accepted on the
        // invoice.
        QVERIFY(reader.text(0).contains("Produit supprimé") || reader.text(0).contains("Article"));
    }

    // open() still waits for the right to invoice here, so the disabled button comes from the
    // missing document number and not from the role.
    void unnumberedSaleCannotBeInvoiced()
    {
        Fixture f("SHOP_MANAGER");
        QJsonObject sale = venteJson();
        sale.remove("documentNumber");
        f.open(sale);
        QVERIFY(!f.harness.find<QPushButton>("facture-pdf")->isEnabled());
        QVERIFY(f.harness.shows("Disponible une fois la vente synchronisée"));
    }
};

QUARNET_TEST(TestSaleDetailScreen)

} // namespace tst_sale_detail_screen

#include "tst_sale_detail_screen.moc"
