#include "core/local_db/database_helper.h"
#include "features/catalog/presentation/etiquettes_screen.h"
#include "features/catalog/presentation/panneaux_rayon_screen.h"
#include "pdf_reader.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_etiquettes_panneaux_screens {

namespace {

Shop boutique()
{
    Shop shop;
    shop.id = u"s1"_qs;
    shop.name = u"Boutique Akwa"_qs;
    shop.currency = u"XOF"_qs;
    return shop;
}

struct Fixture
{
    Fixture() : harness(QSize(1280, 900), t.clock)
    {
        db.open();
        t.signIn();
        harness.show(new QLabel(u"Catalogue"_qs));
    }

    void product(const QString& id, const QString& category, const QString& barcode = {}, double stock = 4)
    {
        LocalDatabase* local = await(db.helper().database());
        await(local->execute(u"INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock, category, "
                             "barcode) VALUES (?, 's1', ?, 1500, 'XOF', ?, ?, ?)"_qs,
            QVariantList { id, QString(u"Produit "_qs + id), stock, category,
                barcode.isEmpty() ? QVariant() : QVariant(barcode) }));
    }
    // Routines that keep what they are given instead of printing or saving.
    RoutinesDocument routines()
    {
        RoutinesDocument r;
        r.imprimer = [this](QByteArray bytes, QString nom) -> QCoro::Task<bool> {
            printed = bytes;
            printedName = nom;
            co_return true;
        };
        r.partager = [](QByteArray, QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        r.enregistrer = [](QByteArray, QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        r.polices = []() -> const PolicesDocument& { return policesFacture(); };
        return r;
    }
    template <typename Screen> void open(Screen* screen)
    {
        QSignalSpy loaded(screen, &Screen::charge);
        harness.pushKeepingResult(screen, std::make_shared<QVariant>(), &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    QString text(const QString& name) const
    {
        auto* button = harness.find<QPushButton>(name);
        return button ? button->text() : QString();
    }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    bool closed = false;
    QByteArray printed;
    QString printedName;
};

} // namespace

class TestEtiquettesPanneauxScreens : public QObject
{
    Q_OBJECT

private slots:
    void labelsOnARoll()
    {
        Fixture f;
        f.product(u"p1"_qs, u"Boissons"_qs, u"600100"_qs, 2.5);
        f.product(u"p2"_qs, u"Boissons"_qs);
        auto* screen = new EtiquettesScreen(f.t.container, boutique(), f.routines());
        f.open(screen);
        QCOMPARE(f.text(u"filtre-sansCode"_qs), u"Sans code (1)"_qs);
        QVERIFY(!f.harness.find(u"plus-p2"_qs)); // no barcode, nothing to tap
        QCOMPARE(f.text(u"etiquettesCreer"_qs), u"Choisissez des articles"_qs);

        QVERIFY(f.harness.click(u"plus-p1"_qs));
        QVERIFY(f.harness.click(u"etiquettesAutantQueStock"_qs)); // a stock of 2.5 gives 3 labels
        QCOMPARE(screen->total(), 3);
        QVERIFY(f.harness.click(u"etiquettesOptions"_qs));
        auto* papier = f.harness.find<QComboBox>(u"etiquettesFormat"_qs);
        papier->setCurrentIndex(2);
        emit papier->activated(2);
        f.harness.settle();
        QVERIFY(f.harness.shows(u"3 étiquettes · 3 étiquettes"_qs));

        QSignalSpy offered(screen, &EtiquettesScreen::pdfPropose);
        QVERIFY(f.harness.click(u"etiquettesCreer"_qs));
        QVERIFY(!offered.isEmpty() || offered.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.click(u"etiquettesImprimer"_qs));
        f.harness.settle();
        QCOMPARE(f.printedName, u"Étiquettes"_qs);
        QCOMPARE(PdfReader(f.printed).pageCount(), 3);
    }

    void signsPerRayon()
    {
        Fixture f;
        for (int i = 1; i <= 7; ++i)
            f.product(u"p%1"_qs.arg(i), u"Rayon %1"_qs.arg(i));
        auto* screen = new PanneauxRayonScreen(f.t.container, boutique(), f.routines());
        f.open(screen);
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Imprimer 7 panneaux · 7 pages"_qs);
        QVERIFY(f.harness.click(u"format-petit"_qs));
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Imprimer 7 panneaux · 2 pages"_qs);
        QVERIFY(f.harness.click(u"panneauxToutDecocher"_qs));
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Choisissez au moins un rayon"_qs);
        QVERIFY(f.harness.find<QPushButton>(u"panneauxToutCocher"_qs)->isEnabled());
        QVERIFY(!f.harness.find<QPushButton>(u"panneauxToutDecocher"_qs)->isEnabled());
        QVERIFY(f.harness.click(u"coche-Rayon 3"_qs));
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Imprimer 1 panneau · 1 page"_qs);
        // No counting screen is registered: no « Compter ».
        QVERIFY(!f.harness.find(u"compter-Rayon 3"_qs));

        QSignalSpy offered(screen, &PanneauxRayonScreen::pdfPropose);
        QVERIFY(f.harness.click(u"imprimerPanneaux"_qs));
        QVERIFY(!offered.isEmpty() || offered.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows(u"Par exemple à un imprimeur, par WhatsApp"_qs));
        QVERIFY(f.harness.click(u"panneauxImprimer"_qs));
        f.harness.settle();
        QCOMPARE(f.printedName, u"Panneaux de rayon"_qs);
        QCOMPARE(PdfReader(f.printed).pageCount(), 1);
    }
};

QUARNET_TEST(TestEtiquettesPanneauxScreens)

} // namespace tst_etiquettes_panneaux_screens

#include "tst_etiquettes_panneaux_screens.moc"
