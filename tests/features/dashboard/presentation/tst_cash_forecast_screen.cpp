/*
 * Drives the cash forecast screen against a fake server, a local database and a test clock, and
 * checks what a shop owner sees at each stage. Fixture holds these together: a test sets the
 * server's answer with serve(), may store a starting balance through the repository, then calls
 * open(), which waits for loading to finish. Without a balance the screen asks for one; with a
 * balance it shows a verdict, weekly figures and, if money runs short, the customers to chase. Two
 * tests leave the fixture aside and check the method's wording and the amount rows on their own.
 */
#include "boutique_de_test.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "features/customer/domain/customer.h"
#include "features/dashboard/data/cash_forecast_providers.h"
#include "features/dashboard/presentation/cash_forecast_screen.h"
#include "features/dashboard/presentation/cash_forecast_sections.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/stale_data_banner.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QFontInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tst_cash_forecast_screen {

namespace {

// Registers the fake server's answer and also counts requests, which is how tests prove that
// nothing was fetched a second time.
const QString path = "/api/shops/shop-1/cash-forecast";

// One customer who owes money: the whole balance, the part of it that is overdue, and the chance
// of payment in percent. The phone is an explicit JSON null, which the customer file test later
// expects to arrive as an empty string.
QJsonObject collect(const QString& id, const QString& name, double balance, double overdue, int probability)
{
    return { { "customerId", id }, { "name", name }, { "phone", QJsonValue() }, { "balance", balance },
        { "overdue", overdue }, { "probabilityPercent", probability } };
}

// Days from `first` (the forecast's day is 2 March 2026, the test clock's): the usual and prudent net of
// each day in sales and prudentSales.
QJsonObject forecast(const QList<std::pair<double, double>>& nets, const QDate& first = QDate(2026, 3, 3),
    const QJsonArray& customers = {}, const QJsonArray& obligations = {}, int historyDays = 28)
{
    QJsonArray days;
    // Days are consecutive from `first`: with the default date, nets[1] falls on 4 March 2026.
    for (qsizetype i = 0; i < nets.size(); ++i)
        days.append(QJsonObject { { "date", first.addDays(i).toString(Qt::ISODate) }, { "sales", nets[i].first },
            { "prudentSales", nets[i].second } });
    // With recoverable and dailyVariableExpenses at 0, the nets of the days are the amounts that
    // move the balance. That is what makes the expected totals below easy to work out by hand.
    return { { "currency", "XAF" }, { "today", "2026-03-02" }, { "historyDays", historyDays }, { "horizonDays", 30 },
        { "recoverable", 0 }, { "dailyVariableExpenses", 0 }, { "days", days }, { "obligations", obligations },
        { "toCollect", customers } };
}

QList<std::pair<double, double>> steady(int count)
{
    // The parentheses select the constructor that makes `count` copies of one pair. Each day gains
    // 10 in both cases, so a positive starting balance never runs short.
    return QList<std::pair<double, double>>(count, { 10, 10 });
}

// Order matters: the server's answer and any stored balance have to be in place before open(),
// because the screen loads as it is shown.
struct Fixture : SignedInScreenFixture
{
    // A QPointer becomes null if the screen is destroyed, so a test cannot be left holding a
    // dangling pointer. It stays null until open() is called.
    QPointer<CashForecastScreen> screen;

    // The owner's screen, opened by the owner.
    explicit Fixture(bool online = true) : SignedInScreenFixture(online) { }

