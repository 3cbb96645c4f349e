/*
 * Checks payslips from JSON to written text and PDF, and the repository that loads, keeps and pays
 * them. The helpers at the top build server answers: fiche a payslip, contenu its detailed
 * content, mois one month's pay. The first tests need only those values and the formatting
 * functions. The later ones build an Appareil, an owner's device with a fake server, set an answer
 * with server.on, then replace it or go offline to see what the device kept. Order counts there,
 * since what is served without the server comes from earlier calls.
 */
#include "core/formatting/money_format.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/pdf/polices_facture.h"
#include "features/expense/data/payroll_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/domain/payroll.h"
#include "features/expense/domain/payslip_pdf.h"
#include "pdf_reader.h"
#include "platform/errors/app_errors.h"
#include "staff_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_payroll {

namespace {

// An empty status or content leaves the key out entirely, which is different from sending it
// empty. Only PAID brings the payment date and method. The employee's name has two spaces inside,
// and the PDF title test expects both.
QJsonObject fiche(const QString& id, const QString& status, QJsonObject content = {})
{
    QJsonObject f { { "id", id }, { "employeeId", "e1" }, { "employeeName", "Awa  Diallo" }, { "month", "2025-03" },
        { "currency", "XAF" }, { "netToPay", 85000 }, { "establishedAt", "2025-03-31T10:00:00Z" },
        { "establishedBy", "Marie" } };
    if (!status.isEmpty())
        f.insert("status", status);
    if (status == "PAID") {
        f.insert("paidAt", "2025-04-02T09:00:00Z");
        f.insert("paidMethod", "MOBILE_MONEY");
    }
    if (!content.isEmpty())
        f.insert("content", content);
    return f;
}

// The figures fit together: 2.5 % of 200000 is 5000, plus 80000 makes 85000 gross; advances of
// 10000 and 2500.5 make 12500.5; 18 days of leave less 19.5 taken leave -1.5. The second advance
// has no date or note, and its method CRYPTO is expected in the PDF just as it stands.
QJsonObject contenu()
{
    return { { "firstName", "Awa" }, { "lastName", "Diallo" }, { "role", "EMPLOYEE" }, { "baseSalary", 80000 },
        { "commission",
            QJsonObject { { "netSales", 200000 }, { "rate", 2.5 }, { "amount", 5000 }, { "basis", "NET_SALES" } } },
        { "advances",
            QJsonArray { QJsonObject { { "recordedAt", "2025-03-10T08:00:00Z" }, { "amount", 10000 },
                             { "paymentMethod", "CASH" }, { "note", "loyer" } },
                QJsonObject { { "amount", 2500.5 }, { "paymentMethod", "CRYPTO" } } } },
        { "advancesTotal", 12500.5 }, { "grossPay", 85000 },
        { "leave",
            QJsonObject {
                { "takenThisMonth", 2 }, { "takenYearToDate", 19.5 }, { "annualDays", 18 }, { "remaining", -1.5 } } },
        { "attendance", QJsonObject { { "days", 20 }, { "minutes", 9630 }, { "unfinished", 1 } } } };
}

// One employee with a net of 1000 and one salary expense of 300 tied to nobody, so the two totals
// of the month can be told apart.
QJsonObject mois()
{
    return { { "month", "2025-03" }, { "currency", "XAF" },
        { "employees",
            QJsonArray { QJsonObject { { "employeeId", "e1" }, { "employeeName", "Awa" }, { "netToPay", 1000 },
                { "payslip", QJsonObject { { "id", "p1" }, { "status", "ESTABLISHED" }, { "netToPay", 1000 } } } } } },
        { "unlinkedSalaryExpenses",
            QJsonObject { { "items", QJsonArray { QJsonObject { { "expenseId", "x1" }, { "amount", 300 } } } } } } };
}

struct Appareil : AppareilDuPersonnel
{
    Appareil() : AppareilDuPersonnel(QStringLiteral("OWNER")) { }
    PayrollRepository& paie() { return t.container.read(payrollRepositoryProvider); }

