/*
 * Checks the rules that turn a shop's figures into the French texts of its home page, from the
 * health ranking to the first steps and the sales trend. Qt Test calls the private slots in turn;
 * a slot with a twin ending in _data runs once for each row of that twin, and QFETCH reads the row
 * by column name. Helpers build a score or a dashboard with just the figures a test needs. The
 * slots share no state, so their order does not matter.
 */
#include "features/dashboard/domain/accueil_employe.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/dashboard/domain/monthly_statement_report_pieces.h"
#include "features/dashboard/domain/premiers_pas.h"
#include "features/dashboard/domain/sales_trend.h"
#include "features/dashboard/domain/sante_de_la_boutique.h"
#include "test_registry.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>

// Needed to keep a score in a QVariant, which is how QTest stores table cells. The macro
// specialises a Qt template, so it has to stay at global scope.
Q_DECLARE_METATYPE(ShopHealthScore)

namespace tst_home_rules {

namespace {

// The six scores go by position, in the criteria order that the ranking falls back on when losses
// are equal. The leading 80 never varies, so the results below depend on the six alone.
ShopHealthScore scores(double stock, double dettes, double ventes, double ruptures, double depenses, double inventaire)
{
    return { 80, stock, dettes, ventes, ruptures, depenses, inventaire };
}

ShopDashboard shopWith(int products, int atZero, int salesMonth = 0)
{
    ShopDashboard d;
    d.currency = "XAF";
    d.stockSummary = { products, 0, atZero };
    d.salesCountMonth = salesMonth;
    return d;
}

QStringList ids(const QList<LigneSante>& lignes)
{
    return valeursDe(lignes, [](const LigneSante& l) -> QString { return nomDuCritere(l.critere); });
}

} // namespace

// Q_OBJECT in a .cpp file makes the .moc include at the end necessary: without it the meta-object
// through which Qt Test finds the slots is not defined and the program does not link.
class TestHomeRules : public QObject
{
    Q_OBJECT
private slots:
    void ranksTheCriteriaAndNamesTheOneToFix_data()
    {
        QTest::addColumn<ShopHealthScore>("score");
        QTest::addColumn<QString>("premier");
        QTest::addColumn<QString>("aCorriger");
        QTest::addColumn<QString>("texte");
        QTest::newRow("all at 100") << scores(100, 100, 100, 100, 100, 100) << "stock" << QString() << QString();
        // Loss is weight × (100 − score) / 100: stock loses 25 × 40 / 100 = 10 and dettes 20 × 50
        // / 100 = 10, and the tie goes to stock, the earlier criterion.
        QTest::newRow("stock 60 ties dettes 50") << scores(60, 50, 100, 100, 100, 100) << "stock"
                                                 << "stock"
                                                 << "Il vous fait perdre 10 points sur 100. Réapprovisionnez";
        // The first line is not always the one to fix. Ventes loses 20 × 25 / 100 = 5 and ranks
        // first, but a score of 75 is not low enough to be proposed; depenses at 55 is, and its
        // loss of 10 × 45 / 100 = 4.5 is written 5.
        QTest::newRow("ventes 75, depenses 55") << scores(100, 100, 75, 100, 55, 100) << "ventes"
                                                << "depenses"
                                                << "Il vous fait perdre 5 points sur 100. Vos dépenses";
        QTest::newRow("depenses 69.9") << scores(100, 100, 100, 100, 69.9, 100) << "depenses"
                                       << "depenses"
                                       << "Il vous fait perdre 3 points sur 100. ";
        // The loss is capped at the criterion's weight. Uncapped, −5 would lose 10 × 105 / 100 =
        // 10.5 points, more than inventaire can bring.
        QTest::newRow("a score below 0 loses its weight") << scores(100, 100, 100, 100, 100, -5) << "inventaire"
                                                          << "inventaire"
                                                          << "Il vous fait perdre 10 points sur 100. ";
    }
    void ranksTheCriteriaAndNamesTheOneToFix()
    {
        QFETCH(ShopHealthScore, score);
        QFETCH(QString, premier);
        QFETCH(QString, aCorriger);
        QFETCH(QString, texte);
        const QList<LigneSante> lignes = lignesDeSante(score, {}, "XAF", {});
        QCOMPARE(lignes.size(), 6);
        QCOMPARE(nomDuCritere(lignes.first().critere), premier);
        const std::optional<LigneSante> ligne = aCorrigerEnPremier(lignes);
        QCOMPARE(ligne ? nomDuCritere(ligne->critere) : QString(), aCorriger);
        if (ligne)
            QVERIFY2(texteACorriger(*ligne).startsWith(texte), qPrintable(texteACorriger(*ligne)));
        // True for the row at 100 everywhere alone: six losses of 0 are a six-way tie, which must
        // leave the criteria order as it is.
        if (premier == "stock" && aCorriger.isEmpty())
            QCOMPARE(ids(lignes), QStringList({ "stock", "dettes", "ventes", "ruptures", "depenses", "inventaire" }));
    }

