/*
 * Runs the rename dialog from opening to answer. RenameDialog::show() returns a task at once; the
 * test works the dialog while that task is pending and awaits it last, getting the trimmed name or
 * an empty optional.
 */
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/rename_dialog.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tst_rename_dialog {

class TestRenameDialog : public QObject
{
    Q_OBJECT
private slots:
    void returnsTheTrimmedName()
    {
        ScreenHarness harness;
        auto* screen = new QLabel(QStringLiteral("Mes boutiques"));
        harness.show(screen);
        auto renamed
            = RenameDialog::show(screen, QStringLiteral("Boutique Akwa"), QStringLiteral("Nom de la boutique"));
        harness.settle();
        QVERIFY(harness.shows(QStringLiteral("Corriger le nom")));
        QVERIFY(harness.shows(QStringLiteral("Nom de la boutique")));
        auto* edit = harness.find(QStringLiteral("rename-field"))->findChild<QLineEdit*>();
        QCOMPARE(edit->text(), QStringLiteral("Boutique Akwa"));
        // The whole name is selected on opening, so typing replaces it.
        QCOMPARE(edit->selectedText(), QStringLiteral("Boutique Akwa"));
        QVERIFY(edit->hasFocus());
        // Blanks alone are no name: saving leaves the dialog open and the task pending.
        edit->setText(QStringLiteral("   "));
        QVERIFY(harness.click(QStringLiteral("rename-enregistrer")));
        QVERIFY(harness.find(QStringLiteral("rename-dialog"))->isVisible());
        edit->setText(QStringLiteral("  Boutique Bonabéri  "));
        // Return confirms just as the save button does, and the outer blanks are cut from the
        // answer.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(await(std::move(renamed)), std::optional<QString>(QStringLiteral("Boutique Bonabéri")));
    }

    // One row for each way out, the button and the key; both must give the same empty answer.
    void cancelOrEscapeGivesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Annuler") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelOrEscapeGivesNothing()
    {
        QFETCH(bool, escape);
        ScreenHarness harness;
        auto* screen = new QLabel(QStringLiteral("Mes boutiques"));
        harness.show(screen);
        QVERIFY(QTest::qWaitForWindowActive(harness.window()));
        auto renamed = RenameDialog::show(screen, QStringLiteral("Akwa"), QStringLiteral("Nom"));
        harness.settle();
        if (escape)
            QTest::keyClick(harness.window(), Qt::Key_Escape);
        else
            QVERIFY(harness.click(QStringLiteral("rename-annuler")));
        QVERIFY(!await(std::move(renamed)).has_value());
    }
};

QUARNET_TEST(TestRenameDialog)

} // namespace tst_rename_dialog

#include "tst_rename_dialog.moc"
