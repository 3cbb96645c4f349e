/*
 * Tests the list of monthly statements, the page of a single month, and the helpers that compute
 * curve bars, seller shares and change markers. Tests of a screen build their own Fixture, prepare
 * the server's answer, the kept copy or the connection, then open the screen, which returns once
 * chargementTermine has come. They read the result through object names and the dynamic properties
 * titre, libelle, valeur and couleur, so changing one of those in the widgets breaks the lookups
 * here. The helpers are mostly called directly, without a window.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/providers/core_providers.h"
#include "demo/demo_monthly_statements.h"
#include "features/dashboard/data/monthly_statement_providers.h"
#include "features/dashboard/presentation/monthly_statement_screen.h"
#include "features/dashboard/presentation/monthly_statements_screen.h"
#include "features/dashboard/presentation/statement_pieces.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QJsonArray>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

namespace tst_monthly_statement_screens {

namespace {

const QString listPath = QStringLiteral("/api/shops/shop-demo-1/monthly-statements");

// The label simply repeats the month, so a test that checks a readable label must replace it. The
// text must be plain ASCII, as it goes through fromLatin1.
QJsonObject summary(const char* month, double revenue, double profit = 1000, int sales = 3)
{
    return { { "month", month }, { "monthLabel", QString::fromLatin1(month) }, { "currency", "XAF" },
        { "revenue", revenue }, { "profit", profit }, { "salesCount", sales } };
}

Shop demoShop()
{
    // The id must match the one in listPath and in the key used by keepList, or the screens would
    // ask for another shop's data.
    Shop shop;
    shop.id = QStringLiteral("shop-demo-1");
    shop.name = QStringLiteral("Boutique Akwa");
    shop.currency = QStringLiteral("XAF");
    return shop;
}

struct Fixture : SignedInFixture
{
    ScreenHarness harness;

    // The base is built first, so t.clock is ready for the harness, and the window shares its
    // clock with the cache written by keepList.
    explicit Fixture(bool online = true) : SignedInFixture(online), harness(QSize(1280, 720), t.clock)
    {
        // A page to stand on below the screen under test; the tests that pop a statement come back
        // to it.
        harness.show(new QLabel("Accueil"));
    }
    void keepList(const QJsonArray& months)
    {
        // The signed-in owner's copy.
        EntitySnapshotCache cache(
            t.container.read(sessionStoreProvider), Lecteurs::proprietaire, database.helper(), t.clock);
        // Writes straight into the cache, without a request. The key and the "bilans" wrapper must
        // be those the repository reads back, and the call belongs before the screen is opened,
        // since await returns once the copy is saved.
        await(cache.save(MonthlyStatementRepository::cleDeLaListe("shop-demo-1"), { { "bilans", months } }));
    }
    template <typename Screen> Screen* open(Screen* screen)
    {
        // Watching starts before the push because loading may already end during it, and wait
        // would then stand by for a second signal until the ceiling.
        QSignalSpy loaded(screen, &Screen::chargementTermine);
        harness.navigator()->push(screen);
        if (loaded.isEmpty())
            [&] { QVERIFY(loaded.wait(quarnetWaitCeilingMs)); }();
        harness.settle();
        return screen;
    }
    MonthlyStatementsScreen* openList() { return open(new MonthlyStatementsScreen(t.container, demoShop())); }
    MonthlyStatementScreen* openMonth(const QJsonObject& statement)
    {
        // The statement's own month gives both the route and the month asked of the screen, so the
        // two cannot differ. The list passed along holds one empty summary.
        t.server.on("GET", listPath + "/" + statement.value("month").toString(), FakeResponse::json(statement));
        return open(new MonthlyStatementScreen(
            t.container, demoShop(), statement.value("month").toString(), { MonthlyStatementSummary {} }));
    }
    bool band() const
    {
        // A band that exists but is hidden counts as absent.
        QWidget* w = harness.find("bilans-hors-ligne");
        return w && w->isVisible();
    }
    QStringList cards() const
    {
        QStringList months;
        // The result label inside a card shares the prefix "bilan-mois-" and has to be left out.
        // The prefix is 11 characters long, so "bilan-mois-2026-02" gives "2026-02".
        for (QWidget* w : harness.window()->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith("bilan-mois-") && w->objectName() != "bilan-mois-resultat")
                months << w->objectName().mid(11);
        return months;
    }
    // The widgets between the curve and the cards, in the order of the list.
    QStringList listOrder() const
    {
        // The order is that of the widget tree, not of positions on screen, so the layout has to
        // keep its widgets in the order it shows them.
        QStringList names;
        for (QWidget* w : harness.window()->findChildren<QWidget*>())
            if (w->isVisible()
                && (w->objectName() == "bilans-courbe" || w->objectName() == "bilans-erreur"
                    || (w->objectName().startsWith("bilan-mois-") && w->objectName() != "bilan-mois-resultat")))
                names << w->objectName();
        return names;
    }
    QStringList blockTitles() const
    {
        // Visibility is not looked at, so a hidden block would be listed too.
        QStringList titles;
        for (QWidget* w : harness.window()->findChildren<QWidget*>("bilan-bloc"))
            titles << w->property("titre").toString();
        return titles;
    }
    // label → value of the lines of a block.
    QMap<QString, QString> lines(const QString& title) const
    {
        // A label that appears twice keeps its last value, and blocks with the same title are
        // merged. Looking up a missing label gives an empty string, so a comparison with an
        // expected amount fails instead of crashing.
        QMap<QString, QString> out;
        for (QWidget* block : harness.window()->findChildren<QWidget*>("bilan-bloc"))
            if (block->property("titre").toString() == title)
                for (QWidget* row : block->findChildren<QWidget*>())
                    if (row->objectName() == "bilan-ligne" || row->objectName() == "bilan-ligne-total")
                        out.insert(row->property("libelle").toString(), row->property("valeur").toString());
        return out;
    }
};

} // namespace

class TestMonthlyStatementScreens : public QObject
{
    Q_OBJECT

private slots:
    void offlineTheKeptMonthsShowAtOnceThenTheOfflineBand()
    {
        Fixture f(false);
        f.keepList({ summary("2026-02", 10), summary("2026-01", 5), summary("2025-12", 7) });
        // Created by hand rather than with openList, so that copieAffichee is connected before
        // loading starts.
        auto* screen = new MonthlyStatementsScreen(f.t.container, demoShop());
        QStringList atCopy;
        // Starts true so that the check on it fails if the signal never comes.
        bool bandAtCopy = true;
        QObject::connect(screen, &MonthlyStatementsScreen::copieAffichee, screen, [&] {
            // Settles first, so the cards and the band are read as they stand at the moment of the
            // copy, not after the attempt on the network. The lambda holds locals by reference,
            // which is sound because open waits within this test.
            f.harness.settle();
            atCopy = f.cards();
            bandAtCopy = f.band();
        });
        f.open(screen);
        QCOMPARE(atCopy, QStringList({ "2026-02", "2026-01", "2025-12" }));
        // The copy shows without the band; the band comes only by the end of loading, and the
        // cards stay the same.
        QVERIFY(!bandAtCopy);
        QVERIFY(f.band());
        QVERIFY(!f.harness.find("bilans-erreur"));
        QCOMPARE(f.cards(), atCopy);
    }

    void offlineWithoutCopyShowsTheEmptyStateUnderTheBand()
    {
        Fixture f(false);
        f.openList();
        // Being offline with nothing kept is an empty list, not an error, so the red message must
        // be missing.
        QVERIFY(f.harness.find("bilans-vide"));
        QVERIFY(f.band());
        QVERIFY(!f.harness.find("bilans-erreur"));
        QVERIFY(f.harness.shows("Aucun bilan pour l’instant"));
    }

    void aRefusedListShowsTheServersMessageInRed_data()
    {
        QTest::addColumn<QJsonArray>("kept");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("order");
        const QJsonObject withMessage { { "message", "Serveur en maintenance." } };
        // An empty order stands for a screen without cards, where the test looks for the empty
        // state instead.
        QTest::newRow("nothing kept") << QJsonArray {} << withMessage << "Serveur en maintenance." << QStringList();
        // With months kept, the message takes its place between the curve and the cards and hides
        // neither.
        QTest::newRow("two months kept") << QJsonArray { summary("2026-02", 10), summary("2026-01", 5) } << withMessage
                                         << "Serveur en maintenance."
                                         << QStringList({ "bilans-courbe", "bilans-erreur", "bilan-mois-2026-02",
                                                "bilan-mois-2026-01" });
        // A body without a message falls back on the screen's own sentence.
        QTest::newRow("no message") << QJsonArray {} << QJsonObject {}
                                    << "Impossible de lire vos bilans pour le moment." << QStringList();
    }
    void aRefusedListShowsTheServersMessageInRed()
    {
        QFETCH(QJsonArray, kept);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        QFETCH(QStringList, order);
        Fixture f;
        // Saving is skipped for an empty list, so that "nothing kept" means no copy at all rather
        // than a copy with no months.
        if (!kept.isEmpty())
            f.keepList(kept);
        f.t.server.on("GET", listPath, FakeResponse::json(body, 500));
        f.openList();
        auto* error = f.harness.find<QLabel>("bilans-erreur");
        QVERIFY(error);
        QCOMPARE(error->text(), message);
        // Polishing applies the pending style to the label; the palette read before that could
        // still hold the default colour.
        error->ensurePolished();
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(0xD32F2F));
        // The server did answer, even if with status 500, so the device does not count as offline.
        QVERIFY(!f.band());
        if (order.isEmpty())
            QVERIFY(f.harness.find("bilans-vide"));
        else
            QCOMPARE(f.listOrder(), order);
    }

    void theCardsTellProfitOrLossAndCountSales_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<int>("sales");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("colour");
        // The word tells the direction, so -12500 is written without a sign. Zero falls on the
        // profit side, in green, and takes the singular "vente" as one does. Cents appear only
        // when there are some: 250.5 reads "250,50" while 12500 has no decimals.
        QTest::newRow("loss, one sale") << -12500.0 << 1 << "Perte 12 500 FCFA · 1 vente" << QColor(0xD32F2F);
        QTest::newRow("nothing, no sale") << 0.0 << 0 << "Bénéfice 0 FCFA · 0 vente" << QColor(0x3D7A5C);
        QTest::newRow("profit, two sales") << 250.5 << 2 << "Bénéfice 250,50 FCFA · 2 ventes" << QColor(0x3D7A5C);
    }
    void theCardsTellProfitOrLossAndCountSales()
    {
        QFETCH(double, profit);
        QFETCH(int, sales);
        QFETCH(QString, line);
        QFETCH(QColor, colour);
        Fixture f;
        QJsonObject month = summary("2025-03", 400000, profit, sales);
        // The label is given in lowercase, and the card has to show it with a capital.
        month.insert("monthLabel", "mars 2025");
        f.t.server.on("GET", listPath, FakeResponse::json(QJsonArray { month }));
        f.openList();
        // One month alone draws no curve.
        QVERIFY(!f.harness.find("bilans-courbe"));
        QVERIFY(f.harness.shows("Mars 2025"));
        QVERIFY(f.harness.shows("400 000 FCFA"));
        auto* result = f.harness.find<QLabel>("bilan-mois-resultat");
        QCOMPARE(result->text(), line);
        QCOMPARE(result->property("couleur").value<QColor>(), colour);
    }

    void theCurveRunsOldestToNewestWithAFloor_data()
    {
        QTest::addColumn<QJsonArray>("months");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<double>>("factors");
        // The highest revenue gives the scale: 400000 out of 400000 is 1.0, and 0 is raised to the
        // floor of 0.03 so that the bar can still be seen. The input comes newest first and the
        // bars come out oldest first.
        QTest::newRow("newest first, one at zero")
            << QJsonArray { summary("2025-02", 400000), summary("2025-01", 0) } << QStringList({ "2025-01", "2025-02" })
            << QList<double> { 0.03, 1.0 };
        // With no revenue above zero there is no scale to divide by, and negative months do not go
        // below the floor.
        QTest::newRow("all zero or less")
            << QJsonArray { summary("2025-03", 0), summary("2025-01", -5), summary("2025-02", 0) }
            << QStringList({ "2025-01", "2025-02", "2025-03" }) << QList<double> { 0.03, 0.03, 0.03 };
        // 1 out of 1000 would be 0.001, which the floor lifts to 0.03: it applies to small
        // revenues as well as to zero.
        QTest::newRow("a tiny month") << QJsonArray { summary("2025-01", 1), summary("2025-02", 1000) }
                                      << QStringList({ "2025-01", "2025-02" }) << QList<double> { 0.03, 1.0 };
        QTest::newRow("one month") << QJsonArray { summary("2025-01", 1) } << QStringList() << QList<double> {};
    }
    void theCurveRunsOldestToNewestWithAFloor()
    {
        QFETCH(QJsonArray, months);
        QFETCH(QStringList, order);
        QFETCH(QList<double>, factors);
        QList<MonthlyStatementSummary> list;
        for (const QJsonValue& m : months)
            list << MonthlyStatementSummary::fromJson(m.toObject());
        const auto bars = MonthlyStatementsScreen::barresDeLaCourbe(list);
        QStringList gotOrder;
        QList<double> gotFactors;
        for (const auto& bar : bars) {
            gotOrder << bar.month;
            gotFactors << bar.facteur;
            // Only the newest bar is marked as the last. The expected order is empty in the row
            // with one month, where last() would not be valid; that row must give no bars, so the
            // loop does not run.
            QCOMPARE(bar.derniere, bar.month == order.last());
        }
        QCOMPARE(gotOrder, order);
        QCOMPARE(gotFactors, factors);
    }

    void aCardOpensItsMonthWithTheWholeList()
    {
        Fixture f;
        f.t.server.on(
            "GET", listPath, FakeResponse::json(QJsonArray { summary("2026-02", 10), summary("2026-01", 5) }));
        f.t.server.on("GET", listPath + "/2026-01",
            FakeResponse::json(bilanMensuelSimpleDeDemo("2026-01", "janvier 2026", 1'612'000, -48'000)));
        f.openList();
        QVERIFY(f.harness.click("bilan-mois-2026-01"));
        // Two waits, since the page reaches the top of the navigator before its statement has to
        // be loaded.
        QTRY_VERIFY(qobject_cast<MonthlyStatementScreen*>(f.harness.navigator()->top()));
        auto* screen = qobject_cast<MonthlyStatementScreen*>(f.harness.navigator()->top());
        QTRY_VERIFY(screen->bilan());
        QCOMPARE(screen->bilan()->month, QStringLiteral("2026-01"));
        // Opening from a card must ask the server once, not once for the card and again for the
        // page.
        QCOMPARE(f.t.server.count("GET", listPath + "/2026-01"), 1);
    }

    void aPlainLossMonthOffersFourChipsAndReadsALossInRed()
    {
        Fixture f;
        MonthlyStatementScreen* screen
            = f.openMonth(bilanMensuelSimpleDeDemo("2026-01", "janvier 2026", 1'612'000, -48'000));
        QCOMPARE(MonthlyStatementScreen::sections(*screen->bilan()),
            QStringList({ "Les ventes", "Ce qui reste", "Le crédit client", "Le stock" }));
        // The chips carry shorter words than the sections they lead to: "Ce qui reste" is reached
        // by "Bénéfice", even in a month that ends in a loss.
        QStringList chips;
        for (QAbstractButton* chip : f.harness.find("sommaire-du-bilan")->findChildren<QAbstractButton*>())
            chips << chip->text();
        QCOMPARE(chips, QStringList({ "Ventes", "Bénéfice", "Crédit", "Stock" }));
        // A search without a name returns the first label in the tree, so the page title must stay
        // ahead of any other label.
        QCOMPARE(f.harness.navigator()->top()->findChild<QLabel*>()->text(), QStringLiteral("Bilan de janvier 2026"));
        QCOMPARE(f.lines("Ce qui reste").value("Perte du mois"), QStringLiteral("48 000 FCFA"));
        QLabel* total = nullptr;
        for (QWidget* block : f.harness.window()->findChildren<QWidget*>("bilan-bloc"))
            if (block->property("titre") == "Ce qui reste")
                total = block->findChild<QLabel*>("bilan-total");
        QCOMPARE(total->property("couleur").value<QColor>(), QColor(0xD32F2F));
        // Turns true only if a figure card with the loss label has both the unsigned amount and
        // the red colour; a card that is missing leaves it false.
        bool lossCard = false;
        for (QWidget* card : f.harness.window()->findChildren<QWidget*>("bilan-chiffre"))
            if (card->property("libelle") == "Perte du mois") {
                auto* value = card->findChild<QLabel*>("bilan-chiffre-valeur");
                lossCard
                    = value->text() == "48 000 FCFA" && value->property("couleur").value<QColor>() == QColor(0xD32F2F);
            }
        QVERIFY(lossCard);
        // No previous month: no change anywhere, no note under the sales.
        QVERIFY(!f.harness.find("bilan-ecart"));
        QVERIFY(!f.harness.shows("Les écarts sont ceux du mois d’avant"));
        // Empty payments and expenses are told in a sentence, not left as blank blocks.
        QVERIFY(f.harness.shows("Aucun paiement enregistré."));
        QVERIFY(f.harness.shows("Aucune dépense enregistrée."));
    }

    void theStockChipBringsTheStockTwoPercentFromTheTop()
    {
        Fixture f;
        MonthlyStatementScreen* screen = f.openMonth(bilanMensuelDeDemo());
        QScrollArea* scroll = screen->defilement();
        // The page starts at the top, so the position measured below results from the jump alone.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QSignalSpy jumped(screen, &MonthlyStatementScreen::sautTermine);
        // A chip is named after its section title, not after the shorter word it displays.
        QVERIFY(f.harness.click("sommaire-Le stock"));
        QVERIFY(!jumped.isEmpty() || jumped.wait(quarnetWaitCeilingMs));
        QWidget* stock = screen->ancre("Le stock");
        QVERIFY(stock && stock->property("titre") == "Le stock");
        // Measured against the viewport, so it tells where the block stands in the visible area
        // after scrolling. For a viewport 600 pixels high the block must stand at 12. The full
        // demo month is used because the page needs enough content below the stock to scroll that
        // far.
        const int top = stock->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        QCOMPARE(top, qRound(0.02 * scroll->viewport()->height()));
    }

    // Every chip shows whole in a wide window; in a narrow one, the wheel and a drag bring the last one in, and
    // a drag does not jump.
    void theSummaryBarScrollsByWheelAndByDrag()
    {
        Fixture f;
        MonthlyStatementScreen* screen = f.openMonth(bilanMensuelDeDemo());
        auto* bar = f.harness.find<QScrollArea>("sommaire-du-bilan");
        QWidget* stock = f.harness.find("sommaire-Le stock");
        // Mapped anew at each call, since scrolling moves the chip inside the viewport. The chip
        // must fit whole: one cut at the edge counts as out of view.
        const auto stockInView = [&] {
            const QRect shown = QRect(stock->mapTo(bar->viewport(), QPoint()), stock->size());
            return bar->viewport()->rect().contains(shown);
        };
        for (const int width : { 1280, 1024 }) {
            f.harness.resize(width);
            for (QAbstractButton* chip : bar->findChildren<QAbstractButton*>())
                QVERIFY2(bar->viewport()->rect().contains(QRect(chip->mapTo(bar->viewport(), QPoint()), chip->size())),
                    qPrintable(chip->text()));
        }
        // Both checks make sure the bar starts at its left end with the last chip hidden;
        // otherwise the wheel and the drag would prove nothing.
        f.harness.resize(480);
        QVERIFY(!stockInView());
        QCOMPARE(bar->horizontalScrollBar()->value(), 0);

        QWidget* ventes = f.harness.find("sommaire-Les ventes");
        // The wheel turned over a chip, as the window system delivers it (to the chip, on to its parents).
        for (int notch = 0; notch < 10 && !stockInView(); ++notch) {
            const QPointF at(10, 10);
            // One notch of an ordinary vertical wheel: 120 downwards and no horizontal part, so
            // the bar itself must turn it into a sideways move. The loop gives up after ten
            // notches and leaves the failure to the check that follows.
            QWheelEvent wheel(at, ventes->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            // Sent as the window system sends it: notify, for sendEvent marks the event as the program's own.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(ventes, &wheel);
        }
        QVERIFY(stockInView());

        // Back to the left end, so that the distance dragged can be read directly as the scroll
        // value.
        bar->horizontalScrollBar()->setValue(0);
        QSignalSpy jumped(screen, &MonthlyStatementScreen::sautTermine);
        // The drag starts on a chip, as a click would, and goes from x = 20 to x = -380, which is
        // 400 pixels to the left and well outside the chip.
        QTest::mousePress(ventes, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(ventes, QPoint(20 - 400, 10));
        QTest::mouseRelease(ventes, Qt::LeftButton, {}, QPoint(20 - 400, 10));
        f.harness.settle();
        // The bar follows the pointer pixel for pixel until it reaches the end of its range, which
        // may be shorter than 400.
        QCOMPARE(bar->horizontalScrollBar()->value(), std::min(400, bar->horizontalScrollBar()->maximum()));
        QVERIFY(stockInView());
        QVERIFY(jumped.isEmpty());
        // Also covers the wheel: none of the notches turned over the chip may have passed on to
        // the page behind the bar.
        QCOMPARE(screen->defilement()->verticalScrollBar()->value(), 0);
    }

    void aFullMonthShowsEverySection()
    {
        Fixture f;
        MonthlyStatementScreen* screen = f.openMonth(bilanMensuelDeDemo());
        QCOMPARE(MonthlyStatementScreen::sections(*screen->bilan()),
            QStringList({ "Les ventes", "L’argent entré et sorti", "À surveiller", "Ce qui reste", "Le crédit client",
                "Vos fournisseurs", "Le stock" }));
        // A section without an anchor would leave its chip with nowhere to jump to.
        for (const QString& title : MonthlyStatementScreen::sections(*screen->bilan()))
            QVERIFY2(screen->ancre(title), qPrintable(title));
        // The sections are only some of the blocks: each section title heads a block of its own,
        // and the blocks after it, up to the next section, have no chip.
        QCOMPARE(f.blockTitles(),
            QStringList({ "Les ventes", "Comment on a été payé", "L’argent entré et sorti", "Épargne et cotisations",
                "À surveiller", "Le rythme du mois", "Ce qui reste", "Vos marges", "Le crédit client",
                "Ventes, retours et net", "Bénéfice réalisé par vendeur", "À relancer en priorité", "Vos fournisseurs",
                "Ce qui périme bientôt", "L’épargne de vos clients", "Où est parti l’argent", "Le stock", "La caisse",
                "Retours et annulations", "Ce qui se vend le plus", "Ce qui rapporte le plus",
                "Ce qui ne s’est pas vendu ce mois-ci", "Vos produits ne se comptent pas tous pareil" }));
        QVERIFY(f.harness.find("carte-a-faire"));
        QVERIFY(f.harness.find("bilan-reserves"));
        QVERIFY(f.harness.shows("2 ventes de ce mois (8 500 FCFA) sont arrivées APRÈS"));
        QVERIFY(f.harness.shows("1 caisse ouverte dans le mois et jamais fermée"));
        QVERIFY(f.harness.shows("Arrêté au 28/02/2026"));
        QVERIFY(f.harness.shows("awa@boutique-akwa.cm"));
        // The statement has just come from the server, so it must not be marked as the device's
        // copy.
        QVERIFY(!f.harness.find("bilan-copie"));
        const auto paid = f.lines("Comment on a été payé");
        QCOMPARE(paid.value("Crédit (dû, non encaissé)"), QStringLiteral("135 000 FCFA"));
        QCOMPARE(f.lines("Où est parti l’argent").value("Électricité"), QStringLiteral("31 000 FCFA"));
        QCOMPARE(f.lines("Le stock").value("Depuis janvier 2026"), QStringLiteral("+ 320 000 FCFA"));
        // The quantity is part of the label used for the lookup, with its unit when there is one,
        // so a change in the demo stock changes the key and not only the value.
        QCOMPARE(f.lines("Ce qui périme bientôt").value("Yaourt Dolait · 18 Pot"), QStringLiteral("déjà passé"));
        QCOMPARE(f.lines("Ce qui périme bientôt").value("Pain de mie · 4"), QStringLiteral("dans 3 j"));
        QCOMPARE(f.lines("Vos produits ne se comptent pas tous pareil").value("Produits vendus au kilo"),
            QStringLiteral("212,5 Kg"));
        QCOMPARE(f.lines("À relancer en priorité").value("Client sans nom · 2 ventes"), QStringLiteral("15 000 FCFA"));
        // The amount in brackets uses the true minus sign U+2212; an ordinary hyphen would not
        // compare equal.
        QCOMPARE(f.lines("Ventes, retours et net").value("Awa Diallo · 96 ventes"),
            QStringLiteral("506 000 FCFA (\u22126 000 FCFA)"));
        QVERIFY(f.harness.shows("Et 2 autres clients en retard : la liste complète est dans Clients."));
        QVERIFY(f.harness.shows("Le bénéfice est SURÉVALUÉ : 3 fiches produit sans prix d’achat."));
    }

    void aMonthWithoutStatementTellsWhy_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        // A 404 has a meaning of its own here: the screen explains when a statement is established
        // and leaves the server's "Non" aside. The 403 below does show the server's words.
        QTest::newRow("not established") << true << FakeResponse::json(QJsonObject { { "message", "Non" } }, 404)
                                         << "Aucun bilan pour ce mois. Le bilan d’un mois est établi le 2 du mois "
                                            "suivant.";
        // The answer is only there to fill the column, since the expected text is that of a device
        // that cannot reach the network.
        QTest::newRow("offline without copy")
            << false << FakeResponse::json(QJsonObject {})
            << "Ce bilan n’est pas encore sur cet appareil, et le réseau n’est pas joignable. Réessayez une fois "
               "connecté.";
        QTest::newRow("refused") << true << FakeResponse::json(QJsonObject { { "message", "Accès refusé." } }, 403)
                                 << "Accès refusé.";
        // The request succeeds but the object holds nothing beyond the month, so reading it as a
        // statement must fail and end in a message.
        QTest::newRow("malformed") << true << FakeResponse::json(QJsonObject { { "month", "2025-11" } })
                                   << "Impossible de lire ce bilan pour le moment.";
    }
    void aMonthWithoutStatementTellsWhy()
    {
        QFETCH(bool, online);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        Fixture f(online);
        f.t.server.on("GET", listPath + "/2025-11", answer);
        f.open(new MonthlyStatementScreen(f.t.container, demoShop(), "2025-11", {}));
        QCOMPARE(f.harness.find<QLabel>("bilan-message")->text(), message);
        // Without a statement there are no sections, and so no bar of chips.
        QVERIFY(!f.harness.find("sommaire-du-bilan"));
    }

    void aKeptStatementSaysSoOffline()
    {
        Fixture f;
        // The first visit, online, is what leaves the copy on the device; nothing is written to
        // the cache by hand. The second screen must ask for the same month, 2026-02, to find it.
        f.openMonth(bilanMensuelDeDemo());
        f.harness.navigator()->pop();
        f.t.connectivity.setOnline(false);
        auto* screen = f.open(new MonthlyStatementScreen(f.t.container, demoShop(), "2026-02", {}));
        QVERIFY(screen->depuisLaCopie());
        QVERIFY(f.harness.find("bilan-copie"));
        // Compares the whole statement, so a field lost while saving or reading the copy makes the
        // test fail.
        QCOMPARE(*screen->bilan(), MonthlyStatement::fromJson(bilanMensuelDeDemo()));
    }

    // An answer that does not read never hides the kept copy: shown, marked as the device's, with the message.
    void aKeptStatementShowsWhenTheAnswerDoesNotRead()
    {
        Fixture f;
        f.openMonth(bilanMensuelDeDemo());
        f.harness.navigator()->pop();
        // Set after the first visit, which needs the good answer to leave a copy. The device stays
        // online, so the copy shows here because the answer cannot be read, not because the
        // network is missing.
        f.t.server.on("GET", listPath + "/2026-02", FakeResponse::json(QJsonObject { { "month", "2026-02" } }));
        auto* screen = f.open(new MonthlyStatementScreen(f.t.container, demoShop(), "2026-02", {}));
        QVERIFY(screen->depuisLaCopie());
        QVERIFY(f.harness.find("bilan-copie"));
        QCOMPARE(f.harness.find<QLabel>("bilan-message")->text(), "Impossible de lire ce bilan pour le moment.");
        QCOMPARE(*screen->bilan(), MonthlyStatement::fromJson(bilanMensuelDeDemo()));
    }

    void nineSellersGiveEightPartsWithTheUnattributedInGreyGreen()
    {
        const MonthlyStatement bilan = MonthlyStatement::fromJson(bilanMensuelDeDemo());
        const QList<pieces_du_bilan::PartDeVendeur> parts = pieces_du_bilan::partsDesVendeurs(bilan);
        // Nine sellers are more than the ring takes: the first seven keep a part each, and the
        // last two are added up in the eighth, 90 000 + 56 000 = 146 000.
        QCOMPARE(parts.size(), 8);
        QCOMPARE(parts.last().nom, QStringLiteral("2 autres"));
        QCOMPARE(parts.last().valeur, 90'000.0 + 56'000.0);
        QCOMPARE(parts.last().couleur, QColor(0x9AA5A0));
        // Sales without a seller keep their rank among the others, here the second, and are told
        // apart only by the grey-green they share with the grouped part.
        QCOMPARE(parts.at(1).nom, QStringLiteral("Non attribué"));
        QCOMPARE(parts.at(1).couleur, QColor(0x9AA5A0));
        QCOMPARE(parts.at(0).couleur, QColor(0x134A27));
        QCOMPARE(parts.at(2).couleur, QColor(0x2E7D8F));
        QCOMPARE(parts.at(6).couleur, QColor(0xD32F2F));

        // The ring draws those parts in those colours.
        Fixture f;
        f.openMonth(bilanMensuelDeDemo());
        auto* ring = f.harness.find<QChartView>("bilan-anneau-vendeurs");
        QVERIFY(ring);
        auto* series = qobject_cast<QPieSeries*>(ring->chart()->series().first());
        QCOMPARE(series->count(), 8);
        QCOMPARE(series->slices().at(1)->color(), QColor(0x9AA5A0));
        QCOMPARE(series->slices().at(2)->color(), QColor(0x2E7D8F));
        QCOMPARE(series->slices().last()->label(), QStringLiteral("2 autres"));
    }

    void eightSellersKeepTheirOwnSlicesTheEighthGreyGreen()
    {
        MonthlyStatement bilan = MonthlyStatement::fromJson(bilanMensuelDeDemo());
        // Leaves exactly eight sellers, the limit at which nothing is grouped: the last part bears
        // a seller's name, yet still takes the colour of the eighth place.
        bilan.salesBySeller.removeLast();
        const auto parts = pieces_du_bilan::partsDesVendeurs(bilan);
        QCOMPARE(parts.size(), 8);
        QCOMPARE(parts.last().nom, QStringLiteral("Thierry Fouda"));
        QCOMPARE(parts.last().couleur, QColor(0x9AA5A0));
        // Empty seller lines give no part, so three lines come out as one.
        bilan.salesBySeller = { bilan.salesBySeller.first(), StatementSellerLine {}, StatementSellerLine {} };
        QCOMPARE(pieces_du_bilan::partsDesVendeurs(bilan).size(), 1);
    }

    void shareBarsAndChangeMarkers()
    {
        // A small share is widened to 0.02 so that it stays visible, but a share of exactly zero
        // stays empty, and one above the whole stops at 1.
        QCOMPARE(pieces_du_bilan::remplissageDePart(0.01), 0.02);
        QCOMPARE(pieces_du_bilan::remplissageDePart(0), 0.0);
        QCOMPARE(pieces_du_bilan::remplissageDePart(1.7), 1.0);
        QCOMPARE(pieces_du_bilan::remplissageDePart(0.4), 0.4);
        // The marker comes without a parent, so the test owns it. A change of 0.4 percent reads as
        // stable, in grey, while a fall of 0.6 percent is already shown in red.
        std::unique_ptr<QWidget> stable(pieces_du_bilan::ecart(0.004));
        QCOMPARE(stable->property("couleur").value<QColor>(), QColor(0x757575));
        std::unique_ptr<QWidget> down(pieces_du_bilan::ecart(-0.006));
        QCOMPARE(down->property("couleur").value<QColor>(), QColor(0xD32F2F));
        // The negative amount gets no segment, and the others keep their order. Weights are whole
        // numbers in thousandths, so 1.5 becomes 1500 and amounts below one are not rounded away.
        const auto segments = pieces_du_bilan::segmentsDeRepartition({ 0.8, 1.5, -1.3 });
        QCOMPARE(segments.size(), 2);
        QCOMPARE(segments.at(1).poids, 1500);
    }
};

QUARNET_TEST(TestMonthlyStatementScreens)

} // namespace tst_monthly_statement_screens

#include "tst_monthly_statement_screens.moc"
