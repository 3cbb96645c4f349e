/*
 * Checks charts by rendering them to a PDF, turning the page back into pixels and measuring
 * colours. A chart goes through drawn(), or through a document built in the test when its words
 * are needed too. runCentres finds the bars along a row near the base line, columnHeight measures
 * them at those centres, and area compares pie slices. The series use three colours far enough
 * apart for near() to tell them from one another. Sizes are in points and pixels are twice as
 * many, so positions must be converted before a pixel is read.
 */
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/polices_facture.h"
#include "pdf_reader.h"
#include "test_registry.h"

#include <QtTest>

namespace tst_pdf_charts {

using namespace pdf;

namespace {

// A point is 1/72 inch, so at 144 dpi one point is two pixels.
constexpr qreal dpi = 144;
const QColor red(0xE0, 0x10, 0x10);
const QColor blue(0x10, 0x10, 0xE0);
const QColor green(0x10, 0xB0, 0x10);

// A difference below 30 per channel absorbs slight colour shifts from rendering. Red and blue
// above differ by 208 in two channels, so they cannot be confused.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 30 && qAbs(a.green() - b.green()) < 30 && qAbs(a.blue() - b.blue()) < 30;
}

// The page drawn in pixels, with the chart alone on it.
QImage drawn(BlockPtr block)
{
    // The chart starts at the margins, 40 points from the left and top edges, or pixel 80 both
    // ways. nearBase and the pie's centre rely on this.
    PdfDocument document(QStringLiteral("Graphique"));
    document.add({ PageFormat::a4({ 40, 40, 40, 40 }), std::move(block), {}, {} });
    return PdfReader(document.render()).render(0, dpi);
}

// Runs of a colour along a row of pixels: the centre of each run.
QList<int> runCentres(const QImage& page, int y, const QColor& colour)
{
    QList<int> centres;
    int start = -1;
    // The loop goes one step past the last pixel, where inside is false, so a run touching the
    // right edge is closed too. The width test comes first so that no pixel outside the picture is
    // read.
    for (int x = 0; x <= page.width(); ++x) {
        const bool inside = x < page.width() && near(page.pixelColor(x, y), colour);
        if (inside && start < 0)
            start = x;
        if (!inside && start >= 0) {
            // Here x is one past the run: pixels 10 to 19 close at x = 20 and give (10 + 20 - 1) /
            // 2 = 14.
            centres.append((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

int columnHeight(const QImage& page, int x, const QColor& colour)
{
    // Matching pixels are counted over the whole column, touching or not, so a line drawn across a
    // bar lowers the count slightly.
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        count += near(page.pixelColor(x, y), colour) ? 1 : 0;
    return count;
}

int area(const QImage& page, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += near(page.pixelColor(x, y), colour) ? 1 : 0;
    return count;
}

// The row of pixels just above the chart's base line (the chart starts at the top margin, 200 points high).
int nearBase(qreal chartHeight)
{
    // For a chart 200 points high: (40 + 200 - 20) * 2 = row 440, which is 20 points above the
    // chart's lower edge.
    return int((40 + chartHeight - 20) * dpi / 72);
}

} // namespace

class TestPdfCharts : public QObject
{
    Q_OBJECT

private:
    TextStyle axis() const { return { policesFacture().regular, 6.2, QColor(0x5F, 0x6B, 0x63) }; }

private slots:
    void groupedBarsStandInTheRatioOfTheirValues()
    {
        ChartOptions options;
        options.height = 200;
        options.axisText = axis();
        options.categories = { QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars") };
        options.barWidth = 30;
        options.bars = { { QStringLiteral("Ventes"), red, { 100, 300, 200 } },
            { QStringLiteral("Achats"), blue, { 150, 50, 250 } } };
        options.lines = { { QStringLiteral("Résultat"), green, { 250, 300, 100 } } };
        const QImage page = drawn(chart(options));

        const QList<int> reds = runCentres(page, nearBase(200), red);
        const QList<int> blues = runCentres(page, nearBase(200), blue);
        // These counts come first because the lists are indexed below; a missing bar, or two
        // merged into one, stops the test here.
        QCOMPARE(reds.size(), 3);
        QCOMPARE(blues.size(), 3);
        // Pixels per unit of value, taken from the first red bar, which stands for 100. The other
        // bars are divided by it, so the test does not depend on the scale the chart picks.
        const qreal unit = columnHeight(page, reds[0], red) / 100.0;
        QVERIFY(unit > 0.5);
        const QList<qreal> values { 100, 300, 200, 150, 50, 250 };
        // Same order as values: the three red bars, then the three blue ones. The tolerance of 4
        // is in units of value, not pixels.
        const QList<int> heights { columnHeight(page, reds[0], red), columnHeight(page, reds[1], red),
            columnHeight(page, reds[2], red), columnHeight(page, blues[0], blue), columnHeight(page, blues[1], blue),
            columnHeight(page, blues[2], blue) };
        for (qsizetype i = 0; i < values.size(); ++i)
            QVERIFY2(
                qAbs(heights[i] / unit - values[i]) <= 4, qPrintable(QStringLiteral("%1: %2").arg(i).arg(heights[i])));
        // Side by side in each group, the first series on the left.
        for (int i = 0; i < 3; ++i)
            QVERIFY(reds[i] < blues[i] && blues[i] - reds[i] < 40);
        // The line's dot of the middle month sits on the top of its 300 bar.
        int top = 0;
        // No bound is needed: reds[1] is the centre of a red run, so this column holds at least
        // one red pixel.
        while (!near(page.pixelColor(reds[1], top), red))
            ++top;
        const int middle = (reds[1] + blues[1]) / 2;
        int dot = 0;
        // This scan is bounded because the dot may be absent; it then ends at the page height, far
        // from top, and the check below fails.
        while (dot < page.height() && !near(page.pixelColor(middle, dot), green))
            ++dot;
        // The scan stops at the dot's upper edge; 5 pixels, or 2.5 points, bring it down to the
        // level compared with the top of the bar.
        QVERIFY2(qAbs(dot + 5 - top) <= 4, qPrintable(QStringLiteral("%1 %2").arg(dot).arg(top)));
    }

    void stackedBarsAddUp()
    {
        ChartOptions options;
        options.height = 200;
        options.axisText = axis();
        options.barLayout = BarLayout::Stacked;
        options.bars = { { QStringLiteral("Marchandise"), red, { 100, 300 } },
            { QStringLiteral("Bénéfice"), blue, { 200, 100 } } };
        const QImage page = drawn(chart(options));
        // Red is the first series and lies at the bottom of both stacks, so the row near the base
        // meets red alone. Blue is then measured in the same columns.
        const QList<int> reds = runCentres(page, nearBase(200), red);
        QCOMPARE(reds.size(), 2);
        // The scale comes from the red 300. The stacks total 300 and 400, so dividing by it shows
        // that both share one scale.
        const qreal unit = columnHeight(page, reds[1], red) / 300.0;
        QVERIFY(qAbs(columnHeight(page, reds[0], red) / unit - 100) <= 4);
        QVERIFY(qAbs(columnHeight(page, reds[0], blue) / unit - 200) <= 4);
        QVERIFY(qAbs(columnHeight(page, reds[1], blue) / unit - 100) <= 4);
        // Blue on top of red: its lowest pixel meets the red's highest.
        int firstRed = 0;
        while (!near(page.pixelColor(reds[0], firstRed), red))
            ++firstRed;
        // Two pixels up rather than one, to clear a row where the two colours may blend.
        QVERIFY(near(page.pixelColor(reds[0], firstRed - 2), blue));
    }

    void axesCarryTheirLabelsAsText()
    {
        ChartOptions options;
        options.axisText = axis();
        options.categories = { QStringLiteral("01/25"), QStringLiteral("02/25") };
        options.ticks = { -30000, 0, 30000, 60000, 90000 };
        // The label has a space, "90 k": compactText is searched for it as "90k", while wordBox is
        // asked for the word "90".
        options.tickLabel = [](qreal v) { return QStringLiteral("%1 k").arg(qRound(v / 1000)); };
        options.bars = { { QStringLiteral("Chiffre d’affaires"), red, { 90000, 45000 } } };
        PdfDocument document(QStringLiteral("Graphique"));
        document.add({ PageFormat::a4({ 40, 40, 40, 40 }), chart(options), {}, {} });
        const PdfReader pdf(document.render());
        const QString text = pdf.compactText(0);
        for (const QString label : { "90k", "60k", "30k", "0k", "01/25", "02/25" })
            QVERIFY2(text.contains(label), qPrintable(text));
        // Value labels stand left of the plot, from the highest at the top.
        QVERIFY(pdf.wordBox(0, QStringLiteral("90")).top() < pdf.wordBox(0, QStringLiteral("60")).top());
        // The labels clear the plot sideways: the widest part of "90" ends before the first
        // category label begins.
        QVERIFY(pdf.wordBox(0, QStringLiteral("90")).right() < pdf.wordBox(0, QStringLiteral("01/25")).left());
        QVERIFY(pdf.fontNames().join(QLatin1Char(' ')).contains(QLatin1String("Inter-Regular")));
    }

    void pieSlicesInProportionWithAWrappedLegend()
    {
        const TextStyle note { policesFacture().regular, 7, QColor(0x5F, 0x6B, 0x63) };
        QList<BlockPtr> legend;
        const QList<std::pair<QColor, QString>> parts { { red, QStringLiteral("Awa") },
            { green, QStringLiteral("Bintou") }, { blue, QStringLiteral("Chantal") },
            { Qt::gray, QStringLiteral("Djeneba") } };
        for (const auto& [colour, name] : parts)
            legend.append(legendEntry(colour, name, note));
        BoxStyle narrow;
        // 120 points is the width that forces the legend to wrap.
        narrow.width = 120;
        PdfDocument document(QStringLiteral("Vendeurs"));
        document.add({ PageFormat::a4({ 40, 40, 40, 40 }),
            column({ pie({ { 1, red }, { 2, green }, { 3, blue } }, 140), gap(10),
                       box(wrap(legend, { .spacing = 12, .runSpacing = 3 }), narrow) },
                { .cross = Cross::Start }),
            {}, {} });
        const PdfReader pdf(document.render());
        const QImage page = pdf.render(0, dpi);
        const qreal r = area(page, red);
        const qreal g = area(page, green);
        const qreal b = area(page, blue);
        QVERIFY(r > 1000);
        // Values 1, 2 and 3 make slices of 60, 120 and 180 degrees, so green covers twice red's
        // area and blue three times. The whole page is counted, so any of these colours in the
        // legend adds to the totals; the tolerances leave room for it.
        QVERIFY2(qAbs(g / r - 2) < 0.12 && qAbs(b / r - 3) < 0.15,
            qPrintable(QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b)));
        // The first slice starts at the top and turns clockwise: red is right of the centre, in the upper half.
        const int centreX = int((40 + 70) * dpi / 72);
        // The pie is 140 points wide and starts at the 40 point margins, so its centre is 110
        // points in, at pixel 220 both ways.
        const int centreY = int((40 + 70) * dpi / 72);
        // 30 right and 60 up is about 27 degrees clockwise from the top, inside red's first 60
        // degrees.
        QVERIFY(near(page.pixelColor(centreX + 30, centreY - 60), red));
        // 60 left and 10 up is about 280 degrees, inside blue's half from 180 to 360.
        QVERIFY(near(page.pixelColor(centreX - 60, centreY - 10), blue));
        // Four entries do not hold on one line of 120 points: the last two go on a second line, from its start.
        const QRectF awa = pdf.wordBox(0, QStringLiteral("Awa"));
        const QRectF chantal = pdf.wordBox(0, QStringLiteral("Chantal"));
        QVERIFY(qAbs(awa.top() - pdf.wordBox(0, QStringLiteral("Bintou")).top()) < 1);
        QVERIFY(chantal.top() > awa.bottom());
        QVERIFY(qAbs(chantal.top() - pdf.wordBox(0, QStringLiteral("Djeneba")).top()) < 1);
        QVERIFY(qAbs(chantal.left() - awa.left()) < 1);
    }
};

QUARNET_TEST(TestPdfCharts)

} // namespace tst_pdf_charts

#include "tst_pdf_charts.moc"
