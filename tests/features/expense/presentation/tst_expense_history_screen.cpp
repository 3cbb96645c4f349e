/*
 * Checks the expense history screen: what each kind of entry shows, how its cards are laid out,
 * what remains offline, and that a late answer never replaces a newer search. Showing the screen
 * starts the read, so each online test registers its answer for the `history` path first and then
 * waits for the loading to end. The offline cases differ in what the device already holds: only
 * queued expenses, a copy saved by an earlier read, or a filtered list already on screen.
 */
#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "design/app_theme.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/presentation/expense_history_screen.h"
#include "json_fields.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/colonnes_de_cartes.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/stale_data_banner.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace tst_expense_history_screen {

namespace {

// A complete expense entry over which a test lays its own `fields`. Tests pass QJsonValue(), which
// is JSON null, to get an entry without a category.
QJsonObject line(const QString& id, const QJsonObject& fields)
{
    return avecChamps(
        QJsonObject { { "type", "EXPENSE" }, { "id", id }, { "currency", "XAF" }, { "hasReceiptPhoto", false },
            { "recordedAt", "2026-03-01T08:00:00Z" }, { "category", "LOYER" }, { "amount", 1000 } },
        fields);
}

const QString history = "/api/shops/shop-1/expenses/combined-history";

// The shop is made known to the local database before any test body runs; its id has to be the one
// in the `history` path.
struct Fixture : SignedInFixture
{
    Fixture() { connaitreLesBoutiques(database.open(), { "shop-1" }); }
};

} // namespace

