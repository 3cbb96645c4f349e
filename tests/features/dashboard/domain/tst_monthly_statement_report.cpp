/*
 * Builds monthly statements from JSON, prints them with formatBilanMensuelPdf and reads the PDF
 * back as text, page size, document properties and a decoded barcode. The tests start from the
 * almost empty nu() or from the demo statement, insert the fields under test as JSON and pass a
 * history of months beside the statement. Page text is mostly compared with white space removed on
 * both sides, and sections() recovers the numbered titles in reading order. The tests on axis
 * steps, labels, changes and name lists call the rapport_du_bilan functions directly, without a
 * PDF.
 */
#include "barcode_reader.h"
#include "demo/demo_monthly_statements.h"
#include "features/dashboard/domain/monthly_statement_report.h"
#include "pdf_reader.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace tst_monthly_statement_report {

namespace {

// A statement with its identity, dates and currency but no figures, no reference and no previous
// month. Tests that need more take its toJson(), insert fields and parse it again, so what they
// add goes through the same parsing as real data.
MonthlyStatement nu()
{
    return MonthlyStatement::fromJson(
        { { "shopId", "s1" }, { "shopName", "Épicerie Awa" }, { "month", "2025-03" }, { "monthLabel", "mars 2025" },
            { "closedOn", "2025-03-31" }, { "currency", "XAF" }, { "generatedAt", "2025-04-02T05:00:00Z" } });
}

// One month of history. Only the key, label, revenue and profit vary; the sales count and
// outstanding credit are fixed because no test here compares them.
MonthlyStatementSummary mois(const QString& cle, const QString& libelle, double recette, double resultat)
{
    return MonthlyStatementSummary::fromJson({ { "month", cle }, { "monthLabel", libelle }, { "currency", "XAF" },
        { "salesCount", 10 }, { "revenue", recette }, { "profit", resultat }, { "creditOutstandingEnd", 5000 } });
}

// The months around February 2026, out of order, with one after the statement's month.
QList<MonthlyStatementSummary> historique()
{
    // The shuffled order makes the choice of the previous month depend on the keys and not on list
    // position. From January's 1 500 000 to February's 1 845 500 the rise is 23.03 %, in line with
    // the +23 % expected further down.
    return { mois("2026-01", "janvier 2026", 1'500'000, -40'000), mois("2026-03", "mars 2026", 900'000, 20'000),
        mois("2025-12", "décembre 2025", 1'700'000, 210'000), mois("2026-02", "février 2026", 1'845'500, 148'000) };
}

// Text extracted from a PDF may break a phrase over lines or space it differently, so both the
// page text and the expected phrase must go through this before contains(). The copy is needed
// because remove() edits its string in place.
QString compact(const QString& texte)
{
    return QString(texte).remove(QRegularExpression(QStringLiteral("\\s")));
}

// The numbered section titles of the whole document, in reading order, each with its number.
QList<QPair<int, QString>> sections(const PdfReader& pdf, const QStringList& titres)
{
    // Taking the text of the whole document at once makes match positions comparable across pages,
    // which the sort below relies on.
    const QString tout = pdf.allText();
    // The start position comes first and serves as the sort key; the pair behind it is the section
    // number and its title.
    QList<QPair<qsizetype, QPair<int, QString>>> trouves;
    for (const QString& titre : titres) {
        // escape() turns each space into a backslash and a space, which is then widened to any run
        // of white space: "Le stock" becomes Le\s+stock and still matches when the title wraps.
        const QString motif = QRegularExpression::escape(titre).replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
        // The lookbehind makes the number start after white space or at the start of the text. "12
        // Le stock" gives 12, while "2025 Le stock" gives nothing, because neither "20" nor "25"
        // satisfies the whole pattern.
        const QRegularExpression numero(QStringLiteral("(?<!\\S)(\\d{1,2})\\s+") + motif);
        // match() stops at the first hit, so a title counts once even if it is printed again
        // later. A title printed without a number is not found at all.
        const QRegularExpressionMatch m = numero.match(tout);
        if (m.hasMatch())
            trouves.append({ m.capturedStart(), { m.captured(1).toInt(), titre } });
    }
    // The matches were collected in the order of titres; sorting by position puts them in document
    // order, so a section printed in the wrong place shows up in the comparison.
    std::sort(trouves.begin(), trouves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QPair<int, QString>> ordre;
    for (const auto& t : trouves)
        ordre.append(t.second);
    return ordre;
}

// The order matters: the full statement's titles are compared with this list, less one entry, as a
// sequence. A new or moved section has to be entered here at its printed place.
const QStringList tousLesTitres { "Le résultat du mois", "Comment on a été payé", "Qui a vendu",
    "Les douze derniers mois", "Le crédit client", "Vos fournisseurs", "L’épargne de vos clients",
    "L’argent entré et sorti", "Épargne et cotisations", "À surveiller", "Où est parti l’argent", "Le stock",
    "La caisse", "Retours et annulations", "Le rythme du mois", "Ce qui se vend le plus", "Ce qui rapporte le plus",
    "Ce qui est sorti, par unité", "Ce qui ne s’est pas vendu ce mois-ci", "Ce qui périme bientôt" };

// Checks that each page's footer gives its own number and the total. Pages are counted from 0 and
// printed from 1, so page 0 of 3 must contain "Page1sur3". A failing QVERIFY2 leaves this helper
// only, and the calling test goes on with its remaining checks.
void verifierLesPieds(const PdfReader& pdf)
{
    for (int p = 0; p < pdf.pageCount(); ++p)
        QVERIFY2(pdf.compactText(p).contains(QStringLiteral("Page%1sur%2").arg(p + 1).arg(pdf.pageCount())),
            qPrintable(QStringLiteral("page %1").arg(p + 1)));
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, and QFETCH reads the
// row by column name. Since this Q_OBJECT class is defined in a .cpp file, the .moc file has to be
// included after it.
class TestMonthlyStatementReport : public QObject
{
    Q_OBJECT

private slots:
    // The others' row carries what the listed customers leave of the overdue total, only when it is above zero.
    void theOtherCustomersRowIsNeverNegative_data()
    {
        QTest::addColumn<double>("overdue");
        QTest::addColumn<QString>("row"); // empty: no row
        // The two listed customers owe 400 000 + 300 000 = 700 000. A total of 105 000 would leave
        // -595 000 and a total of 700 000 leaves 0, so neither gives a row; 800 000 leaves 100
        // 000. The "3 autres" are the 5 overdue customers less the 2 listed.
        QTest::newRow("listed above the total") << 105000.0 << QString();
        QTest::newRow("listed equal to the total") << 700000.0 << QString();
        QTest::newRow("something left") << 800000.0 << "3 autres clients 100 000 FCFA";
    }
    void theOtherCustomersRowIsNeverNegative()
    {
        QFETCH(double, overdue);
        QFETCH(QString, row);
        QJsonObject json = nu().toJson();
        json.insert("creditOverdue", overdue);
        json.insert("overdueCustomersCount", 5);
        json.insert("customersToChase",
            QJsonArray { QJsonObject { { "customerName", "Awa" }, { "amountDue", 400000 }, { "daysLate", 12 },
                             { "salesCount", 2 } },
                QJsonObject {
                    { "customerName", "Binta" }, { "amountDue", 300000 }, { "daysLate", 3 }, { "salesCount", 1 } } });
        const PdfReader pdf(formatBilanMensuelPdf(MonthlyStatement::fromJson(json), {}, policesFacture()));
        const QString tout = compact(pdf.allText());
        QVERIFY(tout.contains(compact("Total en retard")));
        // Compacting closes the gaps between thousands, so one pattern finds a negative amount
        // such as -595000FCFA anywhere in the document.
        QVERIFY(!tout.contains(QRegularExpression(QStringLiteral("-\\d[\\d,]*FCFA"))));
        if (row.isEmpty())
            QVERIFY2(!tout.contains(compact("autres clients")), qPrintable(pdf.allText()));
        else
            QVERIFY2(tout.contains(compact(row)), qPrintable(pdf.allText()));
        // The pointer to the full list is expected in all three cases, whether or not the row for
        // the others is printed.
        QVERIFY(tout.contains(compact("La liste complète est dans Clients.")));
    }

    void aBareStatementHasTheElevenSectionsOnPlainPages()
    {
        const PdfReader pdf(formatBilanMensuelPdf(nu(), {}, policesFacture()));
        QVERIFY(pdf.isValid());
        // A4 in PDF points, 210 × 297 mm at 72 points to the inch; toSize() rounds away the
        // fractions.
        QCOMPARE(pdf.pageSize(0).toSize(), QSize(595, 842));
        // Numbers go to the sections actually printed, so a missing one leaves no gap: without
        // "Qui a vendu", the twelve months are section 3 here, where the full statement has them
        // as section 4.
        const QList<QPair<int, QString>> attendu { { 1, "Le résultat du mois" }, { 2, "Comment on a été payé" },
            { 3, "Les douze derniers mois" }, { 4, "Le crédit client" }, { 5, "Où est parti l’argent" },
            { 6, "Le stock" }, { 7, "La caisse" }, { 8, "Retours et annulations" }, { 9, "Ce qui se vend le plus" },
            { 10, "Ce qui rapporte le plus" }, { 11, "Ce qui est sorti, par unité" } };
        QCOMPARE(sections(pdf, tousLesTitres), attendu);
        const QString tout = compact(pdf.allText());
        // With an empty history the section keeps its title and number, and this sentence stands
        // in place of the curve.
        QVERIFY(tout.contains(compact("Un seul mois est enregistré pour l’instant : la courbe apparaîtra dès le bilan "
                                      "suivant.")));
        QVERIFY(tout.contains(compact("Arrêté au 31/03/2025")));
        QVERIFY(tout.contains(compact("Aucun paiement enregistré.")));
        QVERIFY(tout.contains(compact("Aucun retour, aucune annulation ce mois-ci.")));
        QVERIFY(!pdf.compactText(0).contains(compact("Épicerie Awa · Bilan de")));
        QVERIFY(!tout.contains(compact("À SAVOIR AVANT")));
        verifierLesPieds(pdf);
        QCOMPARE(pdf.info("Title"), QStringLiteral("Bilan mars 2025 — Épicerie Awa"));
        QCOMPARE(pdf.info("Author"), QStringLiteral("Épicerie Awa"));
    }

    void theKeyFiguresCompareWithTheMonthBefore_data()
    {
        // The first column says whether the statement carries its own "previous" record, the
        // second is the history passed beside it, and the third lists the comparisons expected on
        // the first page, in reading order.
        QTest::addColumn<bool>("enregistrement");
        QTest::addColumn<QList<MonthlyStatementSummary>>("mois");
        QTest::addColumn<QStringList>("ecarts");
        QTest::newRow("rien à comparer") << false << QList<MonthlyStatementSummary> {} << QStringList {};
        QTest::newRow("le mois d’avant du bilan")
            << true << QList<MonthlyStatementSummary> {}
            << QStringList { "+10 % vs mois précédent", "+50 % vs mois précédent" };
        // The history wins over the statement's own record, even with nothing sold that month.
        QTest::newRow("historique sans recette")
            << true << QList<MonthlyStatementSummary> { mois("2025-02", "février 2025", 0, -20'000) }
            << QStringList { "+175 % vs mois précédent" };
    }
    void theKeyFiguresCompareWithTheMonthBefore()
    {
        QFETCH(bool, enregistrement);
        // This local hides the mois() helper for the rest of the function, so the helper cannot be
        // called below it.
        QFETCH(QList<MonthlyStatementSummary>, mois);
        QFETCH(QStringList, ecarts);
        QJsonObject json = nu().toJson();
        // Against the statement's own record, 110 000 over 100 000 gives +10 % and 15 000 over 10
        // 000 gives +50 %. Against the history row, a revenue of 0 gives no percentage, and the
        // profit moves from -20 000 to 15 000: 35 000 / 20 000 = +175 %. That single result also
        // shows that the record was not used to fill the gap.
        json.insert("revenue", 110'000);
        json.insert("profit", 15'000);
        if (enregistrement)
            json.insert(
                "previous", QJsonObject { { "month", "2025-02" }, { "revenue", 100'000 }, { "profit", 10'000 } });
        const PdfReader pdf(formatBilanMensuelPdf(MonthlyStatement::fromJson(json), mois, policesFacture()));
        // Collects the comparisons whatever their value, so the list comparison below also fails
        // on an extra or a missing one.
        const QRegularExpression ecart(QStringLiteral("[+-]?\\d+ % vs mois précédent|stable vs mois précédent"));
        QStringList lus;
        for (auto m = ecart.globalMatch(pdf.text(0)); m.hasNext();)
            lus << m.next().captured();
        QCOMPARE(lus, ecarts);
    }

    void aFullStatementRunsOverPagesWithItsBandFootersAndBarcode()
    {
        QJsonObject json = bilanMensuelDeDemo();
        // Points to watch that give no row: the section goes, the numbers stay consecutive.
        json.insert("toWatch", QJsonObject { { "priceChangedCount", 0 }, { "mobileMoneyUnconfirmed", 0 } });
        const MonthlyStatement bilan = MonthlyStatement::fromJson(json);
        const PdfReader pdf(formatBilanMensuelPdf(bilan, historique(), policesFacture()));
        // The loop over the following pages would check nothing in a one-page document, so the
        // length is settled first.
        QVERIFY(pdf.pageCount() >= 3);

        const QList<QPair<int, QString>> ordre = sections(pdf, tousLesTitres);
        QStringList titres;
        for (qsizetype i = 0; i < ordre.size(); ++i) {
            // The section at index i must be numbered i + 1, which rules out both gaps and
            // repeats.
            QCOMPARE(ordre.at(i).first, int(i) + 1);
            titres << ordre.at(i).second;
        }
        QStringList sansASurveiller = tousLesTitres;
        sansASurveiller.removeAll("À surveiller");
        QCOMPARE(titres, sansASurveiller);

        QVERIFY(!pdf.compactText(0).contains(compact("Boutique Akwa · Bilan de février 2026")));
        // Starts at the second page: the running band with shop, month and reference is expected
        // there and must be absent from page 0.
        for (int p = 1; p < pdf.pageCount(); ++p) {
            const QString page = pdf.compactText(p);
            QVERIFY(page.contains(compact("Boutique Akwa · Bilan de février 2026")));
            QVERIFY(page.contains(compact("BM-2026-02-AKWA")));
        }
        verifierLesPieds(pdf);
        // A section that fits on a page is never cut: the credit heading and its total share a page.
        for (int p = 0; p < pdf.pageCount(); ++p)
            if (pdf.compactText(p).contains(compact("Le crédit client")))
                QVERIFY(pdf.compactText(p).contains(compact("RESTE DÛ À LA FIN DU MOIS")));

        // Decodes the barcode from the rendered image of the page, so it must be readable as
        // printed and not just present as text. The size is compared before first() is called,
        // because a failed QCOMPARE returns and first() needs a non-empty list.
        const QList<DecodedSymbol> codes = decodeSymbols(pdf.render(0, 300));
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.first().type, QStringLiteral("CODE-128"));
        QCOMPARE(codes.first().data, QStringLiteral("BM-2026-02-AKWA"));
        QCOMPARE(pdf.info("Title"), QStringLiteral("Bilan février 2026 — Boutique Akwa"));
        QCOMPARE(pdf.info("Author"), QStringLiteral("Boutique Akwa"));

        const QString tout = compact(pdf.allText());
        // Opening blocks, the comparison with January (the latest month before February, not March).
        for (const QString& attendu : { QStringLiteral("À SAVOIR AVANT DE LIRE CES CHIFFRES"),
                 QStringLiteral("À FAIRE CE MOIS-CI"), QStringLiteral("Fermez la caisse ouverte le 14 février."),
                 QStringLiteral("+23 % vs mois précédent"), QStringLiteral("Awa Diallo"),
                 QStringLiteral("« Non attribué » regroupe"), QStringLiteral("Bénéfice réalisé par vendeur"),
                 QStringLiteral("À relancer en priorité"), QStringLiteral("Rose Ngo Bessala"),
                 QStringLiteral("Sodécoton Distribution"), QStringLiteral("Fournisseur supprimé"),
                 QStringLiteral("Yaourt Dolait"), QStringLiteral("Pain de mie 4"),
                 QStringLiteral("Chiffre d’affaires Résultat du mois"), QStringLiteral("Janvier 2026"),
                 QStringLiteral("Mars 2026"), QStringLiteral("− Marchandise vendue, à son prix d’achat") })
            QVERIFY2(tout.contains(compact(attendu)), qPrintable(attendu));
    }

    void aSectionTallerThanAPageBreaksAndLosesNoLine()
    {
        QJsonObject json = bilanMensuelDeDemo();
        QJsonArray lignes;
        // The three-digit padding keeps names distinct inside the joined text: "Article1" would
        // also be found in "Article10", while "Article001" is not part of another name. The days
        // left run from -2 (i = 30) to 27 (i = 29), so expired, same-day and later dates all
        // occur.
        for (int i = 1; i <= 200; ++i)
            lignes.append(QJsonObject { { "productName", QStringLiteral("Article%1").arg(i, 3, 10, QLatin1Char('0')) },
                { "quantity", i }, { "daysLeft", i % 30 - 2 }, { "expiryDate", "2026-03-12" }, { "value", 1000 } });
        // The count is larger than the lines supplied: 230 - 200 leaves the 30 that the closing
        // sentence must announce.
        json.insert("expiringSoon", QJsonObject { { "count", 230 }, { "value", 200'000 }, { "lines", lignes } });
        const PdfReader pdf(formatBilanMensuelPdf(MonthlyStatement::fromJson(json), historique(), policesFacture()));
        const QString tout = compact(pdf.allText());
        for (int i = 1; i <= 200; ++i)
            QVERIFY2(tout.contains(QStringLiteral("Article%1").arg(i, 3, 10, QLatin1Char('0'))),
                qPrintable(QString::number(i)));
        QVERIFY(
            tout.contains(compact("Et 30 autres lignes : la liste complète est dans Stock, écran des péremptions.")));
        QVERIFY(tout.contains(compact("Cette liste est celle de l’arrêté.")));
        verifierLesPieds(pdf);
    }

    void aReferenceCode128CannotHoldStillGivesTheReport()
    {
        QJsonObject json = bilanMensuelDeDemo();
        // The euro sign has no Code 128 encoding. The reference must still be printed as text,
        // with no symbol on the page and the rest of the report intact.
        json.insert("reference", QStringLiteral("BM-2026-€"));
        const PdfReader pdf(formatBilanMensuelPdf(MonthlyStatement::fromJson(json), historique(), policesFacture()));
        QVERIFY(pdf.isValid());
        QVERIFY(pdf.compactText(0).contains(QStringLiteral("BM-2026-€")));
        QVERIFY(decodeSymbols(pdf.render(0, 300)).isEmpty());
    }

    void theAxisIsGraduatedInRoundSteps_data()
    {
        QTest::addColumn<QList<double>>("recettes");
        QTest::addColumn<QList<double>>("resultats");
        QTest::addColumn<QList<double>>("graduations");
        QTest::addColumn<QStringList>("libelles");
        // The axis ends on the first multiple of its step that covers the highest value: 1 600 000
        // for 1 234 567 in steps of 400 000. With a loss, -30 000 and 90 000 already fall on steps
        // of 30 000, so nothing is added beyond them. All zeros still give 0 and 1, which keeps
        // the axis from having no height.
        QTest::newRow("jusqu’à 1 234 567") << QList<double> { 1'234'567, 800'000 } << QList<double> { 100'000, 0 }
                                           << QList<double> { 0, 400'000, 800'000, 1'200'000, 1'600'000 }
                                           << QStringList { "0", "400 k", "800 k", "1,2 M", "1,6 M" };
        QTest::newRow("une perte") << QList<double> { 90'000, 60'000 } << QList<double> { -30'000, 10'000 }
                                   << QList<double> { -30'000, 0, 30'000, 60'000, 90'000 }
                                   << QStringList { "-30 k", "0", "30 k", "60 k", "90 k" };
        QTest::newRow("tout à zéro") << QList<double> { 0, 0 } << QList<double> { 0, 0 } << QList<double> { 0, 1 }
                                     << QStringList { "0", "1" };
    }
    void theAxisIsGraduatedInRoundSteps()
    {
        QFETCH(QList<double>, recettes);
        QFETCH(QList<double>, resultats);
        QFETCH(QList<double>, graduations);
        QFETCH(QStringList, libelles);
        QList<MonthlyStatementSummary> serie;
        // The month key is built with a single digit after the 0, so a row may hold at most nine
        // values. Both lists must have the same length, as the index runs over recettes alone.
        for (qsizetype i = 0; i < recettes.size(); ++i)
            serie.append(mois(QStringLiteral("2025-0%1").arg(i + 1), "m", recettes.at(i), resultats.at(i)));
        // The qualified name is needed because the fetched local is also called graduations.
        QCOMPARE(rapport_du_bilan::graduations(serie), graduations);
        QStringList ecrits;
        for (double g : graduations)
            ecrits << rapport_du_bilan::court(g);
        QCOMPARE(ecrits, libelles);
    }

    void stepsShortLabelsChangesAndNameLists()
    {
        // Steps round up to a leading digit: 1.5 gives 2 and 25 gives 30. Zero gives 1, so a step
        // is not zero even when there is nothing to show.
        QCOMPARE(rapport_du_bilan::plafond(1.5), 2.0);
        QCOMPARE(rapport_du_bilan::plafond(25), 30.0);
        QCOMPARE(rapport_du_bilan::plafond(0), 1.0);
        // Millions keep one decimal at 1,0 M but none at 15 M, thousands are rounded to whole k (2
        // 500 gives 3 k), and 999 stays as it is.
        QCOMPARE(rapport_du_bilan::court(15'000'000), QStringLiteral("15 M"));
        QCOMPARE(rapport_du_bilan::court(1'000'000), QStringLiteral("1,0 M"));
        QCOMPARE(rapport_du_bilan::court(2500), QStringLiteral("3 k"));
        QCOMPARE(rapport_du_bilan::court(999), QStringLiteral("999"));
        // The change is measured against the size of the earlier figure, not its sign: from -100
        // 000 to -50 000 is +50 000 / 100 000 = +50 %. Dividing by the signed value would turn a
        // smaller loss into a fall.
        QCOMPARE(rapport_du_bilan::ecart(-50'000, -100'000), QStringLiteral("+50 % vs mois précédent"));
        // A change of -0.4 % rounds to zero and reads "stable" instead of a signed 0 %.
        QCOMPARE(rapport_du_bilan::ecart(99'600, 100'000), QStringLiteral("stable vs mois précédent"));
        QCOMPARE(rapport_du_bilan::ecart(90'000, 100'000), QStringLiteral("-10 % vs mois précédent"));
        // A previous figure of zero and a missing one both give no text, since there is no base to
        // divide by.
        QCOMPARE(rapport_du_bilan::ecart(90'000, 0.0), std::nullopt);
        QCOMPARE(rapport_du_bilan::ecart(90'000, std::nullopt), std::nullopt);
        QStringList dix;
        for (int i = 1; i <= 10; ++i)
            dix << QStringLiteral("P%1").arg(i);
        // The second argument is the full count, which may exceed the names supplied: 11 with ten
        // names adds "(+1 autres)", while 10 gives the plain joined list.
        QVERIFY(rapport_du_bilan::liste(dix, 11).endsWith(QStringLiteral("P10 (+1 autres)")));
        QCOMPARE(rapport_du_bilan::liste(dix, 10), dix.join(", "));
        // Picks the latest month before the given one from the unsorted list, skipping March 2026.
        // December 2025 is the oldest entry, so nothing precedes it.
        const auto precedent = rapport_du_bilan::moisPrecedent(historique(), "2026-02");
        QVERIFY(precedent);
        QCOMPARE(precedent->month, QStringLiteral("2026-01"));
        QVERIFY(!rapport_du_bilan::moisPrecedent(historique(), "2025-12"));
    }
};

QUARNET_TEST(TestMonthlyStatementReport)

} // namespace tst_monthly_statement_report

#include "tst_monthly_statement_report.moc"