    // Every pair of criteria and every score with one decimal that lose exactly the same points: the earlier
    // criterion stays first (stock 64.4 and dettes 55.5 both lose 8.9).
    void equalLossesKeepTheCriteriaOrder()
    {
        const int poids[] = { 25, 20, 20, 15, 10, 10 };
        int egalites = 0;
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b)
                for (int ka = 0; ka <= 1000; ++ka) {
                    // Losses in thousandths of weight: poids × (1000 − k) for a score of k tenths.
                    const int perte = poids[a] * (1000 - ka);
                    // A loss of 0 is left out because the four other criteria, at 100, lose 0 too,
                    // and a and b would not have to come first. A remainder means that no score
                    // with one decimal gives b the same loss.
                    if (perte == 0 || perte % poids[b] != 0)
                        continue;
                    // For stock at 64.4, ka is 644 and perte 25 × 356 = 8900; dettes then needs
                    // 8900 / 20 = 445 tenths less than 100, so kb is 555, the score 55.5.
                    const int kb = 1000 - perte / poids[b];
                    if (kb < 0)
                        continue;
                    double valeurs[] = { 100, 100, 100, 100, 100, 100 };
                    // Many tenths have no exact binary form, so two losses equal on paper can
                    // differ in their last bits once computed as doubles. The pairs are therefore
                    // chosen with integers, and the ranking has to treat such losses as equal.
                    valeurs[a] = ka / 10.0;
                    valeurs[b] = kb / 10.0;
                    const QList<LigneSante> lignes = lignesDeSante(
                        scores(valeurs[0], valeurs[1], valeurs[2], valeurs[3], valeurs[4], valeurs[5]), {}, "XAF", {});
                    QVERIFY2(int(lignes.at(0).critere) == a && int(lignes.at(1).critere) == b,
                        qPrintable(QString("%1 à %2 et %3 à %4").arg(a).arg(valeurs[a]).arg(b).arg(valeurs[b])));
                    ++egalites;
                }
        // Without this count the test would pass even if the filters above let no pair through.
        QVERIFY(egalites > 100);
        const QList<LigneSante> lignes = lignesDeSante(scores(64.4, 55.5, 100, 100, 100, 100), {}, "XAF", {});
        QCOMPARE(nomDuCritere(aCorrigerEnPremier(lignes)->critere), "stock");
    }

    // Halves go away from zero in every percentage written for the owner.
    void writesEveryPercentageWithHalvesAwayFromZero()
    {
        // 0.145 × 100 gives a little less than 14.5 in double arithmetic, and 0.285 and 0.575
        // behave alike, so rounding the raw product would write 14, 28 and 57.
        QCOMPARE(tauxEcrit(0.145), "15 %");
        QCOMPARE(tauxEcrit(0.285), "29 %");
        QCOMPARE(tauxEcrit(0.575), "58 %");
        QCOMPARE(tauxEcrit(-0.125), "-13 %");
        QCOMPARE(rapport_du_bilan::pourcentage(0.575), "58 %");
        QCOMPARE(variationEcrite(0.145), "+ 15 %");
        ShopDashboard d;
        d.revenueToday = 1145;
        // The last entry is today and the one before it the day before: (1145 − 1000) / 1000 =
        // 0.145. The text has no sign, as the arrow returned with it gives the direction.
        d.dailySales = { DailySales { 1000 }, DailySales { 1145 } };
        QCOMPARE(variationDuJour(d)->first, "15 %");
        d.revenueMonth = 100000;
        d.estimatedProfitMonth = 28500;
        QCOMPARE(*margeDuMois(d), "Marge 29 %");
        // A month without revenue (nothing sold, or returns only) has no margin to write, not a division by zero.
        for (const double revenue : { 0.0, -5000.0 }) {
            ShopDashboard month;
            month.revenueMonth = revenue;
            month.estimatedProfitMonth = -1200;
            QVERIFY(!margeDuMois(month));
        }
        tendance::SalesTrend trend;
        trend.totalRevenue = 1145;
        trend.previousTotalRevenue = 1000;
        QCOMPARE(tendance::texteDeVariation(*tendance::variationEnPourcent(trend)), "15 %");
        QCOMPARE(scoreEcrit(57.5), "58 %");
    }

