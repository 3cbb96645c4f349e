/*
 * Checks the savings rules that need neither server nor database: how institution names are
 * cleaned and compared, how records are read from JSON, and how an overview changes when a
 * movement is queued, accepted or cancelled. Queued entries are laid over the typed view by
 * avecEnAttente, while the two merge functions work on the raw JSON overview and return a new one.
 * Both routes group movements by the same name key, so the naming rules tested first carry the
 * balances tested after them. Small builders make the rows, and the expected totals follow from
 * their numbers.
 */
#include "features/catalog/domain/import_names.h"
#include "features/savings/domain/fusion_epargne.h"
#include "features/savings/domain/vue_epargne.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_vue_epargne {

namespace {

// Builds an entry as the queue would show it, with enAttente set; fromTill and currency keep their
// defaults.
MouvementEpargne enFile(const QString& id, SensEpargne sens, const QString& institution, double amount,
    const QDateTime& at, bool reprise = false)
{
    MouvementEpargne m;
    m.id = id;
    m.sens = sens;
    m.institution = institution;
    m.amount = amount;
    m.recordedAt = at;
    m.openingBalance = reprise;
    m.enAttente = true;
    return m;
}

// Leaves out fromTill and openingBalance, so a reader falls back on its defaults for them.
QJsonObject mouvementJson(const QString& id, const QString& institution, double amount,
    const QString& direction = "CONTRIBUTION", const QString& at = "2026-03-02T08:00:00Z", bool cancelled = false)
{
    return QJsonObject { { "id", id }, { "direction", direction }, { "institution", institution }, { "amount", amount },
        { "currency", "XAF" }, { "recordedAt", at }, { "cancelled", cancelled } };
}

// The balance is derived from the two totals, so a row cannot contradict itself. The default
// lastAt is a day before the default movement date, which lets a newly merged movement sort first.
QJsonObject soldeJson(const QString& institution, double contributed, double withdrawn, int count,
    const QString& lastAt = "2026-03-01T08:00:00Z")
{
    return QJsonObject { { "institution", institution }, { "contributed", contributed }, { "withdrawn", withdrawn },
        { "balance", contributed - withdrawn }, { "currency", "XAF" }, { "lastAt", lastAt }, { "count", count } };
}

// Compares the written name exactly, not its key, so it also checks which spelling was kept. An
// absent institution gives an empty object whose numbers read as 0.
QJsonObject soldeDe(const QJsonObject& overview, const QString& institution)
{
    for (const QJsonValue& b : overview.value("balances").toArray())
        if (b.toObject().value("institution").toString() == institution)
            return b.toObject();
    return {};
}

} // namespace

