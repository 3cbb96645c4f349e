/*
 * Checks how a month's statement is read from JSON, written back for the copy kept on the device,
 * and put into French sentences. Many tests start from the smallest valid object, change one key,
 * decode it, and look at the result or at the error thrown. Encoding is checked by a round trip
 * through JSON text, with the decoded statement as the reference, because decoding fills in
 * defaults. The wording tests set fields directly on a decoded statement. Each test builds its
 * own, so no state passes between them.
 */
#include "demo/demo_monthly_statements.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/dashboard/domain/statement_wording.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_monthly_statement {

namespace {

// The identity of a statement. Tests for refused input spoil one of these keys or add a bad one,
// so this object must stay valid by itself; otherwise they would pass for the wrong reason.
QJsonObject minimal()
{
    return { { "shopId", "s1" }, { "month", "2025-03" }, { "generatedAt", "2025-04-02T05:00:00Z" } };
}

// json is a copy, so the caller's object is untouched. insert replaces an existing key, which lets
// the same helper add a key or spoil one that minimal() sets.
QJsonObject avec(QJsonObject json, const QString& key, const QJsonValue& value)
{
    json.insert(key, value);
    return json;
}

MonthlyStatement relu(const MonthlyStatement& bilan)
{
    // Through text, as the device's copy is kept.
    const QByteArray text = QJsonDocument(bilan.toJson()).toJson(QJsonDocument::Compact);
    return MonthlyStatement::fromJson(QJsonDocument::fromJson(text).object());
}

} // namespace

class TestMonthlyStatement : public QObject
{
    Q_OBJECT

private slots:
    void aStatementWithOnlyItsIdentityTakesEveryDefault()
    {
        const MonthlyStatement bilan = MonthlyStatement::fromJson(minimal());
        QCOMPARE(bilan.monthLabel, QStringLiteral("2025-03"));
        QCOMPARE(bilan.revenue, 0.0);
        QCOMPARE(bilan.salesCount, 0);
        QVERIFY(bilan.shopName.isEmpty());
        QCOMPARE(bilan.suppliers, StatementSuppliers {});
        QCOMPARE(bilan.expiringSoon, StatementExpiry {});
        QVERIFY(!bilan.lateArrivals && !bilan.previous && !bilan.bestDay && !bilan.toWatch);
        QVERIFY(bilan.arrivagesTardifs().isEmpty());
        const QJsonObject encoded = bilan.toJson();
        // Defaults are written out too, so the number of keys is fixed apart from the optional
        // sections; a new field in toJson changes this count. An absent section is left out, not
        // written as null, while an empty suppliers section is still an object.
        QCOMPARE(encoded.size(), 89);
        for (const char* left : { "lateArrivals", "previous", "bestDay", "toWatch" })
            QVERIFY2(!encoded.contains(QLatin1String(left)), left);
        QVERIFY(encoded.value("suppliers").isObject());
        QCOMPARE(relu(bilan), bilan);
    }