class TestExpenseHistoryScreen : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. The theme applies to the whole application,
    // so every card is drawn and measured under it.
    void initTestCase() { AppTheme::install(*qApp); }

    void cardsShowWhatEachEntryIs()
    {
        Fixture f;
        // The loss is written out in full because line() would give it an amount; without one, the
        // card has to say "valeur estimée inconnue".
        f.t.server.on("GET", history,
            FakeResponse::json(QJsonArray {
                QJsonObject { { "type", "LOSS" }, { "id", "l" }, { "lossReason", "VOL" }, { "currency", "XAF" },
                    { "hasReceiptPhoto", false }, { "recordedAt", "2026-03-01T08:00:00Z" } },
                line("p", { { "type", "SUPPLIER_PAYMENT" }, { "category", QJsonValue() } }),
                line("c", { { "cancelled", true }, { "editable", true } }),
                line("o", { { "type", "OTHER" }, { "category", QJsonValue() }, { "editable", true } }),
            }));
        ScreenHarness h(QSize(1280, 720), f.t.clock);
        auto* screen = new ExpenseHistoryScreen(f.t.container, boutiqueDeLOrganisation());
        // Created before show() starts the read, so the end of loading cannot be missed. The
        // emptiness check below covers a signal that has already come, for which wait() would sit
        // out its whole ceiling.
        QSignalSpy done(screen, &ExpenseHistoryScreen::chargementTermine);
        h.show(screen);
        QVERIFY(!done.isEmpty() || done.wait(quarnetWaitCeilingMs));
        h.settle();
        QVERIFY(h.shows("Perte — Vol"));
        QVERIFY(h.shows("valeur estimée inconnue"));
        QVERIFY(h.shows("Versement — Fournisseur"));
        QVERIFY(h.shows("Annulée"));
        QVERIFY(h.find("modifier-c")); // its own flag allows it
        QVERIFY(h.shows("Dépense"));
        QVERIFY(!h.find("modifier-o")); // another type offers no action
        // contains() on a list matches whole texts, so the dash inside "Perte — Vol" does not
        // count: one label must be the dash alone.
        QStringList texts = h.visibleTexts();
        QVERIFY(texts.contains("—"));
    }

    // Cards with buttons and cards without, a note, a chip, in the columns the width holds: each card is as tall
    // as what it shows, and cards side by side share their top, a short one beside a taller one not stretched.
    void eachCardKeepsItsOwnHeightAtItsRowsTop_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide window") << 1280 << 3;
        QTest::newRow("narrow window") << 800 << 2;
    }
    void eachCardKeepsItsOwnHeightAtItsRowsTop()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        Fixture f;
        QJsonArray entries;
        // The remainders spread the extras unevenly: buttons on e1, e4 and e7, a photo on e3 and
        // e7, a note on e2 and e7. So e7 carries everything and e0, e5 and e6 nothing, which puts
        // cards of unlike height next to each other.
        for (int i = 0; i < 8; ++i) {
            const bool actions = i % 3 == 1;
            entries.append(line(QString("e%1").arg(i),
                { { "editable", actions }, { "cancellable", actions }, { "hasReceiptPhoto", i % 4 == 3 },
                    { "note", i % 5 == 2 ? "Loyer de décembre" : "" } }));
        }
        entries.append(QJsonObject { { "type", "LOSS" }, { "id", "l" }, { "lossReason", "VOL" }, { "currency", "XAF" },
            { "hasReceiptPhoto", false }, { "recordedAt", "2026-03-01T08:00:00Z" } });
        f.t.server.on("GET", history, FakeResponse::json(entries));
        ScreenHarness h(QSize(width, 720), f.t.clock);
        auto* screen = new ExpenseHistoryScreen(f.t.container, boutiqueDeLOrganisation());
        QSignalSpy done(screen, &ExpenseHistoryScreen::chargementTermine);
        h.show(screen);
        QVERIFY(!done.isEmpty() || done.wait(quarnetWaitCeilingMs));
        h.settle();
        auto* list = h.find<ListeEnColonnes>("historique-liste");
        QVERIFY(list);
        QCOMPARE(list->columnCount(), columns);
        QList<QWidget*> cards;
        // Only visible cards can be measured, and inherits() tells them by class name from other
        // widgets whose names also begin with "sortie-". The minimum of four below keeps the
        // comparisons from passing on an almost empty list.
        for (QWidget* w : h.window()->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith("sortie-") && w->inherits("CarteDeSortie"))
                cards.append(w);
        QVERIFY(cards.size() >= 4);
        int shorterBesideTaller = 0;
        for (const QWidget* card : cards) {
            QCOMPARE(card->height(), hauteurPour(card, card->width()));
            // Positions are taken in window coordinates, since a widget's own position is relative
            // to its parent and could not be compared across parents.
            const QRect place(card->mapTo(h.window(), QPoint()), card->size());
            for (const QWidget* other : cards) {
                const QRect beside(other->mapTo(h.window(), QPoint()), other->size());
                // Cards are side by side when their vertical spans overlap. QRect::bottom() is top
                // + height - 1, so a card of height 100 at 0 ends at 99 and one starting at 100 is
                // rightly seen as below it, not beside it.
                if (other == card || beside.top() > place.bottom() || place.top() > beside.bottom())
                    continue;
                QVERIFY2(
                    beside.top() == place.top(), qPrintable(card->objectName() + " beside " + other->objectName()));
                shorterBesideTaller += place.height() < beside.height();
            }
        }
        // At least one short card must stand beside a taller one, or the layout would never have
        // had the occasion to stretch anything and the height check would prove little.
        QVERIFY(shorterBesideTaller > 0);
    }

    void unsentExpensesAreCountedNotShown()
    {
        Fixture f;
        // Offline before recording, so both expenses stay queued, and no history has been read
        // yet, so the device has no copy. The screen then reports the count of 2 while its list
        // stays empty.
        f.t.connectivity.setOnline(false);
        ExpenseRepository& repo = f.t.container.read(expenseRepositoryProvider);
        await(repo.recordExpense("shop-1", "LOYER", 10, "CASH"));
        await(repo.recordExpense("shop-1", "DIVERS", 20, "CASH"));
        ScreenHarness h(QSize(1280, 720), f.t.clock);
        auto* screen = new ExpenseHistoryScreen(f.t.container, boutiqueDeLOrganisation());
        h.show(screen);
        QTRY_VERIFY(!screen->isLoading());
        h.settle();
        QVERIFY(h.shows("2 dépense(s) en attente de synchronisation."));
        QVERIFY(h.shows("Hors ligne : aucun historique combiné en cache pour cette boutique."));
        QVERIFY(h.shows("Aucune sortie d'argent pour le moment."));
    }

    void aSlowUnfilteredLoadNeverReplacesAFilteredOne()
    {
        Fixture f;
        // The unfiltered request carries no query and the filtered one does, which is how the two
        // are told apart. Holding the full list for 600 ms makes it land after the filtered
        // answer.
        f.t.server.on("GET", history, [](const RecordedRequest& r) {
            if (r.query.isEmpty())
                return FakeResponse::json(QJsonArray { line("full", {}) }).delayed(600);
            return FakeResponse::json(QJsonArray { line("dated", {}) });
        });
        ScreenHarness h(QSize(1280, 720), f.t.clock);
        auto* screen = new ExpenseHistoryScreen(f.t.container, boutiqueDeLOrganisation());
        h.show(screen);
        QTRY_COMPARE(f.t.server.count("GET", history), 1); // the slow unfiltered read has started
        await(screen->appliquerFiltre(QDate(2026, 2, 1), QDate(2026, 2, 28)));
        // Checked here as soon as the filtered read ends, and again once the late answer has come,
        // to show that it did not displace these entries.
        QCOMPARE(screen->entries().first().id, "dated");
        QVERIFY(waitUntilQuiet()); // the slow unfiltered answer has come
        h.settle();
        QCOMPARE(screen->entries().size(), 1);
        QCOMPARE(screen->entries().first().id, "dated");
        QVERIFY(!screen->isLoading());

        // Offline with the filter: the search text above the earlier entries.
        f.t.connectivity.setOnline(false);
        // load() repeats the read with the filter still set, as the search message shows, and its
        // failure leaves the entries already on screen in place.
        await(screen->load());
        h.settle();
        QVERIFY(h.shows("Hors ligne : impossible de charger cette recherche dans l'historique."));
        QVERIFY(h.find("sortie-dated"));
    }

    void offlineShowsTheSnapshotUnderTheBanner()
    {
        Fixture f;
        f.t.server.on("GET", history, FakeResponse::json(QJsonArray { line("snap", {}) }));
        // One online read through the repository, before any screen exists, is what leaves the
        // copy that the offline screen finds.
        await(f.t.container.read(expenseRepositoryProvider).combinedHistory("shop-1"));
        f.t.connectivity.setOnline(false);
        ScreenHarness h(QSize(1280, 720), f.t.clock);
        auto* screen = new ExpenseHistoryScreen(f.t.container, boutiqueDeLOrganisation());
        h.show(screen);
        // The end of loading alone would also be true of an empty list, so the entries are awaited
        // as well.
        QTRY_VERIFY(!screen->isLoading() && !screen->entries().isEmpty());
        h.settle();
        QVERIFY(h.find("sortie-snap"));
        QVERIFY(h.find<QWidget>("sortie-snap"));
        // The offline read that raises the banner may end after the device copy is shown.
        QTRY_VERIFY(!h.window()->findChildren<StaleDataBanner*>().isEmpty());
    }
};

QUARNET_TEST(TestExpenseHistoryScreen)

} // namespace tst_expense_history_screen

#include "tst_expense_history_screen.moc"
