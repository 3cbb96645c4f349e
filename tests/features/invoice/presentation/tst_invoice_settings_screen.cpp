#include "boutique_de_test.h"
#include "fake_file_dialogs.h"
#include "features/invoice/data/invoice_providers.h"
#include "features/invoice/presentation/invoice_settings_screen.h"
#include "features/invoice/presentation/signature_pad_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace tst_invoice_settings_screen {

namespace {

const QString reglagesPath = QStringLiteral("/api/shops/shop-1/invoice-settings");

Shop boutique()
{
    Shop shop = boutiqueNommee("shop-1", "Boutique Akwa");
    shop.taxId = "M012345678901A";
    return shop;
}

QByteArray pngDe(QColor couleur, QSize taille = QSize(40, 20))
{
    QImage image(taille, QImage::Format_ARGB32);
    image.fill(couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// The server's invoice settings: answers the reads, merges the saves, keeps the uploaded pictures; a
// picture's upload can be refused with a message.
struct ServeurDeReglages
{
    QJsonObject reglages { { "rccm", "RC/DLA/2021/B/0457" }, { "fiscalRegime", "Impôt libératoire" }, { "vatRate", 18 },
        { "city", "Douala" }, { "signatory", "Awa Ndiaye, gérante" }, { "hasSignature", false }, { "hasStamp", false },
        { "updatedAt", "2026-03-01T08:00:00.000Z" } };
    QHash<QString, QByteArray> images;
    QString refus; // the message of a refused upload, when set
    int version = 0;

    void changer()
    {
        reglages.insert("updatedAt",
            QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC).addSecs(++version).toString(Qt::ISODateWithMs));
    }

    void installer(FakeApiServer& server, int delaiDeLecture = 0)
    {
        server.on("GET", reglagesPath, [this, delaiDeLecture](const RecordedRequest&) {
            return FakeResponse::json(reglages).delayed(delaiDeLecture);
        });
        server.on("PUT", reglagesPath, [this](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            for (auto it = body.begin(); it != body.end(); ++it)
                reglages.insert(it.key(), it.value());
            changer();
            return FakeResponse::empty();
        });
        for (const QString& chemin : { QStringLiteral("signature"), QStringLiteral("stamp") }) {
            const QString drapeau = chemin == "signature" ? "hasSignature" : "hasStamp";
            server.on("GET", reglagesPath + "/" + chemin, [this, chemin](const RecordedRequest&) {
                return FakeResponse::bytes(images.value(chemin), "image/png");
            });
            server.on("POST", reglagesPath + "/" + chemin, [this, chemin, drapeau](const RecordedRequest& r) {
                if (!refus.isEmpty())
                    return FakeResponse::json(QJsonObject { { "message", refus } }, 422);
                images.insert(chemin, r.multipartFields().value("image"));
                reglages.insert(drapeau, true);
                changer();
                return FakeResponse::empty();
            });
            server.on("DELETE", reglagesPath + "/" + chemin, [this, chemin, drapeau](const RecordedRequest&) {
                images.remove(chemin);
                reglages.insert(drapeau, false);
                changer();
                return FakeResponse::empty();
            });
        }
    }
};

struct Fixture : SignedInScreenFixture
{
    explicit Fixture(bool online = true) : SignedInScreenFixture(online, QStringLiteral("OWNER"), QSize(1280, 900)) { }

    InvoiceSettingsRepository& repo() { return t.container.read(invoiceSettingsRepositoryProvider); }

    // Opens the screen over a first route and waits until the server's answer was handled.
    void ouvrir()
    {
        harness.show(new QLabel("Accueil"));
        screen = new InvoiceSettingsScreen(t.container, boutique());
        QSignalSpy traites(screen.data(), &InvoiceSettingsScreen::reglagesDuServeurTraites);
        harness.navigator()->push(screen, "facture");
        harness.settle();
        QVERIFY(!traites.isEmpty() || traites.wait(quarnetWaitCeilingMs));
        harness.settle();
    }

    QLineEdit* champ(const QString& cle) const { return harness.find<QWidget>(cle)->findChild<QLineEdit*>(); }

    bool enregistrer()
    {
        return harness.clickAndWait("enregistrer", screen.data(), &InvoiceSettingsScreen::enregistrementTermine);
    }

    // Chooses the file `nom` holding `octets` for the picture block `chemin`.
    bool choisir(const QString& chemin, const QString& nom, const QByteArray& octets)
    {
        const QString path = database.folder() + "/" + nom;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(octets);
        file.close();
        dialogs.answerImageWith(path);
        return harness.clickAndWait("choisir-" + chemin, screen.data(), &InvoiceSettingsScreen::choixTermine);
    }

    QString statut(const QString& chemin) const { return harness.find<QLabel>("statut-" + chemin)->text(); }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }

    FakeFileDialogs dialogs;
    ServeurDeReglages serveur;
    QPointer<InvoiceSettingsScreen> screen;
};

} // namespace

class TestInvoiceSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    void offlineShowsTheDevicesSettingsAndRefusesToSave()
    {
        Fixture f(false);
        InvoiceSettings gardes;
        gardes.rccm = "RC/YAO/2020/A/12";
        gardes.vatRate = 19.25;
        gardes.city = "Yaoundé";
        await(EntitySnapshotCache().save(InvoiceSettingsRepository::cleReglages("shop-1"), gardes.toJson()));
        f.ouvrir();
        QCOMPARE(f.champ("rccm")->text(), QString("RC/YAO/2020/A/12"));
        QCOMPARE(f.champ("ville")->text(), QString("Yaoundé"));
        QVERIFY(f.harness.find<QCheckBox>("tva")->isChecked());
        QCOMPARE(f.champ("taux-tva")->text(), QString("19,25"));
        QVERIFY(f.harness.shows("NIU : M012345678901A — repris des réglages du ticket."));
        QCOMPARE(f.statut("signature"), QString("Aucun"));
        QVERIFY(f.enregistrer());
        QCOMPARE(f.screen->errorText(),
            QString("Impossible d’enregistrer : Hors ligne : impossible d'enregistrer les réglages de la facture."));
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void typingBeforeTheServerAnswersKeepsTheTypedFields()
    {
        Fixture f;
        f.serveur.installer(f.t.server, 400);
        f.harness.show(new QLabel("Accueil"));
        f.screen = new InvoiceSettingsScreen(f.t.container, boutique());
        QSignalSpy affiches(f.screen.data(), &InvoiceSettingsScreen::reglagesDuTelephoneAffiches);
        QSignalSpy traites(f.screen.data(), &InvoiceSettingsScreen::reglagesDuServeurTraites);
        f.harness.navigator()->push(f.screen, "facture");
        QVERIFY(!affiches.isEmpty() || affiches.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        // A shop never seen on this device: empty fields, the switch off, no pictures.
        QCOMPARE(f.champ("rccm")->text(), QString());
        QVERIFY(!f.harness.find<QCheckBox>("tva")->isChecked());
        QCOMPARE(f.statut("stamp"), QString("Aucun"));
        QTest::keyClicks(f.champ("ville"), "Kribi");
        QVERIFY(traites.isEmpty());
        QVERIFY(!traites.isEmpty() || traites.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.champ("ville")->text(), QString("Kribi"));
        QCOMPARE(f.champ("rccm")->text(), QString());
        QVERIFY(!f.harness.find<QCheckBox>("tva")->isChecked());
    }

    void serverSettingsAndTheVatSwitch()
    {
        Fixture f;
        f.serveur.installer(f.t.server);
        f.ouvrir();
        QCOMPARE(f.champ("rccm")->text(), QString("RC/DLA/2021/B/0457"));
        QCOMPARE(f.champ("taux-tva")->text(), QString("18"));
        auto* tva = f.harness.find<QCheckBox>("tva");
        tva->click();
        QVERIFY(!f.harness.find<QWidget>("taux-tva")->isVisible());
        f.champ("taux-tva")->clear();
        tva->click();
        QCOMPARE(f.champ("taux-tva")->text(), QString("19,25"));
        f.champ("taux-tva")->setText("19,255");
        QVERIFY(f.harness.click("enregistrer"));
        f.harness.settle();
        QVERIFY(f.harness.shows("Deux décimales au plus"));
        QCOMPARE(f.t.server.count("PUT", reglagesPath), 0);
        f.champ("taux-tva")->setText("19,250");
        f.champ("ville")->setText("   ");
        QVERIFY(f.enregistrer());
        QJsonObject sent = f.t.server.requestsTo("PUT", reglagesPath).last().json().toObject();
        QCOMPARE(sent["vatRate"].toDouble(), 19.25);
        QCOMPARE(sent["city"], QJsonValue());
        QCOMPARE(f.snackBar(), QString("Réglages de la facture enregistrés."));
        QCOMPARE(f.champ("taux-tva")->text(), QString("19,25"));

        tva->click();
        QVERIFY(f.enregistrer());
        sent = f.t.server.requestsTo("PUT", reglagesPath).last().json().toObject();
        QCOMPARE(sent["vatRate"], QJsonValue());
        QVERIFY(!tva->isChecked());
    }

    void aRemovalThenANewStampSendsAnUploadOnly()
    {
        Fixture f;
        f.serveur.reglages.insert("hasStamp", true);
        f.serveur.images.insert("stamp", pngDe(Qt::red));
        f.serveur.installer(f.t.server);
        f.ouvrir();
        QCOMPARE(f.statut("stamp"), QString("En place"));
        QCOMPARE(f.harness.find<QPushButton>("choisir-stamp")->text(), QString("Remplacer"));
        QVERIFY(f.harness.click("retirer-stamp"));
        QCOMPARE(f.statut("stamp"), QString("Sera retiré à l’enregistrement"));
        QVERIFY(!f.harness.find<QWidget>("retirer-stamp")->isVisible());
        QCOMPARE(f.harness.find<QPushButton>("choisir-stamp")->text(), QString("Choisir"));

        QVERIFY(f.choisir("stamp", "cachet.gif", pngDe(Qt::blue)));
        QCOMPARE(f.snackBar(), QString("Choisissez une image PNG ou JPEG."));
        QCOMPARE(f.statut("stamp"), QString("Sera retiré à l’enregistrement"));
        // Half transparent: the reduction keeps it a PNG.
        QVERIFY(f.choisir("stamp", "CACHET.PNG", pngDe(QColor(0, 0, 255, 128))));
        QCOMPARE(f.statut("stamp"), QString("Sera envoyé à l’enregistrement"));

        QVERIFY(f.enregistrer());
        QCOMPARE(f.screen->errorText(), QString());
        QCOMPARE(f.t.server.count("DELETE", reglagesPath + "/stamp"), 0);
        QCOMPARE(f.t.server.count("POST", reglagesPath + "/stamp"), 1);
        const RecordedRequest envoi = f.t.server.requestsTo("POST", reglagesPath + "/stamp").first();
        QVERIFY(envoi.body.contains("filename=\"stamp.png\""));
        QCOMPARE(QImage::fromData(envoi.multipartFields().value("image")).pixelColor(0, 0), QColor(0, 0, 255, 128));
        QCOMPARE(f.statut("stamp"), QString("En place"));
    }

    // A stamp chosen, then moved or damaged before the screen could read it: the screen says why, and the
    // stamp stays as it was.
    void aStampThatCannotBeReadIsSaid()
    {
        Fixture f;
        f.serveur.installer(f.t.server);
        f.ouvrir();
        QVERIFY(f.choisir("stamp", "cachet.png", "\x89PNG tronqué"));
        QVERIFY(f.snackBar().startsWith("L’image « cachet.png » ne s’ouvre pas"));
        QVERIFY(f.harness.navigator()->snackBars()->currentIsError());
        QCOMPARE(f.statut("stamp"), QString("Aucun"));

        f.harness.navigator()->hideCurrentSnackBar();
        f.dialogs.answerImageWith(f.database.folder() + "/parti.jpg");
        QVERIFY(f.harness.clickAndWait("choisir-stamp", f.screen.data(), &InvoiceSettingsScreen::choixTermine));
        QVERIFY(f.snackBar().startsWith("L’image « parti.jpg » n’a pas pu être lue : le fichier a été déplacé"));
        QCOMPARE(f.statut("stamp"), QString("Aucun"));
    }

    void aRefusedStampAfterSavedMentionsIsSentAgain()
    {
        Fixture f;
        f.serveur.installer(f.t.server);
        f.serveur.refus = "Image trop lourde.";
        f.ouvrir();
        QVERIFY(f.choisir("stamp", "cachet.jpg", pngDe(Qt::darkGreen)));
        QVERIFY(f.enregistrer());
        QCOMPARE(f.screen->errorText(),
            QString("Mentions enregistrées, mais une image n’a pas pu être envoyée : Image trop lourde."));
        QCOMPARE(f.statut("stamp"), QString("Sera envoyé à l’enregistrement"));

        f.serveur.refus.clear();
        QVERIFY(f.enregistrer());
        QCOMPARE(f.screen->errorText(), QString());
        QCOMPARE(f.t.server.count("PUT", reglagesPath), 2);
        QCOMPARE(f.t.server.count("POST", reglagesPath + "/stamp"), 2);
        QCOMPARE(f.statut("stamp"), QString("En place"));
    }

    void aSignatureDrawnAndSavedIsWhatTheServerKeeps()
    {
        Fixture f;
        f.serveur.installer(f.t.server);
        f.ouvrir();
        QVERIFY(f.harness.click("signer-a-l-ecran-bouton"));
        f.harness.settle();
        auto* pad = qobject_cast<SignaturePadScreen*>(f.harness.navigator()->top());
        QVERIFY(pad);
        CadreDeSignature* cadre = pad->cadre();
        const QPoint origine = cadre->pave().topLeft().toPoint();
        QTest::mousePress(cadre, Qt::LeftButton, {}, origine + QPoint(40, 60));
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(cadre, origine + QPoint(40 + 30 * i, i % 2 ? 120 : 60));
        QTest::mouseRelease(cadre, Qt::LeftButton, {}, origine + QPoint(340, 60));
        QVERIFY(f.harness.click("utiliser-signature"));
        QTRY_COMPARE(f.harness.navigator()->top(), f.screen.data());
        QCOMPARE(f.statut("signature"), QString("Sera envoyé à l’enregistrement"));
        const QByteArray dessinee = f.screen->imageMontree(ImageFacture::signature).value_or(QByteArray());
        QCOMPARE(QImage::fromData(dessinee, "PNG").size(), QSize(918, 198));

        QVERIFY(f.enregistrer());
        QCOMPARE(f.screen->errorText(), QString());
        const RecordedRequest envoi = f.t.server.requestsTo("POST", reglagesPath + "/signature").first();
        QVERIFY(envoi.body.contains("filename=\"signature.png\""));
        QCOMPARE(envoi.multipartFields().value("image"), dessinee);
        QCOMPARE(f.statut("signature"), QString("En place"));
        const InvoiceSettings lus = await(f.repo().rafraichir("shop-1"));
        QVERIFY(lus.hasSignature);
        QCOMPARE(await(f.repo().imageEnCache("shop-1", lus, ImageFacture::signature)).value_or(QByteArray()), dessinee);
    }
};

QUARNET_TEST(TestInvoiceSettingsScreen)

} // namespace tst_invoice_settings_screen

#include "tst_invoice_settings_screen.moc"
