/*
 * Opens each payment dialog twice over a plain screen and presses Escape. The first time nothing
 * has been typed and the navigator must come back to its starting depth without a question. The
 * second time an amount is typed: Escape must raise the question, staying must give back both the
 * text and the focus, and leaving must close the dialog. The rows supply the way to open a dialog
 * and the name of its amount field, so one test body serves them all.
 */
#include "features/sales/presentation/layaway_payment_dialog.h"
#include "screen_test.h"
#include "shared/widgets/dialogue_de_paiement.h"
#include "shared/widgets/navigator.h"
#include "test_container.h"
#include "test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

namespace tst_dialogs_keep_typed_input {

// The dialog a row opens over the screen, built as its screen builds it.
struct OpenDialog
{
    // Receives the screen because the dialog is opened through it: the test runs this twice, each
    // time for a fresh dialog.
    std::function<void(QWidget* screen)> run;
};

} // namespace tst_dialogs_keep_typed_input

// QFETCH and addColumn need the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the namespace, which is closed above and opened again
// below.
Q_DECLARE_METATYPE(tst_dialogs_keep_typed_input::OpenDialog)

namespace tst_dialogs_keep_typed_input {

// A dialog of plain fields is a form: Escape asks before dropping what was typed in it, and closes it at once
// when nothing was.
class TestDialogsKeepTypedInput : public QObject
{
    Q_OBJECT
private slots:
    void escapeAsksBeforeDroppingTypedInput_data()
    {
        QTest::addColumn<OpenDialog>("open");
        QTest::addColumn<QString>("field");
        // The key is captured by value in the inner function, which runs in the test body long
        // after this data function has returned.
        const auto payment = [](QString key) {
            return OpenDialog { [key](QWidget* screen) {
                DemandeDePaiement demande;
                demande.titre = QStringLiteral("Encaisser un remboursement");
                demande.cle = QStringLiteral("dialogue-paiement");
                demande.modes = { { QStringLiteral("CASH"), QStringLiteral("Espèces") } };
                // The request comes with an amount. The first Escape of the test expects no
                // question all the same, so an amount that was given and not typed must not count
                // as input.
                demande.montant = QStringLiteral("8 604,50");
                demande.cleDuMontant = key;
                demande.valider = QStringLiteral("Enregistrer");
                (void)demanderUnPaiement(screen, demande);
            } };
        };
        QTest::newRow("customer repayment") << payment("montant-remboursement") << "montant-remboursement";
        QTest::newRow("supplier payment") << payment("montant-versement") << "montant-versement";
        QTest::newRow("layaway instalment") << OpenDialog { [](QWidget* screen) {
            (void)Navigator::of(screen)->showDialog(new LayawayPaymentDialog(12500, QStringLiteral("XAF")));
        } } << "montant-versement";
    }
    void escapeAsksBeforeDroppingTypedInput()
    {
        QFETCH(OpenDialog, open);
        QFETCH(QString, field);
        TestContainer t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new QLabel(QStringLiteral("Fiche"));
        harness.show(screen);
        Navigator* navigator = harness.navigator();
        // Taken before the dialog opens; coming back to this depth is how the test knows that the
        // dialog and its question are both gone.
        const int depth = navigator->depth();

        open.run(screen);
        harness.settle();
        QTRY_VERIFY(harness.find(field));
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), depth);
        QVERIFY(!harness.find("quitter-sans-enregistrer"));

        open.run(screen);
        harness.settle();
        QTRY_VERIFY(harness.find(field));
        auto* amount = harness.find<QLineEdit>(field);
        amount->setFocus();
        // Selecting first makes the typed digits replace what the field holds, so the text is
        // exactly "5000" whether or not the dialog started with an amount.
        amount->selectAll();
        QTest::keyClicks(amount, "5000");
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(harness.find("quitter-sans-enregistrer"));
        // Read while the question is still open: the dialog and its text have to survive
        // underneath it.
        QCOMPARE(harness.find<QLineEdit>(field)->text(), QStringLiteral("5000"));
        QVERIFY(harness.click("confirmation-annuler")); // stays: what was typed is still there
        QTRY_VERIFY(!harness.find("quitter-sans-enregistrer"));
        QCOMPARE(harness.find<QLineEdit>(field)->text(), QStringLiteral("5000"));
        // The keys typed next land in the field the question left, wherever the cashier types them.
        QTRY_COMPARE(QApplication::focusWidget(), harness.find<QLineEdit>(field));
        // Moves the cursor to the end and drops any selection, so the "1" is appended and gives
        // "50001" instead of replacing the amount.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QCOMPARE(harness.find<QLineEdit>(field)->text(), QStringLiteral("50001"));
        // Having stayed once must not disarm the question: the second Escape asks again, and this
        // time the answer is to leave.
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QTRY_VERIFY(harness.find("quitter-sans-enregistrer"));
        QVERIFY(harness.click("quitter-sans-enregistrer"));
        QTRY_COMPARE(navigator->depth(), depth);
    }
};

QUARNET_TEST(TestDialogsKeepTypedInput)

} // namespace tst_dialogs_keep_typed_input

#include "tst_dialogs_keep_typed_input.moc"
