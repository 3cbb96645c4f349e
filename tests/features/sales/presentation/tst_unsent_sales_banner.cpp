/*
 * Builds the banner for unsent sales from a plain summary, with no server, database or screen, and
 * compares its title, its detail line and the state of its icon with a table of cases. The rows
 * come from texts_data(), and texts() turns their empty strings into absent values before building
 * the banner.
 */
#include "features/sales/presentation/unsent_sales_banner.h"
#include "test_registry.h"

#include <QLabel>
#include <QTest>

namespace tst_unsent_sales_banner {

class TestUnsentSalesBanner : public QObject
{
    Q_OBJECT
private slots:
    void texts_data()
    {
        // An empty currency or refusal in a row stands for "none". The amount is a raw number, and
        // the title holds its formatted form.
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("waitingForRefused");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // With one sale the verbs and pronouns are singular in both texts; the next rows check the
        // plural.
        QTest::newRow("one sale")
            << 1 << 2500.0 << "XAF"
            << "" << 0 << "1 vente de ce téléphone n’est pas encore arrivée au serveur (2 500 FCFA)"
            << "Les autres téléphones de la boutique la verront après l’envoi, qui repart tout seul dès que le réseau "
               "le permet.";
        // Without a currency the amount cannot be written properly, so the title drops it
        // altogether, although 9000 was passed.
        QTest::newRow("three, no currency")
            << 3 << 9000.0 << ""
            << "" << 0 << "3 ventes de ce téléphone ne sont pas encore arrivées au serveur"
            << "Les autres téléphones de la boutique les verront après l’envoi, qui repart tout seul dès que le réseau "
               "le permet.";
        // An amount of 0 is dropped as well, even with a known currency: no "(0 FCFA)".
        QTest::newRow("nothing paid") << 2 << 0.0 << "XAF"
                                      << "" << 0 << "2 ventes de ce téléphone ne sont pas encore arrivées au serveur"
                                      << "Les autres téléphones de la boutique les verront après l’envoi, qui repart "
                                         "tout seul dès que le réseau le permet.";
        // 1234.6 is rounded to 1 235, and XOF is written FCFA just like XAF. The server's reason
        // replaces the promise that the sending will start again by itself.
        QTest::newRow("refused, rounded")
            << 2 << 1234.6 << "XOF"
            << "Produit désactivé" << 0
            << "2 ventes de ce téléphone ne sont pas encore arrivées au serveur (1 235 FCFA)"
            << "Le serveur a refusé l’envoi : Produit désactivé";
        // Held behind a product the server refused: nothing leaves by itself, the banner says where to act.
        QTest::newRow("one behind a refused product")
            << 1 << 500.0 << "XAF"
            << "" << 1 << "1 vente de ce téléphone n’est pas encore arrivée au serveur (500 FCFA)"
            << "Une vente attend un enregistrement que le serveur a refusé (un produit ou un client) : elle ne partira "
               "pas seule. Ouvrez « En attente d’envoi » pour le réessayer ou l’abandonner.";
        // When both are present, the waiting sales win over the refusal: "Produit inconnu" appears
        // nowhere. The title counts all 3 sales, the detail only the 2 that are held back.
        QTest::newRow("two of three behind a refused record")
            << 3 << 1500.0 << "XAF"
            << "Produit inconnu" << 2 << "3 ventes de ce téléphone ne sont pas encore arrivées au serveur (1 500 FCFA)"
            << "2 ventes attendent un enregistrement que le serveur a refusé (un produit ou un client) : elles ne "
               "partiront pas seules. Ouvrez « En attente d’envoi » pour le réessayer ou l’abandonner.";
    }

    void texts()
    {
        QFETCH(int, count);
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, refusal);
        QFETCH(int, waitingForRefused);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // Filled by position, so the order must follow the fields of the struct. An empty refusal
        // becomes nullopt, since an empty text would not mean the same as no refusal.
        VentesNonEnvoyees summary { count, amount, refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal),
            waitingForRefused };
        // Never shown: the labels are read right after construction, so the texts must be set by
        // then.
        const UnsentSalesBanner banner(summary, currency.isEmpty() ? std::nullopt : std::optional<QString>(currency));
        QCOMPARE(banner.objectName(), "ventes-non-envoyees");
        QCOMPARE(banner.findChild<QLabel*>("ventes-non-envoyees-titre")->text(), title);
        QCOMPARE(banner.findChild<QLabel*>("ventes-non-envoyees-detail")->text(), detail);
        // Either cause is enough to mark the icon: the row with one sale behind a refused product
        // has no refusal text of its own and still expects true.
        QCOMPARE(banner.findChild<QLabel*>("ventes-non-envoyees-icone")->property("refus").toBool(),
            !refusal.isEmpty() || waitingForRefused > 0);
    }
};

QUARNET_TEST(TestUnsentSalesBanner)

} // namespace tst_unsent_sales_banner

#include "tst_unsent_sales_banner.moc"