    void wordsTheScoresAndDetails()
    {
        QCOMPARE(scoreEcrit(69.5), "70 %");
        QCOMPARE(verdictDe(bandeDe(69.5)), "À surveiller");
        QCOMPARE(couleurDe(bandeDe(69.5)), QColor(0xED6C02));
        QCOMPARE(scoreEcrit(120), "120 %");
        QCOMPARE(scoreEcrit(-5), "-5 %");
        QCOMPARE(verdictDe(bandeDe(39.9)), "Situation critique");
        // All scores at 100 keep the lines in criteria order, so index 0 is stock, 1 dettes and 3
        // ruptures. The stock figures are 12 products, 1 under its threshold and 0 out of stock.
        const QList<LigneSante> lignes
            = lignesDeSante(scores(100, 100, 100, 100, 100, 100), { 90000, 45000, 3 }, "XAF", { 12, 1, 0 });
        QCOMPARE(lignes.at(0).detail, "1 produit sous son seuil d’alerte sur 12");
        QCOMPARE(lignes.at(1).titre, "3 dette(s) en retard");
        QCOMPARE(lignes.at(1).detail, "45 000 FCFA à récupérer chez ces clients");
        QCOMPARE(lignes.at(3).detail, "Aucun produit en rupture");
        // With empty figures the detail is absent, not an empty string. For ruptures, 0 out of 12
        // products gives a sentence but 0 out of 0 gives none.
        const QList<LigneSante> vide = lignesDeSante(scores(100, 100, 100, 100, 100, 100), {}, "XAF", {});
        QCOMPARE(vide.at(1).titre, "Aucune dette en retard");
        QVERIFY(!vide.at(0).detail && !vide.at(1).detail && !vide.at(3).detail);
    }

    void comparesTheDayWithTheDayBefore_data()
    {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<double>("today");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("fleche");
        QTest::newRow("fall") << QList<double> { 20000, 15000 } << 15000.0 << "25 %" << int(Fleche::bas);
        QTest::newRow("rise") << QList<double> { 15000, 20000 } << 20000.0 << "33 %" << int(Fleche::haut);
        QTest::newRow("same") << QList<double> { 5000, 5000 } << 5000.0 << "0 %" << int(Fleche::haut);
        QTest::newRow("one day") << QList<double> { 5000 } << 5000.0 << QString() << int(Fleche::aucune);
        // A day before at 0 cannot be a divisor, so there is no comparison at all.
        QTest::newRow("nothing before") << QList<double> { 0, 5000 } << 5000.0 << QString() << int(Fleche::aucune);
    }
    void comparesTheDayWithTheDayBefore()
    {
        QFETCH(QList<double>, days);
        QFETCH(double, today);
        QFETCH(QString, badge);
        QFETCH(int, fleche);
        ShopDashboard d;
        d.revenueToday = today;
        for (double r : days)
            d.dailySales.append(DailySales { r });
        const auto change = variationDuJour(d);
        QCOMPARE(change ? change->first : QString(), badge);
        QCOMPARE(change ? int(change->second) : int(Fleche::aucune), fleche);
    }

