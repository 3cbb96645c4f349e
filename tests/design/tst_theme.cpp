#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "design/palette_produits.h"
#include "test_registry.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

namespace tst_theme {

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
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

    void paddingUnderFab()
    {
        QCOMPARE(listPaddingUnderFab(nullptr), QMargins(0, 0, 0, 88));
        QCOMPARE(listPaddingUnderFab(nullptr, true), QMargins(0, 0, 0, 88));
    }
};

QUARNET_TEST(TestTheme)

} // namespace tst_theme

#include "tst_theme.moc"