    void decodingWhatWasWrittenGivesAnEqualStatement_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("identity only") << minimal();
        QTest::newRow("every section") << bilanMensuelDeDemo();
        QTest::newRow("plain month") << bilanMensuelSimpleDeDemo("2025-12", "décembre 2025", 2'104'000.5, -12.25);
        QTest::newRow("seller without name") << avec(minimal(), "salesBySeller", QJsonArray { QJsonObject {} });
        QTest::newRow("expiring line without value") << avec(minimal(), "expiringSoon",
            QJsonObject { { "lines", QJsonArray { QJsonObject { { "productName", "Lait" } } } } });
        QTest::newRow("previous without label")
            << avec(minimal(), "previous", QJsonObject { { "month", "2025-02" }, { "revenue", 10.5 } });
    }
    void decodingWhatWasWrittenGivesAnEqualStatement()
    {
        QFETCH(QJsonObject, json);
        const MonthlyStatement bilan = MonthlyStatement::fromJson(json);
        // Equality is between statements, not JSON: a seller without a name comes back with the
        // default name written in, so the second JSON differs from the first.
        QCOMPARE(relu(bilan), bilan);
    }

    void defaultsStayAppliedInTheCopy()
    {
        QJsonObject json = avec(minimal(), "salesBySeller", QJsonArray { QJsonObject { { "revenue", 1500 } } });
        json.insert(
            "expiringSoon", QJsonObject { { "lines", QJsonArray { QJsonObject { { "productName", "Lait" } } } } });
        json.insert("previous", QJsonObject { { "month", "2025-02" } });
        json.insert("revenue", 1500);
        json.insert("averageBasket", 1500.5);
        const MonthlyStatement bilan = relu(MonthlyStatement::fromJson(json));
        QCOMPARE(bilan.salesBySeller.first().sellerName, QStringLiteral("Non attribué"));
        QCOMPARE(bilan.expiringSoon.lines.first().value, std::nullopt);
        QCOMPARE(bilan.expiringSoon.lines.first().quantity, 0.0);
        QCOMPARE(bilan.previous->monthLabel, QStringLiteral("2025-02"));
        // month is read to fill the label but not written back, so the label has to be in the
        // copy; without it nothing would be left to derive it from.
        QVERIFY(!bilan.toJson().value("previous").toObject().contains("month"));
        QCOMPARE(QJsonDocument(bilan.toJson()).toJson(QJsonDocument::Compact).contains("\"revenue\":1500,"), true);
        QCOMPARE(bilan.averageBasket, 1500.5);
    }

    void countsAreTruncatedTowardZero()
    {
        QCOMPARE(MonthlyStatement::fromJson(avec(minimal(), "salesCount", 12.7)).salesCount, 12);
        // Rounding down or to the nearest would both give −3; cutting the decimals gives −2.
        QCOMPARE(MonthlyStatement::fromJson(avec(minimal(), "salesCount", -2.9)).salesCount, -2);
        QCOMPARE(MonthlyStatement::fromJson(avec(minimal(), "daysWithoutSales", 3.9)).daysWithoutSales, 3);
    }

    // toWatch is read leniently: another JSON type counts as no section. Other sections are
    // strict, and suppliers as text or bestDay as a list refuses the whole statement.
    void pointsToWatchThatAreNotAnObjectAreNone_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text") << QJsonValue("rien");
        QTest::newRow("list") << QJsonValue(QJsonArray { 1, 2 });
        QTest::newRow("number") << QJsonValue(3);
    }
    void pointsToWatchThatAreNotAnObjectAreNone()
    {
        QFETCH(QJsonValue, value);
        QVERIFY(!MonthlyStatement::fromJson(avec(minimal(), "toWatch", value)).toWatch);
    }

    void aMalformedStatementIsRefusedWhole_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QJsonObject sansBoutique = minimal();
        sansBoutique.remove("shopId");
        QTest::newRow("no shop") << sansBoutique;
        QTest::newRow("null month") << avec(minimal(), "month", QJsonValue::Null);
        QTest::newRow("date not ISO") << avec(minimal(), "generatedAt", "2 avril");
        QTest::newRow("suppliers as text") << avec(minimal(), "suppliers", "aucun");
        QTest::newRow("revenue as text") << avec(minimal(), "revenue", "1500");
        QTest::newRow("flag as number") << avec(minimal(), "profitIsPartial", 1);
        QTest::newRow("split without key")
            << avec(minimal(), "paymentSplits", QJsonArray { QJsonObject { { "amount", 5 } } });
        QTest::newRow("seller not an object") << avec(minimal(), "salesBySeller", QJsonArray { "Awa" });
        QTest::newRow("list as object") << avec(minimal(), "topByRevenue", QJsonObject {});
        // One bad element is enough to refuse the statement: the list is not read without it.
        QTest::newRow("dormant name as number") << avec(minimal(), "dormantProductNames", QJsonArray { "Piles", 3 });
        QTest::newRow("weekday as text") << avec(minimal(), "weekdayRevenue", QJsonArray { 1, "2" });
        QTest::newRow("best day as list") << avec(minimal(), "bestDay", QJsonArray {});
        QTest::newRow("actions as text") << avec(minimal(), "actions", "RESTOCK");
    }
    void aMalformedStatementIsRefusedWhole()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(ArgumentError, MonthlyStatement::fromJson(json));
    }

    void actionsWithoutSentenceAreSkipped()
    {
        // The bare string and the blank text are dropped, and the third entry stays with an empty
        // code. Blankness is judged after trimming, but the text is kept with its spaces. Skipping
        // is for entries only: actions that is not a list refuses the statement.
        const MonthlyStatement bilan = MonthlyStatement::fromJson(avec(minimal(), "actions",
            QJsonArray { "RESTOCK", QJsonObject { { "code", "RESTOCK" }, { "text", "  " } },
                QJsonObject { { "text", " Relancez Awa " } } }));
        QCOMPARE(bilan.actions, (QList<BilanAction> { { QString(), QStringLiteral(" Relancez Awa ") } }));
    }

    void writtenFigures_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        // 0.4 % rounds to 0, and is then written as stable with no sign.
        QTest::newRow("change stable") << variationEcrite(0.004) << QStringLiteral("stable");
        QTest::newRow("change up") << variationEcrite(0.126) << QStringLiteral("+ 13 %");
        // A change uses the minus sign U+2212 followed by a space; a negative rate, further down,
        // uses a plain hyphen against the digits.
        QTest::newRow("change down") << variationEcrite(-0.5) << QStringLiteral("\u2212 50 %");
        QTest::newRow("rate none") << tauxEcrit(std::nullopt) << QStringLiteral("\u2014");
        QTest::newRow("rate half") << tauxEcrit(0.125) << QStringLiteral("13 %");
        QTest::newRow("rate whole") << tauxEcrit(1) << QStringLiteral("100 %");
        QTest::newRow("rate negative") << tauxEcrit(-0.15) << QStringLiteral("-15 %");
        QTest::newRow("unit built-in") << uniteEcrite("BOITE") << QStringLiteral("Boîte");
        QTest::newRow("unit kg") << uniteEcrite("KG") << QStringLiteral("Kg");
        QTest::newRow("unit custom") << uniteEcrite("Botte de 5") << QStringLiteral("Botte de 5");
        QTest::newRow("unit empty") << uniteEcrite("") << QString();
        QTest::newRow("day") << bilan_mensuel::jour("2025-03-31") << QStringLiteral("31/03/2025");
        QTest::newRow("day not a day") << bilan_mensuel::jour("2025-03") << QStringLiteral("2025-03");
        QTest::newRow("short month") << bilan_mensuel::moisCourt("2025-03") << QStringLiteral("03/25");
        QTest::newRow("capital") << bilan_mensuel::avecMajuscule("février 2026") << QStringLiteral("Février 2026");
        QTest::newRow("day in full") << jourEnClair("2025-03-04") << QStringLiteral("mardi 4 mars");
        QTest::newRow("day in full not a date") << jourEnClair("le 4") << QStringLiteral("le 4");
        QTest::newRow("weekday 0") << nomDuJourDeSemaine(0) << QStringLiteral("lundi");
        // Days count from 0 for Monday to 6 for Sunday; 9, past the end, gives Sunday.
        QTest::newRow("weekday 9") << nomDuJourDeSemaine(9) << QStringLiteral("dimanche");
    }
    void writtenFigures()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    void lateArrivalsAreOneSentenceForSalesThenOneForExpenses()
    {
        MonthlyStatement bilan = MonthlyStatement::fromJson(avec(minimal(), "currency", "XAF"));
        // A section that is present but all zeros adds no sentence and raises no reserve.
        bilan.lateArrivals = StatementLateArrivals {};
        QVERIFY(bilan.arrivagesTardifs().isEmpty());
        QVERIFY(!bilan.aDesReserves());
        // Count then amount, for sales first and expenses next. Verb and pronoun follow each
        // count, and a whole amount is written without decimals: 2 500 but 3 000,50.
        bilan.lateArrivals = StatementLateArrivals { 1, 2500, 2, 3000.5 };
        QCOMPARE(bilan.arrivagesTardifs(),
            QStringList({ QStringLiteral("1 vente de ce mois (2 500 FCFA) est arrivée APRÈS l’établissement de ce "
                                         "bilan : elle n’y est pas comptée."),
                QStringLiteral("2 dépenses de ce mois (3 000,50 FCFA) sont arrivées APRÈS l’établissement de ce "
                               "bilan : elles n’y sont pas comptées.") }));
        bilan.lateArrivals = StatementLateArrivals { 0, 0, 1, 100 };
        QVERIFY(bilan.aDesReserves());
    }

    void sellerMarginsNeedEveryLine()
    {
        MonthlyStatement bilan = MonthlyStatement::fromJson(minimal());
        // No sellers means no margins to show, although "every line has one" would hold for an
        // empty list.
        QVERIFY(!bilan.aDesMargesParVendeur());
        bilan.salesBySeller = { StatementSellerLine {}, StatementSellerLine {} };
        // 0 is a known margin and counts; one absent margin, as set below, turns the answer to no.
        bilan.salesBySeller[0].margin = 0;
        bilan.salesBySeller[1].margin = 500;
        QVERIFY(bilan.aDesMargesParVendeur());
        bilan.salesBySeller[1].margin.reset();
        QVERIFY(!bilan.aDesMargesParVendeur());
        QVERIFY(!bilan.aDesRetoursParVendeur());
        bilan.salesBySeller[1].returned = 1;
        QVERIFY(bilan.aDesRetoursParVendeur());
    }

    void optionalSections()
    {
        MonthlyStatement bilan = MonthlyStatement::fromJson(minimal());
        QVERIFY(!bilan.aDeLEpargne() && !bilan.aDesFournisseurs() && !bilan.aUnProprietaire());
        bilan.layawayCancelledCount = 1;
        QVERIFY(bilan.aDeLEpargne());
        bilan.merchandiseExpenses = 10;
        QVERIFY(bilan.aDesFournisseurs());
        // The name is only spaces, so it is dropped and the trimmed e-mail stands alone with no
        // separator.
        bilan.ownerName = QStringLiteral("  ");
        bilan.ownerEmail = QStringLiteral(" awa@akwa.cm ");
        QVERIFY(bilan.aUnProprietaire());
        QCOMPARE(bilan.coordonneesDuProprietaire(), QStringLiteral("awa@akwa.cm"));
        // With a revenue of 0 there is nothing to divide by, so no split. A loss is kept negative:
        // −100 / 1000 = −0.1.
        QVERIFY(!bilan.repartitionDeLaRecette());
        bilan.revenue = 1000;
        bilan.profit = -100;
        QCOMPARE(bilan.repartitionDeLaRecette()->benefice, -0.1);
    }

    void pointsToWatchRowsAndAdvice()
    {
        StatementToWatch w;
        // Amounts decide which lines appear: UP_TO_30 has 3 clients but an amount of 0 and is left
        // out. A code without a wording of its own is shown as it stands.
        w.creditAging = { { "CURRENT", 1000, 1 }, { "UP_TO_30", 0, 3 }, { "BIZARRE", 500, 3 } };
        w.priceChangedCount = 1;
        const auto rows = w.lignes([](double a) { return QString::number(a); });
        QCOMPARE(rows,
            (QList<StatementToWatch::Ligne> { { QStringLiteral("Argent dehors, pas encore échu (1 client)"), "1000" },
                { QStringLiteral("BIZARRE (3 clients)"), "500" } }));
        QVERIFY(w.note().startsWith(QStringLiteral("Plus une dette est ancienne")));
        // With just a CURRENT amount for 0 clients, the advice on old debts goes and the price
        // change, counted 1 all along, opens the note.
        w.creditAging = { { "CURRENT", 1000, 0 } };
        QVERIFY(w.note().startsWith(QStringLiteral("1 vente a été encaissée à un autre prix")));
    }

    void sentencesOfTheScreen()
    {
        MonthlyStatement bilan = MonthlyStatement::fromJson(avec(minimal(), "currency", "XAF"));
        QCOMPARE(bilan_mensuel::phraseSurCent(bilan),
            QStringLiteral("Sur 100 FCFA vendus, la marchandise en coûte — et il vous en reste —."));
        // Cost is 100 − 30 = 70. The net rate gives −4.6, rounded to 5, and the sentence turns to
        // a loss instead of showing a negative amount.
        bilan.grossMarginRate = 0.30;
        bilan.netMarginRate = -0.046;
        QCOMPARE(bilan_mensuel::phraseSurCent(bilan),
            QStringLiteral("Sur 100 FCFA vendus, la marchandise en coûte 70 FCFA et vous en perdez 5 FCFA."));
        QVERIFY(!bilan_mensuel::noteDeComparaison(bilan));
        bilan.previous = StatementPreviousMonth {};
        bilan.previous->monthLabel = QStringLiteral("février 2025");
        // One partial month, here the current one, is enough to add the warning sentence.
        bilan.profitIsPartial = true;
        QCOMPARE(*bilan_mensuel::noteDeComparaison(bilan),
            QStringLiteral("Les écarts sont ceux du mois d’avant (février 2025). Un des deux bénéfices est estimé sans "
                           "tous les prix d’achat : l’écart de bénéfice est à lire avec prudence."));
    }
};

QUARNET_GUILESS_TEST(TestMonthlyStatement)

} // namespace tst_monthly_statement

#include "tst_monthly_statement.moc"