    void averagesTheDaysSalesBeforeReturns_data()
    {
        QTest::addColumn<int>("sales");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<double>("returns");
        QTest::addColumn<std::optional<double>>("basket");
        QTest::newRow("no sale") << 0 << 0.0 << 0.0 << std::optional<double>();
        QTest::newRow("three sales") << 3 << 30000.0 << 0.0 << std::optional<double>(10000);
        // The day's revenue is net of its returns: they are added back.
        QTest::newRow("a return") << 2 << 18000.0 << 2000.0 << std::optional<double>(10000);
        // −2000 + 2000 is 0 over 0 sales: the count decides, so the result is absent and not a
        // division by zero.
        QTest::newRow("returns only") << 0 << -2000.0 << 2000.0 << std::optional<double>();
    }
    void averagesTheDaysSalesBeforeReturns()
    {
        QFETCH(int, sales);
        QFETCH(double, revenue);
        QFETCH(double, returns);
        QFETCH(std::optional<double>, basket);
        ShopDashboard d;
        d.salesCountToday = sales;
        d.revenueToday = revenue;
        d.returnsToday.total = returns;
        QCOMPARE(d.averageBasketToday(), basket);
    }

    void worksOutTheFirstSteps_data()
    {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("atZero");
        QTest::addColumn<bool>("till");
        QTest::addColumn<QString>("faits"); // produits quantites caisse vente
        QTest::addColumn<QString>("texteQuantites");
        // An empty catalogue has nothing at zero, yet its quantities step is not done.
        QTest::newRow("new shop") << 0 << 0 << false << "0000"
                                  << "Une fois vos produits ajoutés, indiquez combien vous en avez.";
        QTest::newRow("3 products") << 3 << 0 << false << "0100"
                                    << "Vérifiez vos quantités avec l’inventaire guidé.";
        QTest::newRow("6 of 10 at zero")
            << 10 << 6 << false << "1000"
            << "6 produits sur 10 sont à zéro : la caisse les croit en rupture. L’inventaire guidé les remplit rayon "
               "par rayon.";
        // Exactly half at zero still counts as done; 6 of 10, more than half, does not. The empty
        // text means that the wording is not compared.
        QTest::newRow("5 of 10 at zero") << 10 << 5 << false << "1100" << QString();
        QTest::newRow("1 at zero") << 1 << 1 << true << "0010"
                                   << "1 produit sur 1 est à zéro : la caisse les croit en rupture. L’inventaire guidé "
                                      "les remplit rayon par rayon.";
    }
    void worksOutTheFirstSteps()
    {
        QFETCH(int, products);
        QFETCH(int, atZero);
        QFETCH(bool, till);
        QFETCH(QString, faits);
        QFETCH(QString, texteQuantites);
        const QList<EtapePremiersPas> etapes = etapesDePremiersPas(shopWith(products, atZero), false, till);
        QString got;
        for (const EtapePremiersPas& e : etapes)
            got += e.fait ? u'1' : u'0';
        QCOMPARE(got, faits);
        if (!texteQuantites.isEmpty())
            QCOMPARE(etapes.at(1).texte, texteQuantites);
        // A sale already recorded ticks the till and the sale, and lets 1 to 4 products count.
        const QList<EtapePremiersPas> apresVente = etapesDePremiersPas(shopWith(3, 0), true, false);
        QVERIFY(apresVente.at(0).fait && apresVente.at(2).fait && apresVente.at(3).fait);
        QVERIFY(!premiersPasAAfficher(apresVente));
    }