    EntitySnapshotCache cache;
};

} // namespace

class TestPayroll : public QObject
{
    Q_OBJECT
private slots:
    void decoding()
    {
        QCOMPARE(FicheDePaie::fromJson(fiche("p", "")).status, StatutFiche::etablie);
        QCOMPARE(FicheDePaie::fromJson(fiche("p", "ESTABLISHED")).status, StatutFiche::etablie);
        QCOMPARE(FicheDePaie::fromJson(fiche("p", "PAID")).status, StatutFiche::payee);
        const ContenuFiche vide = FicheDePaie::fromJson(fiche("p", "")).content;
        QCOMPARE(vide.baseSalary, 0.0);
        QCOMPARE(vide.grossPay, 0.0);
        QVERIFY(!vide.firstName && !vide.lastName && !vide.poste && !vide.leave && vide.advances.isEmpty());
        QCOMPARE(ContenuFiche::fromJson({ { "role", "OWNER" } }).poste, std::nullopt);
        QCOMPARE(*ContenuFiche::fromJson({ { "role", "SHOP_MANAGER" } }).poste, QStringLiteral("Gérant"));
        QCOMPARE(ContenuFiche::fromJson({ { "firstName", "   " } }).firstName, std::nullopt);
        // A dropped key is still checked for its type.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, ContenuFiche::fromJson({ { "netToPay", "12" } }));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, ContenuFiche::fromJson({ { "commission", 3 } }));

        QJsonObject m = mois();
        QCOMPARE(MoisDePaie::fromJson(m).totalSansEmploye(), 300.0);
        // The block may be absent, null or an empty object, and the three must read alike: no
        // items and a total of 0. The object m is changed in place, one form after the other.
        for (const QJsonValue& sans :
            { QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue(QJsonObject()) }) {
            if (sans.isUndefined())
                m.remove("unlinkedSalaryExpenses");
            else
                m.insert("unlinkedSalaryExpenses", sans);
            const MoisDePaie lu = MoisDePaie::fromJson(m);
            QVERIFY(lu.unlinkedSalaryExpenses.isEmpty());
            QCOMPARE(lu.totalSansEmploye(), 0.0);
            QCOMPARE(lu.totalDesNets(), 1000.0);
            QVERIFY(!lu.employees.first().leaveChangedSinceEstablished);
        }
    }

    void tauxEtDetail_data()
    {
        QTest::addColumn<double>("taux");
        QTest::addColumn<QString>("ecrit");
        // At most two decimals, a comma as separator and no trailing zeros: 12.25 keeps both
        // digits, while 2.999 rounds to 3.
        QTest::newRow("entier") << 5.0 << "5";
        QTest::newRow("demi") << 2.5 << "2,5";
        QTest::newRow("quart") << 12.25 << "12,25";
        QTest::newRow("presque trois") << 2.999 << "3";
    }
    void tauxEtDetail()
    {
        QFETCH(double, taux);
        QFETCH(QString, ecrit);
        QCOMPARE(tauxEcrit(taux), ecrit);
        ContenuFiche c;
        c.rate = taux;
        c.netSales = 120000;
        const auto argent = [](double v) { return formatMoneyWhole(v, "XAF"); };
        QCOMPARE(c.detailDuCalcul(argent), ecrit + " % de " + argent(120000) + " de ventes nettes");
        // With surLaMarge set, the sentence takes margin and ignores netSales, which still holds
        // 120000.
        c.surLaMarge = true;
        c.margin = 4000;
        QCOMPARE(c.detailDuCalcul(argent), ecrit + " % de la marge de " + argent(4000));
    }

