// Time to write a long A4 invoice (2,000 lines over about fifty pages, the shop's logo in the header and a
// stamp and a signature in the footer of every page) and the size of the file it gives.
#include "budget.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/polices_facture.h"

#include <QBuffer>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace pdf;

// A photo-like picture (smooth colours with fine detail), as a phone gives after reduction.
QByteArray picture(int width, int height, const QColor& tint, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The slow gradients come from x / 4 and y / 4, the fine detail from the remainders by 13 and
    // 29. Without that detail the picture would compress to far less than a photo does. The modulo
    // keeps each channel between 0 and 255, wrapping where a gradient runs past the end.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgb((tint.red() + x / 4 + (x * y) % 13) % 256, (tint.green() + y / 4) % 256,
                    (tint.blue() + (x ^ y) % 29) % 256));
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // For JPEG, 90 is the picture quality; PNG loses nothing, so there it only affects how hard
    // the data is compressed.
    image.save(&buffer, format, 90);
    return bytes;
}

// Describes the whole invoice without drawing it: the table goes in as data, the header and footer
// as callbacks that build their blocks for a given page. The bytes come from render(), called by
// the benchmark.
PdfDocument invoice(const QByteArray& logo, const QByteArray& stamp, const QByteArray& signature)
{
    const PolicesDocument fonts = policesFacture();
    const QColor ink(0x16, 0x20, 0x1A);
    const TextStyle body { fonts.regular, 9.5, ink };
    const TextStyle strong { fonts.semibold, 9.5, ink };
    const TextStyle head { fonts.semibold, 8, Qt::white, 0.6 };
    const TextStyle small { fonts.regular, 7.5, QColor(0x5C, 0x66, 0x60) };

    QList<TableRow> rows;
    // Quantities cycle from 1 to 12 (row 11 shows 12, row 12 shows 1). Odd rows are white and even
    // rows off-white, so the fill changes at each row.
    for (int i = 1; i <= 2000; ++i)
        rows.append(
            { { text(QString::number(i), small), text(QStringLiteral("Article de quincaillerie n° %1").arg(i), strong),
                  text(QStringLiteral("%1").arg(i % 12 + 1), body, { .align = Align::End }),
                  text(QStringLiteral("1 250"), body, { .align = Align::End }),
                  text(QStringLiteral("%1 250").arg(i % 12 + 1), strong, { .align = Align::End }) },
                i % 2 ? QColor(Qt::white) : QColor(0xF7, 0xF6, 0xF2), {}, { 0.6, QColor(0xE3, 0xE4, 0xDC) } });
    const TableRow header { { text(QStringLiteral("#"), head), text(QStringLiteral("DÉSIGNATION"), head),
                                text(QStringLiteral("QTÉ"), head, { .align = Align::End }),
                                text(QStringLiteral("PRIX UNITAIRE"), head, { .align = Align::End }),
                                text(QStringLiteral("MONTANT"), head, { .align = Align::End }) },
        QColor(0x2B, 0x56, 0x42) };
    // One entry per cell of a row, in the same order. The number column is fixed at 34; the others
    // share the rest by weight. The weights add up to 10.2, so the description gets 5 / 10.2,
    // about 49% of it.
    const TableOptions options { .columns
        = { { .fixed = 34 }, { .flex = 5 }, { .flex = 1.1 }, { .flex = 2 }, { .flex = 2.1 } },
        .cellPadding = { 6, 2, 6, 2 } };

    PdfDocument document(QStringLiteral("Facture VNT-2025-000777"), QStringLiteral("Quincaillerie du Port"));
    // Both callbacks capture by value because they are used after this function has returned;
    // references to its local fonts, colours and styles would dangle by then.
    document.add({ PageFormat::a4({ 40, 36, 40, 28 }), table(options, header, rows),
        [logo, fonts, ink](int, int) {
            return column({ row({ image(logo, 40, 40), hgap(12),
                                    flex(text(QStringLiteral("Quincaillerie du Port"), { fonts.bold, 16, ink })),
                                    text(QStringLiteral("FACTURE"), { fonts.bold, 20, ink, 3 }) },
                                { .cross = Cross::Center }),
                gap(10) });
        },
        [stamp, signature, small](int page, int count) {
            // The signature is 90 wide and the stamp starts at 60, so the two overlap by 30, with
            // the stamp listed second. The page number and the total arrive as arguments, which
            // makes this block differ from page to page.
            return column({ gap(6), rule(0.6, QColor(0xE3, 0xE4, 0xDC)), gap(4),
                row({ stack({ { { 0, 0 }, image(signature, 90, 40) },
                                { { 60, 0 }, rotated(image(stamp, 44, 44), -0.2) } },
                          44),
                        flex(text(QStringLiteral("RCCM : RC/DLA/2020/B/123   ·   NIU : M012345678901X"), small)),
                        text(QStringLiteral("Page %1 / %2").arg(page).arg(count), small) },
                    { .spacing = 10, .cross = Cross::Center }) });
        } });
    return document;
}

void BM_LongInvoiceToBytes(benchmark::State& state)
{
    const QByteArray logo = picture(1024, 1024, QColor(0x3D, 0x7A, 0x5C), "JPEG");
    const QByteArray stamp = picture(1200, 1200, QColor(0x15, 0x65, 0xC0), "PNG");
    const QByteArray signature = picture(1200, 560, QColor(0x20, 0x20, 0x20), "JPEG");
    // The result is ignored: the call only takes the cost of a first use of the fonts out of the
    // timed loop.
    policesFacture();
    qint64 size = 0;
    for (auto _ : state) {
        // Building the 2,000 rows is timed together with the rendering, since both happen in each
        // pass; encoding the three pictures is not.
        const QByteArray bytes = invoice(logo, stamp, signature).render();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = double(size);
    // Renders once more, outside the timing, and counts the page objects in the bytes. The newline
    // in the pattern keeps the page tree's "/Type /Pages" from matching, so the count depends on
    // the writer ending that entry with a line break.
    state.counters["pages"] = double(invoice(logo, stamp, signature).render().count("/Type /Page\n"));
}
BENCHMARK(BM_LongInvoiceToBytes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runDrawingBenchmarks(argc, argv);
}