    void tellsTheEmployeeTheDayAndTheTill()
    {
        // The tip runs on across years, so 1 January 2026 and 1 January 2027 get different ones,
        // and it changes at midnight, between 23:59 and 0:00.
        QCOMPARE(conseilDuJour(QDateTime(QDate(2026, 1, 1), QTime(8, 0))),
            "Avant de clôturer, comptez le tiroir calmement, deux fois : un écart se retrouve plus vite le jour même.");
        QCOMPARE(conseilDuJour(QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
            "Scannez le code-barres quand il existe : c’est plus rapide, et jamais le mauvais produit.");
        QCOMPARE(conseilDuJour(QDateTime(QDate(2027, 1, 1), QTime(0, 0))),
            "Un article abîmé ou cassé ? Signalez-le tout de suite : un stock juste évite les mauvaises surprises.");
        // 72 is the number of tips, so the same one returns after 72 days. Adding or removing a
        // tip changes this period and can shift the sentences expected above.
        QCOMPARE(conseilDuJour(QDateTime(QDate(2026, 3, 2), QTime(9, 0)).addDays(72)),
            conseilDuJour(QDateTime(QDate(2026, 3, 2), QTime(9, 0))));
        QCOMPARE(nombreDeConseils(), 72);
        QCOMPARE(dateDuJour(QDateTime(QDate(2026, 5, 1), QTime(9, 0))), "vendredi 1er mai");
        QCOMPARE(dateDuJour(QDateTime(QDate(2026, 8, 15), QTime(9, 0))).toUpper(), "SAMEDI 15 AOÛT");
        QCOMPARE(salutationDuMoment(QDateTime(QDate(2026, 5, 1), QTime(4, 59))), "Bonsoir");
        QCOMPARE(salutationDuMoment(QDateTime(QDate(2026, 5, 1), QTime(5, 0))), "Bonjour");
        QCOMPARE(salutationDuMoment(QDateTime(QDate(2026, 5, 1), QTime(17, 59))), "Bonjour");
        QCOMPARE(salutationDuMoment(QDateTime(QDate(2026, 5, 1), QTime(18, 0))), "Bonsoir");
        const QDateTime now(QDate(2026, 11, 4), QTime(10, 0));
        QCOMPARE(caisseOuverteDepuis(QDateTime(QDate(2026, 11, 4), QTime(8, 5)), now), "Depuis 08:05");
        QCOMPARE(caisseOuverteDepuis(QDateTime(QDate(2026, 11, 3), QTime(19, 40)), now), "Depuis le 03/11 à 19:40");
    }

    void readsTheSalesTrend()
    {
        QJsonObject json { { "currency", "XAF" }, { "period", "DAY" },
            { "points",
                QJsonArray { QJsonObject { { "periodStart", "2026-03-01" }, { "salesCount", 2 }, { "revenue", 500 } },
                    QJsonObject {
                        { "periodStart", "2026-03-02T00:00:00Z" }, { "salesCount", 0 }, { "revenue", 500 } } } },
            { "totalRevenue", 1500 }, { "totalSalesCount", 3 }, { "previousTotalRevenue", 10 },
            { "previousTotalSalesCount", 1 } };
        const tendance::SalesTrend trend = tendance::SalesTrend::fromJson(json);
        QCOMPARE(trend.period, tendance::TrendPeriod::week);
        // An empty point is one without sales, whatever its revenue: the second has 500 but a
        // salesCount of 0.
        QCOMPARE(trend.emptyPoints(), 1);
        QCOMPARE(trend.bestPoint()->periodStart.date(), QDate(2026, 3, 2)); // the later one on a tie
        QCOMPARE(tendance::SalesTrend::fromJson(trend.toJson()), trend);
        QCOMPARE(tendance::pointsSansVente(trend), "1 jour sans vente");
        using tendance::TrendPeriod;
        // The period sets the unit of a point: a day in a week, a week in a quarter, a month in a
        // year.
        QCOMPARE(tendance::nomDuPoint(TrendPeriod::week, QDate(2025, 1, 7)), "mardi 7 janvier");
        QCOMPARE(tendance::nomDuPoint(TrendPeriod::quarter, QDate(2025, 1, 6)), "semaine du 6 janvier");
        QCOMPARE(tendance::nomDuPoint(TrendPeriod::year, QDate(2025, 1, 6)), "janvier");
        QVERIFY(!tendance::nomDuPoint(std::nullopt, QDate(2025, 1, 6)));
        tendance::SalesTrend year;
        year.period = TrendPeriod::year;
        year.totalRevenue = 36500;
        year.points = { { QDateTime(), 0, 0 }, { QDateTime(), 0, -5 } };
        // 36500 is divided by the 365 days of the year, not by the 2 points.
        QCOMPARE(year.averagePerDay(), 100.0);
        QVERIFY(!year.bestPoint());
        QCOMPARE(tendance::pointsSansVente(year), "2 mois sans vente");
        // insert replaces the count already there. A fraction is refused, not cut to 3, and the
        // key is required too, as its removal below shows.
        json.insert("totalSalesCount", 3.5);
        QVERIFY_THROWS_EXCEPTION(std::exception, tendance::SalesTrend::fromJson(json));
        json.remove("totalSalesCount");
        QVERIFY_THROWS_EXCEPTION(std::exception, tendance::SalesTrend::fromJson(json));
    }
};

QUARNET_GUILESS_TEST(TestHomeRules)

} // namespace tst_home_rules

#include "tst_home_rules.moc"