    CashForecastRepository& repo() { return t.container.read(cashForecastRepositoryProvider); }
    void serve(const QJsonObject& json) { t.server.on("GET", path, FakeResponse::json(json)); }
    void open()
    {
        screen = new CashForecastScreen(t.container, boutiqueEnFrancs("shop-1"));
        // A failed QVERIFY returns from this helper only; the calling test still runs its next
        // lines.
        QVERIFY(harness.pushAndWait(screen.data(), &CashForecastScreen::chargementTermine));
    }
    QString text(const QString& name) const { return harness.textOf(name); }
    // Types into the amount field as the keyboard would, then presses the button.
    void typeBalance(const QString& typed)
    {
        auto* field = harness.find<QLineEdit>("prevision-solde");
        QVERIFY(field);
        // keyClicks() sends keys to whatever the field already holds, so an amount filled in
        // earlier has to be cleared first. Sending real keys matters because the field filters
        // them, which setText() could bypass.
        field->clear();
        QTest::keyClicks(field, typed);
        // soldeTraite is awaited for refused amounts as well as accepted ones, so callers can
        // check either outcome as soon as this returns.
        QVERIFY(harness.clickAndWait("prevision-solde-valider", screen.data(), &CashForecastScreen::soldeTraite));
    }
};

} // namespace

class TestCashForecastScreen : public QObject
{
    Q_OBJECT
private slots:
    void offlineWithoutACopyShowsOnlyTheOfflineText()
    {
        Fixture f(false);
        f.open();
        QCOMPARE(f.text("prevision-erreur"),
            QString("Hors ligne : aucune prévision de trésorerie en cache pour cette boutique."));
        QVERIFY(!f.harness.find("prevision-carte-solde"));
        QVERIFY(!f.harness.find("prevision-solde"));
        // The refresh button stays usable, which leaves the owner a way to try again once back
        // online.
        QVERIFY(f.harness.find<QWidget>("prevision-actualiser")->isEnabled());
    }

    void aCopyIsShownUnderTheBannerUntilTheServerAnswers()
    {
        Fixture f;
        EntitySnapshotCache cache(f.database.helper(), f.t.clock);
        // The copy must be stored before the screen is created. Its key holds both the shop and
        // the user, and a different key would leave the screen with nothing to show while it
        // waits.
        await(cache.save("cash-forecast:shop-1:user-1", forecast(steady(3))));
        // The delay opens a gap between showing the copy and receiving the answer; without it the
        // intermediate state could pass unseen.
        f.t.server.on("GET", path, FakeResponse::json(forecast(steady(3))).delayed(400));
        Shop shop;
        shop.id = "shop-1";
        // Shown directly and not through open(), which would return only once loading was over and
        // miss the state under test.
        f.harness.show(new CashForecastScreen(f.t.container, shop));
        auto* screen = qobject_cast<CashForecastScreen*>(f.harness.navigator()->top());
        // The spy is connected before the event loop runs again, so the end of loading cannot slip
        // by unrecorded.
        QSignalSpy loaded(screen, &CashForecastScreen::chargementTermine);
        QTRY_VERIFY(f.harness.find("prevision-solde"));
        // The question is on screen while loading has not finished, so what is shown can only come
        // from the stored copy.
        QVERIFY(loaded.isEmpty());
        QVERIFY(f.harness.window()->findChild<StaleDataBanner*>());
        // wait() reacts to a new emission only. If the signal has already come, the first
        // condition avoids waiting for a second one that will not arrive.
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(!f.harness.find("prevision-erreur"));
        // A banner object may still exist after the answer, so visibility is what counts here.
        for (auto* banner : f.harness.window()->findChildren<StaleDataBanner*>())
            QVERIFY(!banner->isVisible());
    }

    void beforeABalanceOnlyTheQuestionThePaymentsAndTheMethod()
    {
        Fixture f;
        // The rent fell due on 27 February, before the forecast's day of 2 March, hence the "déjà
        // en retard" beside its label. The last argument gives a single day of history, which
        // triggers the warning about an uncertain calculation.
        f.serve(forecast(steady(10), QDate(2026, 3, 3), {},
            QJsonArray { QJsonObject { { "date", "2026-02-27" }, { "kind", "RENT" }, { "label", "Loyer" },
                { "amount", 120000 }, { "overdue", true } } },
            1));
        f.open();
        QVERIFY(f.harness.find("prevision-solde"));
        QCOMPARE(f.harness.find<QLineEdit>("prevision-solde")->text(), QString());
        QVERIFY(f.harness.shows("Votre boutique n’a que 1 jour(s) de ventes : le calcul est encore peu sûr."));
        QVERIFY(f.harness.shows("Loyer (déjà en retard)"));
        QVERIFY(f.harness.find("prevision-hypotheses"));
        // These parts all depend on a starting balance, so none of them may exist before one is
        // given, even though ten days of forecast have been loaded.
        for (const char* hidden : { "prevision-resume", "prevision-cas-habituel", "prevision-semaines",
                 "prevision-graphique", "prevision-plan" })
            QVERIFY2(!f.harness.find(hidden), hidden);
        QVERIFY(!f.harness.find("prevision-verdict-sain"));
    }

