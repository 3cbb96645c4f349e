/*
 * Builds a page of the shared widgets inside a scroll area and tests it as a whole. The page's
 * constructor fills every widget with fixed sample data and validates the form before anything is
 * shown, so an error message is already part of the picture. One test shows the page in windows of
 * three widths and compares the column count and the width taken. The other checks a background
 * pixel, then opens a dialog and a filter sheet over the page, saving a picture at each stage when
 * a folder is set in the environment.
 */
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "screen_test.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/grille_de_cartes.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/ligne_montant.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/rename_dialog.h"
#include "shared/widgets/selecteur_de_periode.h"
#include "shared/widgets/snack_bar_avec_action.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/tuile_avatar.h"
#include "test_registry.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace tst_gallery {

namespace {

// Every shared component on one page, as a screen would use them.
class GalleryScreen : public QScrollArea
{
public:
    GalleryScreen()
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        layout->addWidget(new StaleDataBanner(QDateTime(QDate(2025, 3, 5), QTime(9, 7))));
        auto* bar = new QHBoxLayout;
        // The stretch of 1 gives the selector the width the filter button leaves. This date is the
        // source of the "Août 2025" title that the width test looks for.
        bar->addWidget(new SelecteurDeMois(
                           QDate(2025, 8, 1), [](int) {}, false),
            1);
        bar->addWidget(new HistoryFilterButton(true, [] {}));
        layout->addLayout(bar);
        layout->addWidget(new BandeauFiltre(4, 18, [] {}));
        layout->addWidget(new CarteHeros(QStringLiteral("Ventes du jour"), QStringLiteral("245 500 FCFA"),
            QStringLiteral("32 tickets"), appIcon(AppIcon::calendar, Qt::white)));
        QList<QWidget*> cards;
        const QStringList names { QStringLiteral("Riz parfumé 5 kg"), QStringLiteral("Huile 1 L"),
            QStringLiteral("Savon"), QStringLiteral("Sucre 1 kg"), QStringLiteral("Lait"), QStringLiteral("Café") };
        // Even and odd cards differ so that both chip colours appear. Card 0 gets the avatar "RI",
        // the chip "En retard" and the price "1 500 FCFA"; card 1 gets "HU", "Payé" and "2 500
        // FCFA".
        for (int i = 0; i < names.size(); ++i) {
            auto* card = new Carte;
            auto* row = new QHBoxLayout;
            row->addWidget(new TuileAvatar(names.at(i).left(2).toUpper()));
            row->addWidget(new QLabel(names.at(i)), 1);
            row->addWidget(new StatusChip(i % 2 ? QStringLiteral("Payé") : QStringLiteral("En retard"),
                i % 2 ? AppColors::primary : AppColors::error));
            card->body()->addLayout(row);
            card->body()->addWidget(new LigneMontant(QStringLiteral("Prix"), QStringLiteral("%1 500 FCFA").arg(i + 1)));
            cards.append(card);
        }
        m_grid = new GrilleDeCartes(cards);
        layout->addWidget(m_grid);
        layout->addWidget(new PanneauSolde(QStringLiteral("Solde dû"), QStringLiteral("75 000 FCFA"), true,
            QStringLiteral("À régler avant le 30/03/2025")));
        m_form = new Form;
        auto* formLayout = new QVBoxLayout(m_form);
        auto* name = new TextFormField(QStringLiteral("Nom du client"));
        // A non-empty string is the error to display, and a null one means the text is accepted.
        // The field starts without text, so validation yields "Nom requis".
        name->setValidator([](const QString& t) { return t.isEmpty() ? QStringLiteral("Nom requis") : QString(); });
        formLayout->addWidget(name);
        formLayout->addWidget(new HistoryDateRangeField(QDate(2025, 3, 1), QDate(2025, 3, 31), [](QDate, QDate) {}));
        m_column = new ColonneDeFormulaire(m_form);
        layout->addWidget(m_column);
        auto* button = new LoadingFilledButton(QStringLiteral("Enregistrer"), [] {});
        layout->addWidget(new FormActionBar(button, QStringLiteral("Serveur injoignable.")));
        layout->addStretch();
        // Lets the page follow the viewport's width. Otherwise it would keep a size of its own and
        // the grid could not change its columns with the window.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setWidget(page);
        // Comes last because the form must already hold its field for the error to appear.
        validerEtMontrer(m_form);
    }

    GrilleDeCartes* m_grid;
    Form* m_form;
    ColonneDeFormulaire* m_column;
};

// Does nothing when the variable is unset or empty, so an ordinary run writes no files. A failed
// save marks the test as failed, but QVERIFY returns only from this function: the calling test
// carries on.
void saveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUARNET_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(QDir(folder).filePath(name)));
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT
private slots:
    // "content" is the width expected of the gallery itself. It equals the window's at 360 and 800
    // but stops at 1200 in the 1600 window, where the grid has three columns.
    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("content");
        QTest::newRow("360") << 360 << 1 << 360;
        QTest::newRow("800") << 800 << 2 << 800;
        QTest::newRow("1600") << 1600 << 3 << 1200;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, content);
        ScreenHarness harness(QSize(width, 720));
        auto* gallery = new GalleryScreen;
        harness.show(gallery);
        QCOMPARE(gallery->width(), content);
        QCOMPARE(gallery->m_grid->columnCount(), columns);
        // The form is held to 560 at most even where the gallery is 1200 wide.
        QVERIFY(gallery->m_form->width() <= 560);
        QVERIFY(harness.shows(QStringLiteral("Août 2025")));
        QVERIFY(harness.shows(QStringLiteral("Nom requis")));
    }

    void screenshots()
    {
        ScreenHarness harness(QSize(1280, 720));
        harness.show(new GalleryScreen);
        const QImage shot = harness.window()->grab().toImage();
        // At x = 10 the point is inside the page's left margin of 16, so no component covers it
        // even if the gallery starts at the window's edge. QColor ignores the alpha of an RGB
        // integer, which lets the literal go without one.
        QCOMPARE(QColor(shot.pixel(10, 360)), QColor(0xFBFAF7));
        saveShot(harness.window(), QStringLiteral("gallery.png"));
        auto renamed = RenameDialog::show(
            harness.navigator()->top(), QStringLiteral("Boutique Akwa"), QStringLiteral("Nom de la boutique"));
        harness.navigator()->showSnackBar(
            snackBarAvecAction(QStringLiteral("Votre bilan du soir est arrivé."), QStringLiteral("Voir"), [] {}));
        // The dialog and the snack bar are both up by now, and one picture takes in the two.
        harness.settle();
        saveShot(harness.window(), QStringLiteral("gallery-dialog.png"));
        // Closes the rename dialog first, so that the sheet opens over the gallery and not over
        // the dialog.
        harness.navigator()->pop();
        auto sheet = ouvrirFiltreHistorique(harness.navigator()->top(), FiltreHistorique { QStringLiteral("u1"), {} },
            { { QStringLiteral("PAYE"), QStringLiteral("Payé") },
                { QStringLiteral("ATTENTE"), QStringLiteral("En attente") } },
            { { QStringLiteral("u1"), QStringLiteral("Awa Diallo") } });
        harness.settle();
        saveShot(harness.window(), QStringLiteral("gallery-filter-sheet.png"));
    }
};

QUARNET_TEST(TestGallery)

} // namespace tst_gallery

#include "tst_gallery.moc"
