#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "design/palette_produits.h"
#include "test_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tst_theme {

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
    // A name from data put in a button ("Hygiène & Santé") is drawn as it stands: its "&" is drawn, not taken
    // as the mark of a keyboard accelerator (which would draw "x" alone).
    void anAmpersandInAButtonIsDrawn()
    {
        AppTheme::install(*qApp);
        QPushButton mark(literalButtonText(QStringLiteral("&x")));
        QPushButton plain(QStringLiteral("x"));
        for (QPushButton* button : { &mark, &plain }) {
            button->setFixedSize(120, 40);
            button->show();
            QVERIFY(QTest::qWaitForWindowExposed(button));
        }
        QVERIFY(mark.grab().toImage() != plain.grab().toImage());
    }

    // An icon that opens a menu (the ⋮ of a customer's or a supplier's page) is drawn as the icon alone: no
    // arrow beside it.
    void anIconOpeningAMenuShowsNoArrow()
    {
        AppTheme::install(*qApp);
        QToolButton plain;
        QToolButton withMenu;
        QMenu menu;
        menu.addAction(QStringLiteral("Désactiver"));
        withMenu.setMenu(&menu);
        withMenu.setPopupMode(QToolButton::InstantPopup);
        for (QToolButton* button : { &plain, &withMenu }) {
            button->setIcon(appIcon(AppIcon::moreVert, AppColors::onSurface));
            button->show();
            QVERIFY(QTest::qWaitForWindowExposed(button));
        }
        QCOMPARE(withMenu.sizeHint(), plain.sizeHint());
        withMenu.resize(plain.size());
        QCOMPARE(withMenu.grab().toImage(), plain.grab().toImage());
    }

    void productColourIsFixedAcrossRuns_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("colour");
        // Values of the fixed hash: a change here would repaint every product.
        QTest::newRow("abc") << "abc" << QColor(0x5D4037);
        QTest::newRow("empty") << "" << QColor(0x1565C0);
    }
    void productColourIsFixedAcrossRuns()
    {
        QFETCH(QString, id);
        QFETCH(QColor, colour);
        QCOMPARE(couleurDeProduit(id), colour);
    }

    void productColoursSpreadOverThePalette()
    {
        QSet<QRgb> seen;
        for (int i = 0; i < 60; ++i)
            seen.insert(couleurDeProduit(QStringLiteral("produit-%1").arg(i)).rgb());
        QCOMPARE(seen.size(), 6);
    }

    // Icons are drawn once and kept: one asked again in another colour, size or fill is drawn as asked, not
    // given back from what was kept for another.
    void anIconKeptIsGivenOnlyForItsOwnColourSizeAndFill()
    {
        const auto centre = [](const QIcon& icon) { return icon.pixmap(24, 24).toImage().pixelColor(12, 12); };
        // The cart's basket: empty when outlined, its colour when filled.
        QCOMPARE(centre(appIcon(AppIcon::cart, Qt::red, 24)).alpha(), 0);
        QCOMPARE(centre(appIconFilled(AppIcon::cart, Qt::red, 24)), QColor(Qt::red));
        QCOMPARE(centre(appIconFilled(AppIcon::cart, Qt::blue, 24)), QColor(Qt::blue));
        QCOMPARE(centre(appIcon(AppIcon::cart, Qt::red, 24)).alpha(), 0);
        QCOMPARE(appIcon(AppIcon::cart, Qt::red, 48).availableSizes().value(0), QSize(48, 48));
        QCOMPARE(appIcon(AppIcon::cart, Qt::red, 24).availableSizes().value(0), QSize(24, 24));
    }

    void interIsTheApplicationFont()
    {
        AppTheme::install(*qApp);
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Zelvora Inter"));
        // The weights the scale names are real faces, not ones drawn thicker.
        QCOMPARE(QFontInfo(AppTypography::font(TextRole::labelMedium)).styleName(), QStringLiteral("Medium"));
        QCOMPARE(QFontInfo(AppTypography::font(14, 800)).styleName(), QStringLiteral("ExtraBold"));
        const QFont title = AppTypography::font(TextRole::titleLarge);
        QCOMPARE(title.pixelSize(), 18);
        QCOMPARE(title.weight(), QFont::DemiBold);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xFBFAF7));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0x3D7A5C));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("border-radius: 14px")));
    }

    // A drop-down shows its arrow, and its open list is painted whole (no see-through window, which a desktop
    // without a compositor shows black) with the highlighted item light and its text dark.
    void dropDownsShowTheirArrowAndAReadableList()
    {
        AppTheme::install(*qApp);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* liste = new QComboBox;
        liste->addItems({ QStringLiteral("Espèces"), QStringLiteral("Mobile Money"), QStringLiteral("Carte") });
        layout->addWidget(liste);
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The arrow: dark strokes in the drop-down's end of an otherwise white field.
        const QImage champ = liste->grab().toImage();
        int sombres = 0;
        for (int x = champ.width() - 40; x < champ.width() - 8; ++x)
            for (int y = 8; y < champ.height() - 8; ++y)
                sombres += qGray(champ.pixel(x, y)) < 160;
        QVERIFY2(sombres > 10, qPrintable(QString::number(sombres)));

        liste->showPopup();
        QAbstractItemView* vue = liste->view();
        QTRY_VERIFY(vue->isVisible());
        QWidget* fenetre = vue->window();
        QVERIFY(fenetre != &page);
        QVERIFY(!fenetre->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!fenetre->testAttribute(Qt::WA_NoSystemBackground));
        vue->setCurrentIndex(vue->model()->index(1, 0));
        const QRect rangee = vue->visualRect(vue->currentIndex());
        const QImage image = vue->viewport()->grab(rangee).toImage();
        const QColor fond = image.pixelColor(2, rangee.height() / 2);
        QVERIFY2(qGray(fond.rgb()) > 180, qPrintable(fond.name()));
        int texte = 255;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                texte = std::min(texte, qGray(image.pixel(x, y)));
        QVERIFY2(texte < 90, qPrintable(QString::number(texte)));

        // The highlighted item's text starts where the others' do: no room kept for a check mark.
        const auto debutDuTexte = [vue](int row) {
            const QRect place = vue->visualRect(vue->model()->index(row, 0));
            const QImage rangee = vue->viewport()->grab(place).toImage();
            for (int x = 0; x < rangee.width(); ++x)
                for (int y = 0; y < rangee.height(); ++y)
                    if (qGray(rangee.pixel(x, y)) < 120)
                        return x;
            return -1;
        };
        QVERIFY(debutDuTexte(1) >= 0);
        QCOMPARE(
            debutDuTexte(1), debutDuTexte(2)); // "Mobile Money" highlighted, "Carte" not: both start with a capital
        liste->hidePopup();
    }

    // A separating line under a list's search is the theme's light outline, not a black line across the page.
    void aSeparatingLineIsLight()
    {
        AppTheme::install(*qApp);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        layout->addWidget(line);
        page.resize(400, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = line->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            darkest = std::min(darkest, qGray(image.pixel(image.width() / 2, y)));
        QVERIFY2(darkest > 160, qPrintable(QString::number(darkest)));
        QVERIFY(darkest < 250); // still drawn
    }

    void paddingUnderFab()
    {
        QCOMPARE(listPaddingUnderFab(nullptr), QMargins(0, 0, 0, 88));
        QCOMPARE(listPaddingUnderFab(nullptr, true), QMargins(0, 0, 0, 88));
    }
};

QUARNET_TEST(TestTheme)

} // namespace tst_theme

#include "tst_theme.moc"
