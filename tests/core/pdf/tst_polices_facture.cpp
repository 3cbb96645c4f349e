#include "core/errors/app_errors.h"
#include "core/pdf/polices_facture.h"
#include "test_registry.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestPolicesFacture : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheThreeWeightsOnceForEveryCaller()
    {
        const PolicesDocument& polices = policesFacture();
        QCOMPARE(&policesFacture(), &polices);
        QCOMPARE(QFontInfo(polices.regular).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(polices.regular).styleName(), QStringLiteral("Regular"));
        QCOMPARE(QFontInfo(polices.semibold).styleName(), QStringLiteral("Semi Bold"));
        QCOMPARE(QFontInfo(polices.bold).styleName(), QStringLiteral("Bold"));
    }

    void aFailedLoadingStaysTheAnswer()
    {
        QTemporaryDir dossier;
        ChargeurDePolices chargeur(dossier.path());
        const QString attendu = QStringLiteral("Impossible de charger la police des documents (Inter-Regular.ttf).");
        QVERIFY_THROWS_EXCEPTION(StateError, chargeur.polices());
        try {
            chargeur.polices();
        } catch (const StateError& echec) {
            QCOMPARE(echec.message(), attendu);
        }

        // The files arriving later change nothing for this run...
        policesFacture();
        for (const QString nom : { "Inter-Regular.ttf", "Inter-SemiBold.ttf", "Inter-Bold.ttf" })
            QVERIFY(QFile::copy(QStringLiteral(":/fonts/") + nom, dossier.filePath(nom)));
        QVERIFY_THROWS_EXCEPTION(StateError, chargeur.polices());
        // ...while a loader that never failed reads them.
        ChargeurDePolices neuf(dossier.path());
        QCOMPARE(QFontInfo(neuf.polices().semibold).styleName(), QStringLiteral("Semi Bold"));
    }
};

QUARNET_TEST(TestPolicesFacture)
#include "tst_polices_facture.moc"