    void typedBalances_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("saved"); // -1: refused
        QTest::newRow("grouped with a space") << "150 000" << 150000.0;
        QTest::newRow("a decimal comma") << "1,5" << 1.5;
        // The minus key is dropped by the field as it is typed, so "-250" leaves 250 and is
        // accepted. "1.500.000" does stay in the field as typed and is refused only when the
        // button is pressed.
        QTest::newRow("no minus sign can be typed") << "-250" << 250.0;
        QTest::newRow("two full stops") << "1.500.000" << -1.0;
        QTest::newRow("nothing") << "" << -1.0;
    }
    void typedBalances()
    {
        QFETCH(QString, typed);
        QFETCH(double, saved);
        Fixture f;
        f.serve(forecast(steady(10)));
        f.open();
        f.typeBalance(typed);
        // Reads the balance back from the repository, so the check covers what was stored and not
        // just what is displayed.
        const std::optional<StartingBalance> stored = await(f.repo().startingBalance("shop-1"));
        // A negative expected value marks a refusal: nothing may be stored, and the typed text
        // must remain so that the owner can correct it.
        if (saved < 0) {
            QVERIFY(!stored);
            QCOMPARE(f.text("prevision-solde-erreur"), QString("Entrez un montant, par exemple 150000."));
            QCOMPARE(f.harness.find<QLineEdit>("prevision-solde")->text(), typed);
            return;
        }
        QVERIFY(stored);
        QCOMPARE(stored->amount, saved);
        QVERIFY(!f.harness.find("prevision-solde"));
        QVERIFY(f.harness.find("prevision-verdict-sain"));
        // The date comes from the test clock, which stands at 2 March 2026.
        QVERIFY(f.harness.shows("vous l’avez indiqué le 02/03/2026"));
        // Nothing fetched again: the figures come from the new balance at once.
        QCOMPARE(f.t.server.count("GET", path), 1);
    }

    void changeFillsTheRoundedAmountInPlainDigits_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("filled");
        // The field is filled with whole units, a half going up: 12.5 becomes 13. The second row
        // makes sure that 150000 comes without the thousands space used elsewhere on the screen.
        QTest::newRow("half up") << 12.5 << "13";
        QTest::newRow("no grouping") << 150000.0 << "150000";
    }
    void changeFillsTheRoundedAmountInPlainDigits()
    {
        QFETCH(double, balance);
        QFETCH(QString, filled);
        Fixture f;
        f.serve(forecast(steady(10)));
        // Stored straight through the repository, so the screen opens with a balance already known
        // and shows the button to change it in place of the question.
        await(f.repo().saveStartingBalance("shop-1", balance));
        f.open();
        QVERIFY(f.harness.click("prevision-solde-modifier"));
        QTRY_VERIFY(f.harness.find("prevision-solde"));
        QCOMPARE(f.harness.find<QLineEdit>("prevision-solde")->text(), filled);
    }

    void anOldBalanceIsFlagged()
    {
        Fixture f;
        f.serve(forecast(steady(10)));
        // The balance is dated by the clock at the time of saving, so the clock is set back first
        // and moved forward again before opening. From 27 February to 2 March makes it three days
        // old.
        f.t.clock.setNow(QDateTime(QDate(2026, 2, 27), QTime(18, 0)));
        await(f.repo().saveStartingBalance("shop-1", 5000));
        f.t.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        f.open();
        QCOMPARE(f.text("prevision-solde-ancien"),
            QString("Ce montant n’est plus récent : mettez-le à jour pour que le calcul soit juste."));
    }

    void aShortfallOnlyIfSalesDropIsPlannedWhileTheUsualCaseIsShown()
    {
        Fixture f;
        // From 5 000: the usual case never goes below 0, the prudent one is 500 short on 4 March.
        const QList<std::pair<double, double>> nets { { 0, -3000 }, { 100, -2500 }, { 100, 2000 }, { 100, 2000 } };
        // The prudent case runs 5 000, 2 000, -500, 1 500, 3 500, and the usual one 5 000, 5 000,
        // 5 100, 5 200, 5 300. The rent of 300 is not taken off on top of the nets; it only serves
        // as the payment that could be moved.
        f.serve(forecast(nets, QDate(2026, 3, 3),
            QJsonArray { collect("c1", "Awa", 1000, 400, 50), collect("c0", "Rien en retard", 800, 0, 90),
                collect("c2", "Paul Etoa", 1000, 1000, 40), collect("c3", "Nkolo", 9000, 9000, 95) },
            QJsonArray { QJsonObject {
                { "date", "2026-03-04" }, { "kind", "RENT" }, { "label", "Loyer" }, { "amount", 300 } } }));
        await(f.repo().saveStartingBalance("shop-1", 5000));
        f.open();
        QVERIFY(f.harness.find("prevision-verdict-vigilance"));
        QCOMPARE(f.text("prevision-verdict-texte"),
            QString("Si les ventes sont moins bonnes que d’habitude, il pourrait vous manquer environ 500 FCFA vers "
                    "le 4 mars. Si tout va comme d’habitude, vous tenez."));
        QVERIFY(f.harness.find<QPushButton>("prevision-cas-habituel")->isChecked());
        // Each overdue amount is weighted by its chance of payment: 400 × 50 % + 1 000 × 40 % =
        // 600, enough for the missing 500. The customer with nothing overdue and the one at 95 %
        // are both left out of the plan.
        QCOMPARE(f.text("prevision-plan-texte"),
            QString("Si ces 2 clients paient, vous récupérez environ 600 FCFA : de quoi couvrir ce qui manque."));
        QVERIFY(f.harness.find("prevision-relancer-c1"));
        QVERIFY(!f.harness.find("prevision-relancer-c0"));
        QVERIFY(!f.harness.find("prevision-relancer-c3"));
        // The overdue part is spelled out when it is less than the balance, as for c1. For c2 the
        // whole 1 000 is overdue, so the line leaves that detail out.
        QVERIFY(f.harness.shows("Doit 1 000 FCFA, dont 400 FCFA en retard · paie parfois"));
        QVERIFY(f.harness.shows("Doit 1 000 FCFA · paie parfois"));
        QCOMPARE(f.text("prevision-a-decaler"), QString("Le plus gros avant cette date : Loyer, 300 FCFA, le 4 mars."));
        QCOMPARE(f.text("prevision-fin"), QString("Dans 30 jours : environ 5 300 FCFA"));

        // The other case redraws the figures, never the verdict.
        QVERIFY(f.harness.click("prevision-cas-baisse"));
        QTRY_COMPARE(f.screen->scenario(), ForecastScenario::prudent);
        // The button is looked up again on each attempt and tested for null, because the redraw
        // may replace it and an earlier pointer could be stale.
        QTRY_VERIFY(f.harness.find<QPushButton>("prevision-cas-baisse")
            && f.harness.find<QPushButton>("prevision-cas-baisse")->isChecked());
        QCOMPARE(f.text("prevision-fin"), QString("Dans 30 jours, si les ventes baissent : environ 3 500 FCFA"));
        // The verdict weighs both cases together, so choosing which one to look at must leave it
        // unchanged.
        QVERIFY(f.harness.find("prevision-verdict-vigilance"));
    }

    void weeks_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QStringList>("rows");
        // A week gets its own row only if days remain after it. With 7 points the week ends on the
        // last day, so the closing row alone stands for it; 8 points add "Dans 1 semaine", and 22,
        // that is 3 × 7 + 1, give three weeks. The closing row names the 30-day horizon however
        // few points there are.
        QTest::newRow("6 points: no card") << 6 << QStringList {};
        QTest::newRow("7 points") << 7 << QStringList { "Dans 30 jours" };
        QTest::newRow("8 points") << 8 << QStringList { "Dans 1 semaine", "Dans 30 jours" };
        QTest::newRow("22 points") << 22
                                   << QStringList { "Dans 1 semaine", "Dans 2 semaines", "Dans 3 semaines",
                                          "Dans 30 jours" };
    }
    void weeks()
    {
        QFETCH(int, points);
        QFETCH(QStringList, rows);
        Fixture f;
        f.serve(forecast(steady(points)));
        await(f.repo().saveStartingBalance("shop-1", 100));
        f.open();
        QWidget* card = f.harness.find("prevision-semaines");
        // Ties the two facts together: no card when no rows are expected, and a card otherwise.
        // The loop below can then skip a null card without hiding a failure.
        QCOMPARE(card != nullptr, !rows.isEmpty());
        QStringList shown;
        if (card)
            for (QWidget* row : card->findChildren<QWidget*>("prevision-semaine"))
                shown << row->findChild<QLabel*>("prevision-semaine-titre")->text();
        QCOMPARE(shown, rows);
    }

    void theMethodNamesTheTrendOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<int>("trend");
        QTest::addColumn<QString>("point"); // empty: no trend point
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("down") << -6
                              << "La tendance : vos 2 dernières semaines ont moins bien vendu que les 2 d’avant. On en "
                                 "tient compte à moitié : −6 % sur les ventes prévues.";
        QTest::newRow("up") << 4
                            << "La tendance : vos 2 dernières semaines ont mieux vendu que les 2 d’avant. On en tient "
                               "compte à moitié : +4 % sur les ventes prévues.";
    }
    void theMethodNamesTheTrendOnlyWhenThereIsOne()
    {
        QFETCH(int, trend);
        QFETCH(QString, point);
        // Built by hand and passed straight to the function that writes the points, so no screen
        // or server is involved.
        CashForecast forecast;
        forecast.currency = "XAF";
        forecast.trendPercent = trend;
        forecast.recoverable = 61500;
        forecast.dailyVariableExpenses = 16000;
        const QStringList points = prevision::hypotheses(forecast);
        // Seven points are always present; a trend other than zero adds an eighth in second place
        // and pushes the later ones down by one.
        QCOMPARE(points.size(), point.isEmpty() ? 7 : 8);
        if (!point.isEmpty())
            QCOMPARE(points.at(1), point);
        QVERIFY(points.contains("Les dépenses de tous les jours : la moyenne des 4 dernières semaines (environ "
                                "16 000 FCFA par jour)."));
    }

    void theMethodOpensOnATap()
    {
        Fixture f;
        // No history, no payments and no balance: the last argument sets the history to 0 days,
        // whose wording differs from that for a few days.
        f.serve(forecast(steady(3), QDate(2026, 3, 3), {}, {}, 0));
        f.open();
        QVERIFY(
            f.harness.shows("Votre boutique n’a pas encore de ventes passées : le calcul sera plus juste au fil des "
                            "jours."));
        QVERIFY(f.harness.shows("Rien de prévu : ni loyer, ni facture de fournisseur."));
        // The points exist from the start and are merely hidden, so the tap changes their
        // visibility and does not create them.
        QVERIFY(!f.harness.find("prevision-hypotheses-points")->isVisible());
        QVERIFY(f.harness.click("prevision-hypotheses-titre"));
        f.harness.settle();
        QVERIFY(f.harness.find("prevision-hypotheses-points")->isVisible());
        QVERIFY(f.harness.shows("•  C’est une estimation, pas une certitude : elle devient plus juste avec le temps."));
    }

    void anAmountShrinksOnlyWhenLongerThan190()
    {
        ScreenHarness harness;
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        // Long enough to exceed the width of 190 allowed to an amount, while the short amount in
        // the other row gives the normal size to compare with.
        const QString longer = QStringLiteral("− 999 999 999 999 999 FCFA");
        layout->addWidget(prevision::ligne("Clients qui vous remboursent", "+ 90 000 FCFA"));
        layout->addWidget(prevision::ligne("À payer (loyer, factures…)", longer));
        layout->addStretch();
        harness.show(column);
        const QList<TexteAjuste*> amounts = column->findChildren<TexteAjuste*>("montant");
        QCOMPARE(amounts.size(), 2);
        // The size the font resolves to is the reference: the short amount must be drawn at
        // exactly that size, the long one smaller.
        const qreal natural = QFontInfo(amounts[0]->font()).pixelSize();
        QCOMPARE(amounts[0]->drawnPixelSize(), natural);
        QCOMPARE(amounts[0]->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(amounts[1]->width(), 190);
        QVERIFY(amounts[1]->drawnPixelSize() < natural);
        // The amount is fitted by shrinking alone; its text must stay whole, with no digit cut
        // off.
        QCOMPARE(amounts[1]->text(), longer);
    }

    void aCustomerOfThePlanOpensTheirFile()
    {
        Fixture f;
        QVariantMap given;
        f.t.container.read(registreDuMenuProvider)
            .enregistrerEcranLie("fiche-client", [&given](ProviderContainer&, const QVariantMap& argument) {
                given = argument;
                auto* screen = new QLabel(argument.value("customer").value<Customer>().name);
                screen->setObjectName("fiche-ouverte");
                return screen;
            });
        // One day at -200 from a balance of 100 ends at -100 in both cases, so there is a
        // shortfall and the customer appears in the plan.
        f.serve(
            forecast({ { -200, -200 } }, QDate(2026, 3, 3), QJsonArray { collect("c7", "Rose Ngo", 900, 900, 80) }));
        await(f.repo().saveStartingBalance("shop-1", 100));
        f.open();
        QWidget* row = f.harness.find("prevision-relancer-c7");
        QVERIFY(qobject_cast<CarteATaper*>(row));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(f.harness.find("fiche-ouverte"));
        QCOMPARE(f.text("fiche-ouverte"), QString("Rose Ngo"));
        QCOMPARE(given.value("shop").value<Shop>().id, QString("shop-1"));
        // The forecast sends no full customer record, so the one handed over is assembled from the
        // row: identifier, name and shop are real, the creation date is simply the current time,
        // and the balance is left unset.
        const Customer customer = given.value("customer").value<Customer>();
        QCOMPARE(customer.id, QString("c7"));
        QCOMPARE(customer.shopId, QString("shop-1"));
        QCOMPARE(customer.phone, QString());
        QCOMPARE(customer.createdAt, f.t.clock.now());
        QVERIFY(customer.active && !customer.hasPhoto && !customer.balance);
        // Back on the forecast as it was, without a new request.
        f.harness.navigator()->pop();
        QTRY_VERIFY(f.harness.find("prevision-relancer-c7"));
        QCOMPARE(f.t.server.count("GET", path), 1);
    }

    void withoutTheCustomerFileTheRowsCannotBeTapped()
    {
        Fixture f;
        // Same data as in the previous test but with no customer file registered, so the row is
        // still listed and is just not a card that reacts to taps.
        f.serve(
            forecast({ { -200, -200 } }, QDate(2026, 3, 3), QJsonArray { collect("c7", "Rose Ngo", 900, 900, 80) }));
        await(f.repo().saveStartingBalance("shop-1", 100));
        f.open();
        QWidget* row = f.harness.find("prevision-relancer-c7");
        QVERIFY(row);
        QVERIFY(!qobject_cast<CarteATaper*>(row));
        QTest::mouseClick(row, Qt::LeftButton);
        // Lets pending events run first, so that a screen wrongly opened by the click would
        // already be on top when it is compared.
        f.harness.settle();
        QCOMPARE(f.harness.navigator()->top(), f.screen.data());
    }
};

QUARNET_TEST(TestCashForecastScreen)

} // namespace tst_cash_forecast_screen

#include "tst_cash_forecast_screen.moc"
