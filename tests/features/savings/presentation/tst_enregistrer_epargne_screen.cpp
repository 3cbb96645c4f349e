/*
 * Checks the form that records a savings entry, first through its static parsing and validation
 * functions, then through the widgets. What the form is opened with decides what it offers: the
 * known institutions, the direction and the opening balance flag settle which name, amount and
 * till choice appear. The last test goes the whole way, from typed text through the withdrawal
 * limit to the payload in the sync queue.
 */
#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/savings/presentation/enregistrer_epargne_screen.h"
#include "queued_sales.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "test_waits.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

namespace tst_enregistrer_epargne_screen {

namespace {

// One institution only, so the form can choose it by itself. The movement has no direction and so
// reads as a contribution, which makes 2500.5 the usual amount to propose.
VueEpargne uneInstitution()
{
    return VueEpargne::fromJson(
        QJsonObject { { "balances",
                          QJsonArray { QJsonObject { { "institution", "Tontine" }, { "contributed", 5000 },
                              { "withdrawn", 0 }, { "lastAt", "2026-03-02T08:00:00" }, { "count", 1 } } } },
            { "recent",
                QJsonArray { QJsonObject { { "id", "m1" }, { "institution", "Tontine" }, { "amount", 2500.5 },
                    { "recordedAt", "2026-03-02T08:00:00" } } } } });
}

} // namespace

class TestEnregistrerEpargneScreen : public QObject
{
    Q_OBJECT
private slots:
    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("withdrawal");
        // An empty text stands for no error.
        QTest::addColumn<QString>("error");
        const QString noAmount = "Indiquez un montant supérieur à zéro.";
        QTest::newRow("grouped with a decimal comma") << "Tontine"
                                                      << "1 500,50" << false << "";
        // A point is not accepted as a grouping mark, so the text gives no usable amount and gets
        // the same message as zero.
        QTest::newRow("points and commas") << "Tontine"
                                           << "1.500,50" << false << noAmount;
        QTest::newRow("zero") << "Tontine"
                              << "0" << false << noAmount;
        QTest::newRow("no name") << ""
                                 << "10" << false
                                 << "Indiquez chez qui l’argent est placé (microfinance, banque ou collecteur).";
        // The limit is inclusive: 60 characters pass and 61 do not.
        QTest::newRow("60 characters") << QString(60, 'a') << "10" << false << "";
        QTest::newRow("61 characters") << QString(61, 'a') << "10" << false
                                       << "Le nom de l’institution est trop long (60 caractères au plus).";
        // Taking out exactly what is placed is allowed; the next row goes one unit over the 5000
        // passed to the check.
        QTest::newRow("withdrawal of all that is placed") << "Tontine"
                                                          << "5000" << true << "";
        QTest::newRow("one unit more") << "Tontine"
                                       << "5001" << true
                                       << "Vous retirez plus que ce qui est placé chez Tontine (5 000 FCFA).";
    }
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(bool, withdrawal);
        QFETCH(QString, error);
        const std::optional<QString> found
            = EnregistrerEpargneScreen::erreurDeSaisie(name, EnregistrerEpargneScreen::montantSaisi(amount),
                withdrawal ? SensEpargne::retrait : SensEpargne::cotisation, 5000, "XAF");
        QCOMPARE(found.value_or(QString()), error);
        // A missing error does not prove the amount was read correctly, so this row also checks
        // the value: the space groups thousands and the comma marks decimals.
        if (amount == "1 500,50")
            QCOMPARE(EnregistrerEpargneScreen::montantSaisi(amount), std::optional<double>(1500.5));
    }

    void usualAmountOnlyForAContributionIntoAnEmptyField_data()
    {
        // Travels as an int and is cast back to SensEpargne when the screen is built.
        QTest::addColumn<int>("sens");
        QTest::addColumn<bool>("reprise");
        QTest::addColumn<QString>("amount");
        // A fractional amount is written with two decimals, so 2500.5 becomes "2500.50".
        QTest::newRow("contribution") << int(SensEpargne::cotisation) << false << "2500.50";
        QTest::newRow("withdrawal") << int(SensEpargne::retrait) << false << "";
        QTest::newRow("opening balance") << int(SensEpargne::cotisation) << true << "";
    }
    void usualAmountOnlyForAContributionIntoAnEmptyField()
    {
        QFETCH(int, sens);
        QFETCH(bool, reprise);
        QFETCH(QString, amount);
        SignedInScreenFixture f;
        f.harness.show(new EnregistrerEpargneScreen(
            f.t.container, boutiqueEnFrancs("shop-1"), uneInstitution(), SensEpargne(sens), std::nullopt, reprise));
        // The only known institution is chosen.
        QCOMPARE(f.harness.find<TextFormField>("champ-institution")->text(), QString("Tontine"));
        QCOMPARE(f.harness.find<TextFormField>("champ-montant-epargne")->text(), amount);
        // An opening balance never touches the till, so the till choice gives way to an
        // explanation; exactly one of the two is present.
        QCOMPARE(bool(f.harness.find("sur-la-caisse")), !reprise);
        QCOMPARE(bool(f.harness.find("explication-reprise")), reprise);
    }

    // 2,675 placed shows as "3 FCFA": 3 typed as shown withdraws what is placed, never more; 4 is refused with
    // the amount as the screen writes it.
    void aWithdrawalTypedAsShownTakesWhatIsPlaced()
    {
        // Offline, so the entry stays in the queue, where its payload can be read.
        SignedInScreenFixture f(false);
        connaitreLesBoutiques(f.database.open(), { "shop-1" });
        const VueEpargne vue = VueEpargne::fromJson(QJsonObject { { "balances",
            QJsonArray { QJsonObject { { "institution", "Tontine" }, { "contributed", 2.675 }, { "withdrawn", 0 },
                { "lastAt", "2026-03-02T08:00:00" }, { "count", 1 } } } } });
        f.harness.show(new EnregistrerEpargneScreen(
            f.t.container, boutiqueEnFrancs("shop-1"), vue, SensEpargne::retrait, std::nullopt, false));
        auto* montant = f.harness.find<TextFormField>("champ-montant-epargne");
        // 4 is above even the rounded figure, so it is refused, and the message quotes 3 rather
        // than 2.675.
        montant->setText("4");
        QVERIFY(f.harness.click("valider-epargne"));
        QCOMPARE(f.harness.textOf("erreur-epargne"), "Vous retirez plus que ce qui est placé chez Tontine (3 FCFA).");
        // 3 is more than the 2.675 placed but equals what the screen shows, so it passes and the
        // amount is brought down to what is there.
        montant->setText("3");
        QVERIFY(f.harness.click("valider-epargne"));
        // Declared outside the wait so that the last read survives it. The click returns before
        // the entry is stored, hence the polling.
        QList<PendingOperation> queued;
        QVERIFY(waitFor([&] {
            queued = await(f.t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1")));
            return !queued.isEmpty();
        }));
        // The queue gets the exact amount, which brings the balance to zero instead of 0.325 below
        // it.
        QCOMPARE(queued.first().payload.value("amount").toDouble(), 2.675);
    }
};

QUARNET_TEST(TestEnregistrerEpargneScreen)

} // namespace tst_enregistrer_epargne_screen

#include "tst_enregistrer_epargne_screen.moc"
