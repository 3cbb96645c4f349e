#include "features/savings/presentation/enregistrer_epargne_screen.h"
#include "screen_test.h"
#include "shared/widgets/text_form_field.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

namespace tst_enregistrer_epargne_screen {

namespace {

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
        QTest::addColumn<QString>("error");
        const QString noAmount = "Indiquez un montant supérieur à zéro.";
        QTest::newRow("grouped with a decimal comma") << "Tontine"
                                                      << "1 500,50" << false << "";
        QTest::newRow("points and commas") << "Tontine"
                                           << "1.500,50" << false << noAmount;
        QTest::newRow("zero") << "Tontine"
                              << "0" << false << noAmount;
        QTest::newRow("no name") << ""
                                 << "10" << false
                                 << "Indiquez chez qui l’argent est placé (microfinance, banque ou collecteur).";
        QTest::newRow("60 characters") << QString(60, 'a') << "10" << false << "";
        QTest::newRow("61 characters") << QString(61, 'a') << "10" << false
                                       << "Le nom de l’institution est trop long (60 caractères au plus).";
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
        if (amount == "1 500,50")
            QCOMPARE(EnregistrerEpargneScreen::montantSaisi(amount), std::optional<double>(1500.5));
    }

    void usualAmountOnlyForAContributionIntoAnEmptyField_data()
    {
        QTest::addColumn<int>("sens");
        QTest::addColumn<bool>("reprise");
        QTest::addColumn<QString>("amount");
        QTest::newRow("contribution") << int(SensEpargne::cotisation) << false << "2500.5";
        QTest::newRow("withdrawal") << int(SensEpargne::retrait) << false << "";
        QTest::newRow("opening balance") << int(SensEpargne::cotisation) << true << "";
    }
    void usualAmountOnlyForAContributionIntoAnEmptyField()
    {
        QFETCH(int, sens);
        QFETCH(bool, reprise);
        QFETCH(QString, amount);
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        Shop shop;
        shop.id = "shop-1";
        shop.currency = "XAF";
        harness.show(new EnregistrerEpargneScreen(
            t.container, shop, uneInstitution(), SensEpargne(sens), std::nullopt, reprise));
        // The only known institution is chosen.
        QCOMPARE(harness.find<TextFormField>("champ-institution")->text(), QString("Tontine"));
        QCOMPARE(harness.find<TextFormField>("champ-montant-epargne")->text(), amount);
        QCOMPARE(bool(harness.find("sur-la-caisse")), !reprise);
        QCOMPARE(bool(harness.find("explication-reprise")), reprise);
    }
};

QUARNET_TEST(TestEnregistrerEpargneScreen)

} // namespace tst_enregistrer_epargne_screen

#include "tst_enregistrer_epargne_screen.moc"
