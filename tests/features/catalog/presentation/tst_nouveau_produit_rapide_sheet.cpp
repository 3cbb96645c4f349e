/*
 * Opens the quick new-product sheet over a plain page, fills its fields by object name and checks
 * what it hands back. A small coroutine shows the sheet and stores its answer when it closes,
 * while the test polls that variable. The first test runs once per data row, covering accepted
 * input and input that keeps the sheet open with an error; the second types real keys and then
 * dismisses the sheet.
 */
#include "features/catalog/presentation/nouveau_produit_rapide_sheet.h"
#include "screen_test.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tst_nouveau_produit_rapide_sheet {

namespace {

using Reponse = std::optional<std::optional<NouveauProduitRapide>>;

// Called without being awaited: a QCoro task starts at once, runs up to the co_await and resumes
// when the sheet closes, even though the returned task is dropped. Reponse has two levels: the
// outer optional is empty while the sheet is open, the inner one when it closed without a product.
// out must live until then.
QCoro::Task<> ouvrir(QWidget* context, QString name, Reponse* out)
{
    auto sheet = NouveauProduitRapideSheet::show(context, name);
    *out = co_await std::move(sheet);
}

} // namespace

class TestNouveauProduitRapideSheet : public QObject
{
    Q_OBJECT
private slots:
    void theSheetHandsBackWhatWasTyped_data()
    {
        // A null name leaves the field as it opened, while a non-null one replaces it. An empty
        // unit keeps PIECE. When error is set, the two expected outputs are not looked at.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("nameOut");
        QTest::addColumn<double>("priceOut");

        // The spaces around the name are trimmed in the answer, and an empty price comes back as
        // 0.
        QTest::newRow("prefilled, empty price") << "  Savon noir " << QString() << ""
                                                << ""
                                                << ""
                                                << "Savon noir" << 0.0;
        // The comma is read as a decimal separator: "1250,5" gives 1250.5.
        QTest::newRow("comma price, other unit") << "Huile" << QString() << "1250,5"
                                                 << "LITRE"
                                                 << ""
                                                 << "Huile" << 1250.5;
        QTest::newRow("empty search") << "" << QString() << ""
                                      << ""
                                      << "Donnez un nom à ce produit."
                                      << "" << 0.0;
        // Three spaces replace "Riz" and are refused just like an empty name.
        QTest::newRow("blank name") << "Riz"
                                    << "   "
                                    << ""
                                    << ""
                                    << "Donnez un nom à ce produit."
                                    << "" << 0.0;
        // A dot and a comma both count as separators, so having one of each makes the amount
        // unreadable.
        QTest::newRow("two separators") << "Riz" << QString() << "1.2,5"
                                        << ""
                                        << "Montant illisible."
                                        << "" << 0.0;
        QTest::newRow("two commas") << "Riz" << QString() << "1,,5"
                                    << ""
                                    << "Montant illisible."
                                    << "" << 0.0;
    }

    void theSheetHandsBackWhatWasTyped()
    {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, unit);
        QFETCH(QString, error);
        QFETCH(QString, nameOut);
        QFETCH(double, priceOut);

        ScreenHarness harness;
        harness.show(new QLabel("Commande"));
        Reponse answer;
        ouvrir(harness.navigator()->top(), given, &answer);
        QTRY_VERIFY(harness.find("nouveau-produit-rapide") != nullptr);
        auto* nameField = harness.find<TextFormField>("nom-produit-rapide");
        auto* unitField = harness.find<DropdownFormField>("unite-produit-rapide");
        QCOMPARE(nameField->text(), given);
        QCOMPARE(harness.find<TextFormField>("prix-produit-rapide")->text(), QString());
        QCOMPARE(unitField->value(), std::optional<QString>("PIECE"));
        // Adding or removing a unit in the selector means updating this count.
        QCOMPARE(unitField->comboBox()->count(), 32);
        if (!name.isNull())
            nameField->setText(name);
        harness.find<TextFormField>("prix-produit-rapide")->setText(price);
        if (!unit.isEmpty())
            unitField->setValue(unit);

        QVERIFY(harness.click("valider-produit-rapide"));
        harness.settle();
        if (!error.isEmpty()) {
            QVERIFY(harness.shows(error));
            QVERIFY(harness.find("nouveau-produit-rapide"));
            // The outer optional is still empty: the refused press neither closed the sheet nor
            // resumed ouvrir().
            QVERIFY(!answer);
            return;
        }
        QTRY_VERIFY(answer.has_value());
        // Checked before the reads below, which dereference both levels.
        QVERIFY(answer->has_value());
        QCOMPARE((*answer)->name, nameOut);
        QCOMPARE((*answer)->salePrice, priceOut);
        QCOMPARE((*answer)->unit, unit.isEmpty() ? QString("PIECE") : unit);
    }

    void lettersCannotBeTypedAndDismissingGivesNothing()
    {
        ScreenHarness harness;
        harness.show(new QLabel("Commande"));
        Reponse answer;
        ouvrir(harness.navigator()->top(), "Riz", &answer);
        QTRY_VERIFY(harness.find("nouveau-produit-rapide") != nullptr);
        QLineEdit* price = harness.find<TextFormField>("prix-produit-rapide")->edit();
        price->setFocus();
        // Goes through key events, as typing does. The letter and the minus sign are dropped,
        // which leaves "125,5".
        QTest::keyClicks(price, "12a-5,5");
        QCOMPARE(price->text(), QString("125,5"));
        // Closing without validating still completes the coroutine: the outer optional is set and
        // the inner one is empty.
        harness.navigator()->pop();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }
};

QUARNET_TEST(TestNouveauProduitRapideSheet)

} // namespace tst_nouveau_produit_rapide_sheet

#include "tst_nouveau_produit_rapide_sheet.moc"
