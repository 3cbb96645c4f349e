/*
 * Exercises the product picker as a form field and as a sheet shown on its own. The field opens
 * the sheet, the sheet filters its entries by the typed text, and a chosen or newly created entry
 * comes back through the field's callback and value(). Sheets open and answer asynchronously, so
 * the tests poll with waitFor() or settle the harness before they look. Widgets are found by
 * object name, such as produit- followed by the entry's id for a row.
 */
#include "screen_test.h"
#include "shared/widgets/form.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/product_picker.h"
#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

namespace tst_product_picker {

namespace {

// The name and, when there is one, the barcode are the searched texts. The id doubles as the
// payload, so a test can tell that the payload came back with its entry.
ProductPickerEntry article(const QString& id, const QString& name, const QString& barcode = {})
{
    QStringList searched { name };
    if (!barcode.isEmpty())
        searched << barcode;
    return { id, name, QStringLiteral("1 500 F"), searched, QVariant(id) };
}

} // namespace

class TestProductPicker : public QObject
{
    Q_OBJECT
private slots:
    void fieldPicksCreatesAndValidates()
    {
        ScreenHarness harness;
        auto* form = new Form;
        auto* layout = new QVBoxLayout(form);
        QList<ProductPickerEntry> picks;
        QStringList typedForCreation;
        ProductPickerField::Options options;
        // An empty string means valid; with no product picked the validator receives an empty
        // optional and returns the message.
        options.validator = [](const std::optional<ProductPickerEntry>& p) {
            return p ? QString() : QStringLiteral("Choisissez un produit.");
        };
        // The answer decides what the sheet does next: nothing leaves it open, an entry is picked
        // and closes it. Both branches are used below, first with blank text and then with a name.
        options.onCreer = [&typedForCreation](QString typed) -> QCoro::Task<std::optional<ProductPickerEntry>> {
            typedForCreation << typed;
            if (typed.isEmpty())
                co_return std::nullopt;
            co_return article("new", typed);
        };
        auto* field = new ProductPickerField(
            "produit", [&picks](const ProductPickerEntry& p) { picks << p; },
            { article("p1", "Lait concentré", "3017620422003"), article("p2", "Riz parfumé") }, std::nullopt, options);
        layout->addWidget(field);
        harness.show(form);
        QVERIFY(harness.shows("Appuyer pour choisir"));
        QVERIFY(harness.shows("Produit"));
        // A field among fields: white, its grey prompt readable, not a button filled with the primary colour.
        QWidget* frame = harness.find("produit-cadre");
        QCOMPARE(frame->grab().toImage().pixelColor(frame->width() - 60, frame->height() / 2), QColor(Qt::white));
        QVERIFY(!validerEtMontrer(form));
        QVERIFY(harness.shows("Choisissez un produit."));

        // Dismissing leaves the field alone.
        QVERIFY(harness.click("produit-cadre"));
        QVERIFY(waitFor([&] { return harness.find("product-picker") != nullptr; }));
        QVERIFY(harness.shows("Choisir un produit"));
        QVERIFY(harness.shows("1 500 F"));
        // Popping the sheet is the dismissal: the pick callback must not run and the value stays
        // empty.
        harness.navigator()->pop();
        harness.settle();
        QVERIFY(picks.isEmpty() && !field->value());

        // A blank search offers a new product; the callback gets the empty text and nothing closes.
        QVERIFY(harness.click("produit-cadre"));
        QVERIFY(waitFor([&] { return harness.find("creer-produit") != nullptr; }));
        QVERIFY(harness.shows("Créer un nouveau produit"));
        QVERIFY(harness.click("creer-produit"));
        harness.settle();
        QCOMPARE(typedForCreation, QStringList { "" });
        // The callback answered nothing for the empty text, so the sheet has to be there still.
        QVERIFY(harness.find("product-picker"));

        // The search matches names and barcodes, case ignored.
        auto* search = harness.find<QLineEdit>("recherche-produit-choix");
        search->setText("RIZ");
        harness.settle();
        QVERIFY(harness.find("produit-p2") && !harness.find("produit-p1"));
        // The offer repeats the text as typed, in capitals, though the match ignores case.
        QVERIFY(harness.shows("Créer « RIZ »"));
        // The first digits of p1's barcode, 3017620422003; p2 has no barcode and drops out.
        search->setText("30176");
        harness.settle();
        QVERIFY(harness.find("produit-p1") && !harness.find("produit-p2"));
        search->setText("pain");
        harness.settle();
        QVERIFY(harness.shows("Aucun produit ne correspond à cette recherche."));
        search->setText("Lait");
        harness.settle();
        QVERIFY(harness.click("produit-p1"));
        // The pick reaches the callback some time after the click, hence the polling.
        QVERIFY(waitFor([&] { return picks.size() == 1; }));
        QCOMPARE(picks[0].id, "p1");
        QCOMPARE(picks[0].payload.toString(), "p1");
        QCOMPARE(field->value()->id, "p1");
        QVERIFY(harness.shows("Appuyer pour choisir")); // the screen gives the pick back on its next build
        // value() already holds the pick, but the text drawn in the frame changes only with
        // setShown().
        field->setShown(picks[0]);
        QVERIFY(harness.shows("Lait concentré"));
        QVERIFY(validerEtMontrer(form));

        // A created product is picked.
        QVERIFY(harness.click("produit-cadre"));
        QVERIFY(waitFor([&] { return harness.find("recherche-produit-choix") != nullptr; }));
        harness.find<QLineEdit>("recherche-produit-choix")->setText("  Savon noir ");
        QVERIFY(harness.click("creer-produit"));
        QVERIFY(waitFor([&] { return picks.size() == 2; }));
        // The callback gets the text without its outer blanks: "  Savon noir " arrives as "Savon
        // noir".
        QCOMPARE(typedForCreation.last(), "Savon noir");
        QCOMPARE(field->value()->id, "new");
        QVERIFY(!harness.find("product-picker"));
    }