    void moisEtPeriode_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("periode");
        // 2024 is a leap year, so the period must end on the 29th. December checks that the end of
        // the month is found without slipping into the next year.
        QTest::newRow("bissextile") << "2024-02"
                                    << "février 2024"
                                    << "du 01/02/2024 au 29/02/2024";
        QTest::newRow("décembre") << "2025-12"
                                  << "décembre 2025"
                                  << "du 01/12/2025 au 31/12/2025";
        // A key that isn't a real year and month comes back unchanged from both functions instead
        // of giving an invalid date.
        QTest::newRow("mois 13") << "2025-13"
                                 << "2025-13"
                                 << "2025-13";
        QTest::newRow("année seule") << "2025"
                                     << "2025"
                                     << "2025";
    }
    void moisEtPeriode()
    {
        QFETCH(QString, cle);
        QFETCH(QString, libelle);
        QFETCH(QString, periode);
        QCOMPARE(libelleDuMoisDePaie(cle), libelle);
        QCOMPARE(periodeDeLaFiche(cle), periode);
    }

    void lePdfSuitLOrdreEtCouleSurPlusieursPages()
    {
        FicheDePaie f = FicheDePaie::fromJson(fiche("p1", "PAID", contenu()));
        PdfReader lu(formatFicheDePaiePdf(QStringLiteral("  RC-123  "), f, "Boutique Akwa", policesFacture()));
        QVERIFY(lu.isValid());
        // The title is compared as stored, with both spaces of the name; only the page text below
        // has its spaces collapsed.
        QCOMPARE(lu.info("Title"), "Fiche de paie mars 2025 — Awa  Diallo");
        QCOMPARE(lu.info("Author"), "Boutique Akwa");
        // A4 in points, rounded to whole numbers.
        QCOMPARE(lu.pageSize(0).toSize(), QSize(595, 842));
        // Collapsing spaces and line breaks lets a fragment match even where the layout wraps it.
        const QString texte = lu.allText().simplified();
        // The fragments stand in reading order. 9630 minutes give 160 h 30 (160 × 60 = 9600, 30
        // left), and a remaining leave of -1.5 is written as exceeded by 1,5 j, without the minus
        // sign.
        const QStringList ordre { "mars 2025", "du 01/03/2025 au 31/03/2025", "Boutique Akwa", "RC-123", "Nom : Diallo",
            "Prénom : Awa", "Poste : Employé", "Payée le 02/04/2025 — Mobile Money", "Salaire de base", "80 000 FCFA",
            "2,5 % de 200 000 FCFA de ventes nettes", "Total brut", "Avances retenues", "loyer", "CRYPTO",
            "2 500,50 FCFA", "Total des avances", "12 500,50 FCFA", "NET À PAYER", "85 000 FCFA",
            "Arrêtée à la somme de :", "Congés", "Dépassé de", "1,5 j", "Présence du mois",
            "20 jour(s) · 160 h 30 travaillées · 1 journée(s) non terminée(s)", "les heures ne changent pas le net",
            "Fiche arrêtée le 31/03/2025 par Marie." };
        qsizetype depuis = 0;
        for (const QString& morceau : ordre) {
            // Each search starts where the last match ended, so a fragment that exists but comes
            // too early fails too. Fragments must therefore stay in page order when the list is
            // changed.
            const qsizetype ou = texte.indexOf(morceau, depuis);
            QVERIFY2(ou >= 0, qPrintable(morceau + " absent ou mal placé dans : " + texte));
            depuis = ou + morceau.size();
        }
        QVERIFY(!texte.contains("Rien à payer"));

        // The second document has a net of 0 and forty advances of 100 to 139, with distinct
        // amounts so that a lost row can be noticed.
        f.netToPay = 0;
        QJsonArray quarante;
        for (int i = 0; i < 40; ++i)
            quarante.append(QJsonObject { { "amount", 100 + i }, { "paymentMethod", "CASH" } });
        QJsonObject c = contenu();
        c.insert("advances", quarante);
        f.content = ContenuFiche::fromJson(c);
        PdfReader long_(formatFicheDePaiePdf(std::nullopt, f, "Boutique Akwa", policesFacture()));
        QVERIFY(long_.pageCount() >= 2);
        // The first advance must be on the first page and the last on the second, which shows that
        // the table itself is split. The sign before the amount is the typographic minus, not a
        // hyphen.
        QVERIFY(long_.text(0).contains("− 100 FCFA"));
        QVERIFY(long_.text(1).contains("− 139 FCFA"));
        // Nothing is lost at the break.
        for (int i = 100; i < 140; ++i)
            QVERIFY(long_.allText().contains("− " + QString::number(i) + " FCFA"));
        QVERIFY(long_.allText().contains("Rien à payer ce mois-ci."));
        QVERIFY(!long_.allText().contains("RC-"));
    }

    void unePaieGardeeEtUneFichePayeeServentSansLeServeur()
    {
        Appareil d;
        d.t.server.on("GET", "/api/organizations/org-1/payroll", FakeResponse::json(mois()));
        QCOMPARE(await(d.paie().paie("org-1", "s1", "2025-03")).employees.size(), 1);
        QCOMPARE(d.t.server.requestsTo("GET", "/api/organizations/org-1/payroll").last().query.queryItemValue("shopId"),
            "s1");
        // A second on() for the same path replaces the first answer. The read then meets a 500 and
        // must return the month kept by the call before.
        d.t.server.on(
            "GET", "/api/organizations/org-1/payroll", FakeResponse::json(QJsonObject { { "message", "x" } }, 500));
        QCOMPARE(await(d.paie().paie("org-1", "s1", "2025-03")).month, "2025-03");
        try {
            await(d.paie().paie("org-1", "s1", "2025-02"));
            QFAIL("never read");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), "Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");
        }

        // The own list is kept for the signed-in user, each payslip on its own.
        d.t.server.on("GET", "/api/shops/s1/payslips/mine",
            FakeResponse::json(QJsonArray { fiche("paid", "PAID"), fiche("open", "ESTABLISHED") }));
        QCOMPARE(await(d.paie().mesFiches("s1")).size(), 2);
        // The key ends with the user id, so that two people sharing a device don't get each
        // other's payslips; the key without it must stay unused.
        QVERIFY(await(d.cache.read("payslips-mine:s1:user-1")).has_value());
        QVERIFY(!await(d.cache.read("payslips-mine:s1")).has_value());

        // The paid payslip is served from the copy that the list read left, without a request. The
        // open one can still change, so it is asked for again.
        const int avant = d.t.server.requestCount();
        QCOMPARE(await(d.paie().fiche("s1", "paid")).status, StatutFiche::payee);
        QCOMPARE(d.t.server.requestCount(), avant);
        d.t.server.on("GET", "/api/shops/s1/payslips/open", FakeResponse::json(fiche("open", "ESTABLISHED")));
        await(d.paie().fiche("s1", "open"));
        QCOMPARE(d.t.server.requestsTo("GET", "/api/shops/s1/payslips/open").size(), 1);

        // The answer carries another id. The payslip must still be kept under the id that was
        // asked for, or the later look-up of "open" would return the old, unpaid copy.
        d.t.server.on("POST", "/api/shops/s1/payslips/open/pay", FakeResponse::json(fiche("other-id", "PAID")));
        await(d.paie().payer("s1", "open", "CASH"));
        QCOMPARE(d.t.server.requestsTo("POST", "/api/shops/s1/payslips/open/pay").last().json()["method"].toString(),
            "CASH");
        QCOMPARE(await(d.paie().ficheEnCache("open"))->status, StatutFiche::payee);

        d.t.server.on("PUT", "/api/organizations/org-1/employees/e1/compensation", FakeResponse::empty());
        // The absent value is left out of the body, but the zero is sent, because a rate of 0 is a
        // value to set and not a missing one.
        await(d.paie().regler("e1", "org-1", std::nullopt, 0.0));
        const QJsonObject corps = d.t.server.requestsTo("PUT", "/api/organizations/org-1/employees/e1/compensation")
                                      .last()
                                      .json()
                                      .toObject();
        QCOMPARE(corps.keys(), QStringList { "commissionRate" });
    }

    // A good answer kept, then one that does not read: the read falls back on the good copy, and offline
    // afterwards the good copy is still there.
    void aBadAnswerNeverReplacesTheGoodCopy_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("a month's pay") << "month";
        QTest::newRow("my payslips") << "mine";
        QTest::newRow("one payslip") << "one";
    }
    void aBadAnswerNeverReplacesTheGoodCopy()
    {
        QFETCH(QString, read);
        Appareil d;
        // The bad answers are valid JSON with a text where a number or a list belongs, so they
        // fail in decoding and not in transport.
        QJsonObject badSlip = fiche("open", "ESTABLISHED");
        badSlip.insert("netToPay", "beaucoup");
        QJsonObject badMonth = mois();
        badMonth.insert("employees", "personne");
        const QString path = read == "month" ? "/api/organizations/org-1/payroll"
            : read == "mine"                 ? "/api/shops/s1/payslips/mine"
                                             : "/api/shops/s1/payslips/open";
        const QJsonValue good = read == "month" ? QJsonValue(mois())
            : read == "mine"                    ? QJsonValue(QJsonArray { fiche("open", "ESTABLISHED") })
                                                : QJsonValue(fiche("open", "ESTABLISHED"));
        const QJsonValue bad = read == "month" ? QJsonValue(badMonth)
            : read == "mine"                   ? QJsonValue(QJsonArray { badSlip })
                                               : QJsonValue(badSlip);
        // Brings the three reads down to one number for a common comparison. The return type is
        // written out because the branches yield an integer and a double.
        const auto readNow = [&d, read]() -> double {
            if (read == "month")
                return await(d.paie().paie("org-1", "s1", "2025-03")).employees.size();
            if (read == "mine")
                return await(d.paie().mesFiches("s1")).first().netToPay;
            return await(d.paie().fiche("s1", "open")).netToPay;
        };
        d.t.server.on("GET", path, FakeResponse::json(good));
        const double first = readNow();
        d.t.server.on("GET", path, FakeResponse::json(bad));
        QCOMPARE(readNow(), first);
        d.t.connectivity.setOnline(false);
        QCOMPARE(readNow(), first);
    }

    void chaqueEcritureHorsLigneEchoueAvantToutEnvoi()
    {
        Appareil d;
        d.t.connectivity.setOnline(false);
        const int avant = d.t.server.requestCount();
        // Pairs the words of the error message with the write that must cause it. A lambda
        // coroutine uses its captures from the lambda object, so the list must outlive the tasks;
        // here each task is awaited inside the loop.
        const QList<std::pair<QString, std::function<QCoro::Task<>()>>> ecritures {
            { "arrêter une fiche de paie",
                [&]() -> QCoro::Task<> { co_await d.paie().etablir("org-1", "e1", "2025-03"); } },
            { "payer un salaire", [&]() -> QCoro::Task<> { co_await d.paie().payer("s1", "p1", "CASH"); } },
            { "régler une rémunération",
                [&]() -> QCoro::Task<> { co_await d.paie().regler("e1", "org-1", 1.0, std::nullopt); } },
            { "rattacher une dépense", [&]() -> QCoro::Task<> { co_await d.paie().rattacher("s1", "x1", "e1"); } },
        };
        for (const auto& [mots, ecrire] : ecritures) {
            try {
                await(ecrire());
                QFAIL("offline");
            } catch (const StateError& e) {
                QCOMPARE(e.message(), "Impossible de " + mots + " sans connexion.");
            }
        }
        QCOMPARE(d.t.server.requestCount(), avant);
        try {
            await(d.paie().fiche("s1", "nowhere"));
            QFAIL("no copy");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), PayrollRepository::ficheNonGardee);
        }
    }
};

QUARNET_TEST(TestPayroll)

} // namespace tst_payroll

#include "tst_payroll.moc"
