/*
 * Opens the variant form in a signed-in harness, types a size and a price, presses the validate
 * button and checks what the dialog hands back. The table feeds the typed text and whether it must
 * be accepted; a refused price ends the check early, with the dialog still open.
 */
#include "boutique_de_test.h"
#include "features/catalog/presentation/product_variants_screen.h"
#include "produit_de_test.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace tst_variant_form_dialog {

class TestVariantFormDialog : public QObject
{
    Q_OBJECT
private slots:
    // A variant's own price that does not read is refused next to its field: the dialog stays open and records
    // nothing; left empty, the variant keeps the product's price.
    void aPriceThatDoesNotReadIsRefusedNextToTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a digit deleted") << "15 00" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("below zero") << "-5" << false;
        QTest::newRow("a price") << "1500,50" << true;
        QTest::newRow("empty: the product's price") << "" << true;
    }
    void aPriceThatDoesNotReadIsRefusedNextToTheField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        SignedInScreenFixture f;
        auto* context = new QLabel(QStringLiteral("Déclinaisons"));
        f.harness.show(context);
        Product product = produitDeTest(QStringLiteral("p1"), 3, 0);
        product.variantAxis1Label = QStringLiteral("Taille");
        // Two levels of optional: the outer one stays empty while the dialog is open, the inner
        // one is what show() answers. Shared ownership keeps the slot alive if the coroutine
        // outlasts the test body.
        auto answer = std::make_shared<std::optional<std::optional<QJsonObject>>>();
        // Context, product and slot go in as parameters, not captures: a coroutine copies its
        // parameters into its frame, while captures would die with this temporary lambda.
        [](QWidget* on, Product p, std::shared_ptr<std::optional<std::optional<QJsonObject>>> out) -> QCoro::Task<> {
            *out = co_await VariantFormDialog::show(on, p);
        }(context, product, answer);
        f.harness.settle();
        auto* value = f.harness.find<TextFormField>(QStringLiteral("declinaison-valeur1"));
        auto* price = f.harness.find<TextFormField>(QStringLiteral("declinaison-prix"));
        QVERIFY(value && price);
        value->setText(QStringLiteral("XL"));
        price->setText(typed);
        QVERIFY(f.harness.click(QStringLiteral("declinaison-valider")));
        f.harness.settle();
        if (!accepted) {
            QVERIFY(!answer->has_value());
            QVERIFY(f.harness.find(QStringLiteral("dialogue-declinaison")));
            QCOMPARE(price->errorText(), QStringLiteral("Entrez un prix valide."));
            return;
        }
        QVERIFY(answer->has_value() && answer->value());
        // An empty field leaves the salePrice key out altogether, so "1500,50" must give the key
        // and "" must not.
        QCOMPARE(answer->value()->contains(QStringLiteral("salePrice")), !typed.isEmpty());
    }
};

QUARNET_TEST(TestVariantFormDialog)

} // namespace tst_variant_form_dialog

#include "tst_variant_form_dialog.moc"
