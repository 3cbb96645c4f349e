/*
 * Tests the history filters from the plain date and title functions up to the widgets driven by
 * clicks. The sheet tests share one path: open the sheet with a current filter, let it settle, act
 * on controls found by object name, then await the result. That result is empty when the sheet is
 * dismissed and holds a filter when it is applied, even if the filter selects nothing. The month
 * selector and the date field report through callbacks instead, which write to local variables the
 * tests then compare.
 */
#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/selecteur_de_periode.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tst_history_filters {

namespace {
// Each option pairs a code with its label. The code also ends the button's object name, as in
// "filtre-statut-PAYE", so changing one here means changing the lookups below.
const QList<OptionFiltre> statuts { { QStringLiteral("PAYE"), QStringLiteral("Payé") },
    { QStringLiteral("EN_ATTENTE"), QStringLiteral("En attente") } };
const QList<OptionFiltre> employes { { QStringLiteral("u1"), QStringLiteral("Awa Diallo") },
    { QStringLiteral("u2"), QStringLiteral("Jean Mbarga") } };
} // namespace

class TestHistoryFilters : public QObject
{
    Q_OBJECT
private slots:
    // The rows sit on both sides of each bound of 5 to 10 March. Both end days count in full:
    // 23:59 on the 10th is within, and midnight one minute later is not.
    void withinDateRange_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("within");
        QTest::newRow("23:59 on the end day") << QDateTime(QDate(2025, 3, 10), QTime(23, 59)) << true;
        QTest::newRow("00:00 the day after") << QDateTime(QDate(2025, 3, 11), QTime(0, 0)) << false;
        QTest::newRow("00:00 on the start day") << QDateTime(QDate(2025, 3, 5), QTime(0, 0)) << true;
        QTest::newRow("23:59 the day before") << QDateTime(QDate(2025, 3, 4), QTime(23, 59)) << false;
    }
    void withinDateRange()
    {
        QFETCH(QDateTime, date);
        QFETCH(bool, within);
        // The leading :: is required, since this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::withinDateRange(date, QDate(2025, 3, 5), QDate(2025, 3, 10)), within);
        // With only one bound given, no date is turned away: a start in 2030 still accepts these
        // dates of 2025, and an end in 2000 does too.
        QVERIFY(::withinDateRange(date, QDate(2030, 1, 1), std::nullopt));
        QVERIFY(::withinDateRange(date, std::nullopt, QDate(2000, 1, 1)));
    }

    // The day plays no part in the title: 1 and 31 December 2024 read the same.
    void monthTitles()
    {
        QCOMPARE(libelleDuMoisAffiche(QDate(2025, 8, 14)), QStringLiteral("Août 2025"));
        QCOMPARE(libelleDuMoisAffiche(QDate(2024, 12, 31)), QStringLiteral("Décembre 2024"));
        QCOMPARE(libelleDuMoisAffiche(QDate(2024, 12, 1)), QStringLiteral("Décembre 2024"));
        QCOMPARE(libelleDuMoisAffiche(QDate(2025, 2, 1)), QStringLiteral("Février 2025"));
    }

    void monthSelectorStepsAcrossYears()
    {
        ScreenHarness harness(QSize(800, 600));
        QDate month(2024, 12, 1);
        const QDate current(2025, 1, 1);
        // Declared before it is built because the callback captures it by reference. The pointer
        // is set by the time a click runs the callback.
        SelecteurDeMois* selector = nullptr;
        selector = new SelecteurDeMois(
            month,
            [&](int step) {
                // The selector does not move by itself here: the callback works out the month and
                // hands it back. A step of 1 from December 2024 gives January 2025, which is no
                // longer before `current`, so going forward is switched off.
                month = month.addMonths(step);
                selector->setMois(month);
                selector->setPeutAvancer(month < current);
            },
            true);
        harness.show(selector);
        QVERIFY(harness.click(QStringLiteral("periode-suivante")));
        QCOMPARE(selector->titre(), QStringLiteral("Janvier 2025"));
        QVERIFY(!harness.find<QToolButton>(QStringLiteral("periode-suivante"))->isEnabled());
        // The button is disabled now. The click still returns true, but the callback does not run
        // and the month stays at January 2025, so a true result is no proof of a change.
        QVERIFY(harness.click(QStringLiteral("periode-suivante")));
        QCOMPARE(month, QDate(2025, 1, 1));
        // Two steps back from January 2025 cross the year again: December, then November 2024.
        QVERIFY(harness.click(QStringLiteral("periode-precedente")));
        QVERIFY(harness.click(QStringLiteral("periode-precedente")));
        QCOMPARE(selector->titre(), QStringLiteral("Novembre 2024"));
        QCOMPARE(harness.find(QStringLiteral("periode-suivante"))->toolTip(), QStringLiteral("Mois suivant"));
    }

    void resetThenApplyGivesTheEmptyFilter()
    {
        ScreenHarness harness;
        auto* screen = new QLabel(QStringLiteral("Avances"));
        harness.show(screen);
        FiltreHistorique courant { QStringLiteral("u2"), QStringLiteral("PAYE") };
        // The call returns while the sheet is still open. The answer is awaited only after the
        // clicks that produce it.
        auto chosen = ouvrirFiltreHistorique(screen, courant, statuts, employes);
        harness.settle();
        QCOMPARE(
            harness.find<QComboBox>(QStringLiteral("filtre-employe"))->currentText(), QStringLiteral("Jean Mbarga"));
        QVERIFY(harness.find<QPushButton>(QStringLiteral("filtre-statut-PAYE"))->isChecked());
        // Resetting changes the controls but leaves the sheet open: the filter is handed over by
        // the apply button.
        QVERIFY(harness.click(QStringLiteral("filtre-reinitialiser")));
        QVERIFY(harness.find<QPushButton>(QStringLiteral("filtre-statut-tous"))->isChecked());
        QCOMPARE(harness.find<QComboBox>(QStringLiteral("filtre-employe"))->currentText(),
            QStringLiteral("Tous les employés"));
        QVERIFY(harness.click(QStringLiteral("filtre-appliquer")));
        const auto result = await(std::move(chosen));
        // Checked apart from the filter's content, since an applied empty filter must differ from
        // a dismissed sheet: the first clears the filter, the second gives no answer.
        QVERIFY(result.has_value());
        QVERIFY(!result->estActif());
    }

    void chosenStatusStaysChosenAndEmployeeWhoLeftIsKept()
    {
        ScreenHarness harness;
        auto* screen = new QLabel(QStringLiteral("Avances"));
        harness.show(screen);
        // "parti" is not among `employes`. The box can only show "Tous les employés", yet the id
        // must come back unchanged in the result as long as nobody picks another employee.
        FiltreHistorique courant { QStringLiteral("parti"), std::nullopt };
        auto chosen = ouvrirFiltreHistorique(screen, courant, statuts, employes, QStringLiteral("État"));
        harness.settle();
        QVERIFY(harness.shows(QStringLiteral("État")));
        QCOMPARE(harness.find<QComboBox>(QStringLiteral("filtre-employe"))->currentText(),
            QStringLiteral("Tous les employés"));
        QVERIFY(harness.click(QStringLiteral("filtre-statut-EN_ATTENTE")));
        // The second click on the same status must not uncheck it, or no status button would be
        // left checked.
        QVERIFY(harness.click(QStringLiteral("filtre-statut-EN_ATTENTE")));
        QVERIFY(harness.find<QPushButton>(QStringLiteral("filtre-statut-EN_ATTENTE"))->isChecked());
        QVERIFY(!harness.find<QPushButton>(QStringLiteral("filtre-statut-tous"))->isChecked());
        QVERIFY(harness.click(QStringLiteral("filtre-appliquer")));
        const auto result = await(std::move(chosen));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(*result, (FiltreHistorique { QStringLiteral("parti"), QStringLiteral("EN_ATTENTE") }));
    }

    void dismissedSheetGivesNothing()
    {
        ScreenHarness harness;
        auto* screen = new QLabel(QStringLiteral("Congés"));
        harness.show(screen);
        auto chosen = ouvrirFiltreHistorique(screen, FiltreHistorique {}, {}, {});
        harness.settle();
        // Shows that the sheet is open, so that the missing status button below means something:
        // without any statuses, even the "tous" button is left out.
        QVERIFY(harness.find(QStringLiteral("filtre-appliquer"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("filtre-statut-tous")));
        // QTest clicks a widget's centre by default. This point aims near the barrier's top left
        // corner instead.
        QTest::mouseClick(harness.find(QStringLiteral("bottom-sheet-barrier")), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!await(std::move(chosen)).has_value());
    }

    void bannerAndButton()
    {
        ScreenHarness harness;
        int cleared = 0;
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* button = new HistoryFilterButton(true, [] {});
        layout->addWidget(new BandeauFiltre(3, 12, [&] { ++cleared; }));
        layout->addWidget(button);
        harness.show(page);
        QCOMPARE(harness.find<QLabel>(QStringLiteral("filtre-bandeau"))->text(),
            QStringLiteral("Filtre actif · 3 sur 12 affichés"));
        QVERIFY(harness.click(QStringLiteral("filtre-effacer")));
        QCOMPARE(cleared, 1);
        QCOMPARE(button->toolTip(), QStringLiteral("Filtres actifs"));
        // The tooltip follows the state at once, with no need to build the button again.
        button->setActif(false);
        QCOMPARE(button->toolTip(), QStringLiteral("Filtrer"));
    }

    void dateRangeFieldPicksARange()
    {
        // Fixes today at 20 March 2025, the last day the calendar offers below. Declared before
        // the harness, it is destroyed after it.
        FakeClock clock(QDateTime(QDate(2025, 3, 20), QTime(10, 0)));
        ScreenHarness harness(QSize(1280, 720), clock);
        // Stays empty until the callback runs, which tells a cancelled picker from a saved range.
        std::optional<std::pair<QDate, QDate>> picked;
        auto* field = new HistoryDateRangeField(
            std::nullopt, std::nullopt, [&](QDate a, QDate b) { picked = std::make_pair(a, b); }, clock);
        harness.show(field);
        QCOMPARE(field->text(), QStringLiteral("Toutes les dates"));
        QVERIFY(harness.click(QStringLiteral("history-date-range")));
        auto* picker = harness.find<DateRangePicker>(QStringLiteral("date-range-picker"));
        QVERIFY(picker && picker->isVisible());
        auto* calendar = harness.find<QCalendarWidget>(QStringLiteral("date-range-calendar"));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2025, 3, 20));
        // Nothing can be saved before a day is chosen.
        QVERIFY(!harness.find<QPushButton>(QStringLiteral("date-range-enregistrer"))->isEnabled());
        // The first call sets the start and the second the end. Giving the same day twice makes a
        // range of one day, 5 March to 5 March.
        picker->choisirJour(QDate(2025, 3, 5));
        picker->choisirJour(QDate(2025, 3, 5));
        QVERIFY(harness.shows(QStringLiteral("Du 05/03/2025 au 05/03/2025")));
        QVERIFY(harness.click(QStringLiteral("date-range-enregistrer")));
        QVERIFY(picked.has_value());
        QCOMPARE(picked->first, QDate(2025, 3, 5));
        QCOMPARE(picked->second, QDate(2025, 3, 5));
        QCOMPARE(HistoryDateRangeField::texte(QDate(2025, 3, 5), QDate(2025, 3, 5)),
            QStringLiteral("Du 05/03/2025 au 05/03/2025"));

        // Cancelling changes nothing.
        picked.reset();
        QVERIFY(harness.click(QStringLiteral("history-date-range")));
        QVERIFY(harness.click(QStringLiteral("date-range-annuler")));
        QVERIFY(!picked.has_value());
    }
};

QUARNET_TEST(TestHistoryFilters)

} // namespace tst_history_filters

#include "tst_history_filters.moc"