class TestVueEpargne : public QObject
{
    Q_OBJECT
private slots:
    void nameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spaces") << "  Micro   Crédit "
                                << "micro crédit"
                                << "Micro Crédit";
        // Both no-break spaces count as white space: the one inside the name becomes a plain
        // space, the one at the end is trimmed, and the line break with the space after it
        // collapses into one.
        QTest::newRow("tabs, line breaks, no-break spaces")
            << QString("\tCrédit\u00A0du\n Sahel\u202F") << "crédit du sahel"
            << "Crédit du Sahel";
        // The key lowers the case of accented letters too, but does not strip the accents.
        QTest::newRow("accents kept") << "ÉCO Épargne"
                                      << "éco épargne"
                                      << "ÉCO Épargne";
        QTest::newRow("empty") << "   "
                               << ""
                               << "";
    }
    void nameRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QCOMPARE(importNameKey(name), key);
        // The savings key has to stay equal to the catalogue's import key, so a change to either
        // rule shows here.
        QCOMPARE(cleInstitution(name), importNameKey(name));
        QCOMPARE(normaliser(name), stored);
        // Accents separate institutions: these two spellings would have two balances.
        QVERIFY(cleInstitution("Café") != cleInstitution("cafe"));
    }

    void recordsReadTheirDefaultsAndRefuseWhatIsMissing()
    {
        const VueEpargne empty = VueEpargne::fromJson({});
        QCOMPARE(empty.currency(), QString("XAF"));
        QCOMPARE(empty.totalPlace(), 0.0);

        // Direction, currency and institution are missing and fromTill is null; null is read like
        // a missing flag, which means from the till.
        const MouvementEpargne m = MouvementEpargne::fromJson(QJsonObject { { "id", "m1" }, { "amount", 5000 },
            { "recordedAt", "2026-03-02T08:00:00Z" }, { "fromTill", QJsonValue() } });
        QVERIFY(m.fromTill);
        QVERIFY(!m.openingBalance && !m.cancelled && !m.enAttente);
        QCOMPARE(m.sens, SensEpargne::cotisation);
        QCOMPARE(m.currency, QString("XAF"));
        QCOMPARE(m.institution, QString());
        // The text is in UTC but the record holds local time, which is what day comparisons and
        // displayed dates then use.
        QCOMPARE(m.recordedAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(sensEpargneDepuisJson(QJsonValue("WITHDRAWAL")), SensEpargne::retrait);
        // Codes are matched with their case, and one that is not recognised is read as a
        // contribution.
        QCOMPARE(sensEpargneDepuisJson(QJsonValue("withdrawal")), SensEpargne::cotisation);

        const SoldeInstitution s
            = SoldeInstitution::fromJson(QJsonObject { { "institution", "A" }, { "contributed", 300 },
                { "withdrawn", 100 }, { "balance", 999 }, { "lastAt", "2026-03-01T08:00:00Z" }, { "count", 2.7 } });
        // The stored balance of 999 is ignored: 300 - 100 gives 200. The count of 2.7 is cut to 2,
        // not rounded to 3.
        QCOMPARE(s.solde(), 200.0);
        QCOMPARE(s.count, 2);

        // Unlike the fields above, the amount and the date have no default: a movement without
        // them is refused.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, MouvementEpargne::fromJson(QJsonObject { { "id", "m1" } }));
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
            VueEpargne::fromJson(
                QJsonObject { { "balances", QJsonArray { QJsonObject { { "institution", "A" } } } } }));
        // A list that is absent reads as empty, but one of the wrong type is refused.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, VueEpargne::fromJson(QJsonObject { { "recent", "x" } }));
    }

    void queuedEntriesCountInOneBalancePerKey()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));
        VueEpargne vue;
        SoldeInstitution autre;
        autre.institution = "Banque";
        autre.contributed = 1000;
        // A day older than the queued entries, so this balance has to come last in the result.
        autre.lastAt = t0.addDays(-1);
        autre.count = 1;
        vue.balances = { autre };
        // As queued: names trimmed and collapsed, letter case as typed.
        const VueEpargne shown
            = vue.avecEnAttente({ enFile("q1", SensEpargne::cotisation, normaliser("Micro  Crédit"), 2000, t0),
                enFile("q2", SensEpargne::retrait, normaliser(" micro crédit"), 500, t0.addSecs(60)) });
        QCOMPARE(shown.balances.size(), 2);
        const SoldeInstitution& micro = shown.balances.first(); // latest first
        // The two spellings differ only by case and meet in one balance, which takes the name of
        // its latest entry, q2.
        QCOMPARE(micro.institution, QString("micro crédit"));
        QCOMPARE(micro.count, 2);
        QCOMPARE(micro.contributed, 2000.0);
        QCOMPARE(micro.withdrawn, 500.0);
        QCOMPARE(micro.lastAt, t0.addSecs(60));
        // 1000 already at Banque, plus 2000 contributed, minus 500 withdrawn.
        QCOMPARE(shown.totalPlace(), 2500.0);
        // q2 was passed second but is a minute later, and the list is sorted latest first.
        QCOMPARE(shown.recent.first().id, QString("q2"));
        QCOMPARE(shown.institutionsConnues(), (QStringList { "micro crédit", "Banque" }));
    }

    void usualAmountIsTheLatestPlainContribution()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));
        VueEpargne vue;
        MouvementEpargne annulee = enFile("a", SensEpargne::cotisation, "Tontine", 9000, t0);
        annulee.cancelled = true;
        // The list is searched from the front and the dates are all equal, so order alone decides.
        // The first three rows are each passed over for one reason: cancelled, a withdrawal, an
        // opening balance. The fourth gives 2500.5.
        vue.recent = { annulee, enFile("b", SensEpargne::retrait, "Tontine", 8000, t0),
            enFile("c", SensEpargne::cotisation, "Tontine", 7000, t0, true),
            enFile("d", SensEpargne::cotisation, "TONTINE ", 2500.5, t0) };
        // The search goes by key, so " tontine" finds "TONTINE ".
        QCOMPARE(vue.dernierMontantCotise(" tontine"), std::optional<double>(2500.5));
        QCOMPARE(vue.dernierMontantCotise("Banque"), std::nullopt);
    }

    void acceptedMovementIsCountedOnce()
    {
        const QJsonObject overview { { "balances", QJsonArray { soldeJson("Crédit du Sahel", 1000, 0, 1) } },
            { "recent", QJsonArray { mouvementJson("m1", "Crédit du Sahel", 1000) } } };
        // An id already in the recent list leaves the overview untouched, so an answer received
        // twice adds nothing.
        QCOMPARE(fusionnerUnMouvementAccepte(overview, mouvementJson("m1", "Crédit du Sahel", 1000)), overview);

        const QJsonObject merged = fusionnerUnMouvementAccepte(
            overview, mouvementJson("m2", " crédit  du sahel", 500, "WITHDRAWAL", "2026-03-02T10:00:00Z"));
        // The answer spells the name differently but joins this balance, which keeps its own
        // spelling: 1000 - 500 leaves 500, and the count goes from 1 to 2.
        const QJsonObject sahel = soldeDe(merged, "Crédit du Sahel");
        QCOMPARE(sahel.value("withdrawn").toDouble(), 500.0);
        QCOMPARE(sahel.value("balance").toDouble(), 500.0);
        QCOMPARE(sahel.value("count").toInt(), 2);
        QCOMPARE(sahel.value("lastAt").toString(), QString("2026-03-02T10:00:00Z"));
        QCOMPARE(merged.value("recent").toArray().first().toObject().value("id").toString(), QString("m2"));

        const QJsonObject added
            = fusionnerUnMouvementAccepte(overview, mouvementJson("m3", "Tontine", 300, "WITHDRAWAL"));
        const QJsonObject tontine = added.value("balances").toArray().first().toObject(); // latest lastAt first
        QCOMPARE(tontine.value("institution").toString(), QString("Tontine"));
        // A first movement that is a withdrawal opens the balance below zero; it is not held at 0.
        QCOMPARE(tontine.value("balance").toDouble(), -300.0);
        QCOMPARE(tontine.value("count").toInt(), 1);
    }

    void cancellingSubtractsOnce()
    {
        // Tontine's 700 is the sum of t2 and t1, and Banque's 1000 is b1 alone, so each
        // cancellation below has an exact result.
        const QJsonObject overview {
            { "balances", QJsonArray { soldeJson("Banque", 1000, 0, 1), soldeJson("Tontine", 700, 0, 2) } },
            { "recent",
                QJsonArray { mouvementJson("b1", "Banque", 1000), mouvementJson("t2", "Tontine", 300),
                    mouvementJson("t1", "Tontine", 400) } }
        };

        // The only movement of an institution: the institution leaves the list.
        const QJsonObject banque
            = fusionnerUneAnnulation(overview, mouvementJson("b1", "Banque", 1000, "CONTRIBUTION", "", true));
        QCOMPARE(banque.value("balances").toArray().size(), 1);
        // The movement itself stays in the recent list, marked as cancelled; only the balance
        // goes.
        QVERIFY(banque.value("recent").toArray().first().toObject().value("cancelled").toBool());

        // The same cancellation merged twice subtracts once.
        const QJsonObject answer = mouvementJson("t2", "Tontine", 300, "CONTRIBUTION", "", true);
        const QJsonObject once = fusionnerUneAnnulation(overview, answer);
        const QJsonObject twice = fusionnerUneAnnulation(once, answer);
        // 700 - 300 leaves 400, and the count goes from 2 to 1.
        QCOMPARE(soldeDe(once, "Tontine").value("contributed").toDouble(), 400.0);
        QCOMPARE(soldeDe(once, "Tontine").value("count").toInt(), 1);
        // After the first merge the copy already marks t2 as cancelled, and that mark stops a
        // second subtraction.
        QCOMPARE(twice, once);

        // An answer for a movement the copy does not list changes nothing.
        QCOMPARE(fusionnerUneAnnulation(overview, mouvementJson("x", "Tontine", 300)), overview);
    }
};

QUARNET_GUILESS_TEST(TestVueEpargne)

} // namespace tst_vue_epargne

#include "tst_vue_epargne.moc"
