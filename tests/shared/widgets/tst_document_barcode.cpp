/*
 * Draws a document's number as a barcode, grabs the widget's pixels and decodes them, so what is
 * tested is what a reader would see rather than the encoding alone. It also covers the cases
 * without bars: no number, an empty one, and text the symbology cannot carry.
 */
#include "barcode_reader.h"
#include "shared/widgets/document_barcode.h"
#include "test_registry.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace tst_document_barcode {

class TestDocumentBarcode : public QObject
{
    Q_OBJECT
private slots:
    void theNumberDrawnOnScreenReadsBack_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("width");
        QTest::newRow("sale number") << "V-2025-0001" << 320;
        // Code set C packs two digits into each symbol, so these eight digits need four and fit a
        // narrower page.
        QTest::newRow("digits, code set C") << "20250001" << 240;
        QTest::newRow("lower case and dashes") << "bc-fr-12-ab" << 400;
    }
    void theNumberDrawnOnScreenReadsBack()
    {
        QFETCH(QString, number);
        QFETCH(int, width);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* barcode = new DocumentBarcode(number);
        layout->addWidget(barcode);
        page.resize(width, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(barcode->hasBars());
        // The page is 120 high, yet the barcode keeps its hinted height instead of stretching.
        QCOMPARE(barcode->height(), barcode->sizeHint().height());
        QVERIFY(barcode->height() > 44);

        const QImage grabbed = barcode->grab().toImage();
        // Readers want white around the symbol, as on a page.
        QImage framed(grabbed.width() + 40, grabbed.height() + 40, QImage::Format_RGB32);
        framed.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the image is finished
        // before it is decoded.
        QPainter(&framed).drawImage(20, 20, grabbed);
        const QList<DecodedSymbol> symbols = decodeSymbols(framed);
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols[0].type, "CODE-128");
        QCOMPARE(symbols[0].data, number);
    }

    void nothingForNoNumberAndTextAloneForWhatCode128CannotHold()
    {
        DocumentBarcode none(std::nullopt);
        // Without a number the widget takes no height, leaving no gap in a page.
        QCOMPARE(none.sizeHint().height(), 0);
        QCOMPARE(none.height(), 0);
        DocumentBarcode empty(QString {});
        QCOMPARE(empty.height(), 0);
        QVERIFY(!empty.text());

        // The check mark has no Code 128 form, so the number is written as text. Its height stays
        // under the 44 that a widget with bars exceeds.
        DocumentBarcode outside(QStringLiteral("Reçu n°1 ✓"));
        QVERIFY(outside.text());
        QVERIFY(outside.height() > 0);
        QVERIFY(outside.height() < 44);
    }
};

QUARNET_TEST(TestDocumentBarcode)

} // namespace tst_document_barcode

#include "tst_document_barcode.moc"