    // A catalogue of thousands builds the rows in view, when the sheet opens and at each keystroke.
    void aLongCatalogueBuildsOnlyTheRowsInView()
    {
        ScreenHarness harness;
        QList<ProductPickerEntry> entries;
        // Barcodes are 61 followed by the index padded to 8 digits, so entry 19999 has 6100019999.
        for (int i = 0; i < 20'000; ++i)
            entries.append(article(QStringLiteral("p%1").arg(i), QStringLiteral("Produit %1").arg(i),
                QStringLiteral("61%1").arg(i, 8, 10, QChar('0'))));
        auto* sheet = new ProductPickerSheet(entries, QStringLiteral("Choisir un produit"));
        harness.show(sheet);
        // Settles first so that pending row building is done, then counts. The anchored pattern
        // keeps out names that merely contain produit, such as creer-produit.
        const auto rows = [&] {
            harness.settle();
            return sheet->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^produit-"))).size();
        };
        QVERIFY(harness.find("produit-p0"));
        QVERIFY2(rows() < 60, qPrintable(QString::number(rows())));

        auto* search = harness.find<QLineEdit>("recherche-produit-choix");
        // This text starts 11,111 names (1, 10 to 19, 100 to 199, 1000 to 1999, 10000 to 19999),
        // so the short row count below comes from building only what is in view, not from a short
        // result.
        search->setText(QStringLiteral("Produit 1"));
        QVERIFY(harness.find("produit-p1"));
        QVERIFY2(rows() < 60, qPrintable(QString::number(rows())));
        // A whole barcode, which belongs to the last entry alone.
        search->setText(QStringLiteral("6100019999"));
        QCOMPARE(rows(), 1);
        QVERIFY(harness.find("produit-p19999"));
        search->clear();
        QVERIFY(harness.find("produit-p0"));
    }

    void emptyCatalogueWithoutCreation()
    {
        ScreenHarness harness;
        harness.show(new QLabel("Accueil"));
        // The outer optional tells whether the sheet has answered, the inner one whether the
        // answer holds a product. A plain optional could not tell a dismissal from no answer yet.
        std::optional<std::optional<ProductPickerEntry>> answer;
        // The closure is a temporary that is gone once this statement ends, while the coroutine is
        // still suspended in co_await. It therefore captures nothing and takes all it needs as
        // parameters, which live in the coroutine's frame; the reference points at the test's own
        // variable.
        auto showing = [](QWidget* context, std::optional<std::optional<ProductPickerEntry>>& out) -> QCoro::Task<> {
            auto sheet = ProductPickerSheet::show(context, {}, "Choisir un produit");
            out = co_await std::move(sheet);
        }(harness.navigator()->top(), answer);
        QVERIFY(waitFor([&] { return harness.find("product-picker") != nullptr; }));
        QVERIFY(harness.shows("Aucun produit dans ce catalogue."));
        // No creation callback was given, so no creation button is offered.
        QVERIFY(!harness.find("creer-produit"));
        harness.navigator()->pop();
        QVERIFY(waitFor([&] { return answer.has_value(); }));
        QVERIFY(!answer->has_value());
    }
};

QUARNET_TEST(TestProductPicker)

} // namespace tst_product_picker

#include "tst_product_picker.moc"
