/*
 * Renders a PDF with Poppler and paints it sheet by sheet onto the printer the user sets up in the
 * print dialog. The document is loaded and checked first, so unreadable bytes fail before any
 * dialog opens. The coroutine then waits for the dialog, works out the page range and copies, and
 * sends each page's rasterising to the thread pool. It awaits that image before painting, so one
 * page is rendered at a time and the painter stays with the coroutine. The result carries an
 * output path only for a print written to a PDF file.
 */
#include "shared/sharing/imprimer_pdf.h"

#include "core/providers/provider_container.h"
#include "core/sharing/file_saving.h"
#include "platform/errors/app_errors.h"
#include "shared/sharing/file_dialogs.h"

#include <QCoroFuture>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <poppler-qt6.h>

namespace {

// Beyond this, a finer raster only costs memory.
constexpr qreal kMaxRenderDpi = 300;

QImage renderPage(const std::shared_ptr<Poppler::Document>& document, int index, qreal dpi)
{
    // Runs on a pool thread; the shared pointer keeps the document alive meanwhile. A page Poppler
    // cannot give becomes a null image, which the caller treats as a failed print.
    const std::unique_ptr<Poppler::Page> page = document->page(index);
    return page ? page->renderToImage(dpi, dpi) : QImage();
}

// The page's box on the printer: its own size from the top left, scaled down to fit the paper.
QRectF placeOnPaper(const QSizeF& pagePoints, const QPrinter& printer)
{
    const QSizeF paper = printer.pageRect(QPrinter::DevicePixel).size();
    // PDF sizes are in points, 72 to the inch. At 600 dpi a 612 x 792 page is 5100 x 6600 device
    // pixels; on a 4900 x 6800 printable area the scale is 4900 / 5100, about 0.96. The 1.0 in the
    // minimum keeps small pages from being enlarged.
    const QSizeF natural = pagePoints * (printer.resolution() / 72.0);
    // Also keeps the divisions below away from zero.
    if (natural.isEmpty())
        return QRectF();
    const qreal scale = std::min({ 1.0, paper.width() / natural.width(), paper.height() / natural.height() });
    return QRectF(QPointF(0, 0), natural * scale);
}

} // namespace

std::optional<QString> printedFileMessage(const PdfPrintResult& outcome)
{
    if (!outcome.printed || outcome.file.isEmpty())
        return std::nullopt;
    return messageEnregistrement(outcome.file);
}

QCoro::Task<PdfPrintResult> imprimerPdf(QByteArray bytes, QString nom, QWidget* parent)
{
    // Moved into shared ownership because each rendering task holds its own reference.
    std::shared_ptr<Poppler::Document> document(Poppler::Document::loadFromData(bytes).release());
    if (!document || document->isLocked() || document->numPages() < 1)
        throw StateError(QStringLiteral("Le document « %1 » ne peut pas être imprimé : il est illisible.").arg(nom));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const int pageCount = document->numPages();
    const std::unique_ptr<Poppler::Page> first = document->page(0);
    const QSizeF firstSize = first ? first->pageSizeF() : QSizeF();

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(nom);
    // Set before the dialog so that it opens with the first page's orientation; a missing first
    // page has an invalid size and falls to portrait.
    printer.setPageOrientation(firstSize.width() > firstSize.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    auto asking = FileDialogs::shared().askPrinter(parent, &printer, pageCount);
    if (!co_await std::move(asking))
        co_return PdfPrintResult {};

    int from = 1;
    int to = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Clamped to the document: pages 2 to 9 asked of a 3-page PDF print 2 and 3. An end before
        // the start is raised to the start, giving one page.
        from = std::clamp(printer.fromPage(), 1, pageCount);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : pageCount, from, pageCount);
    }
    // Printers that cannot make copies themselves get the document as many times as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);

    QPainter painter;
    if (!painter.begin(&printer))
        throw StateError(QStringLiteral("L'impression de « %1 » n'a pas pu démarrer.").arg(nom));
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number = from; number <= to; ++number) {
            const std::unique_ptr<Poppler::Page> page = document->page(number - 1);
            const QRectF box = page ? placeOnPaper(page->pageSizeF(), printer) : QRectF();
            // The painter already begins on a first sheet, so a new one is asked for only before
            // the following pages, including the first page of a further copy.
            if (!firstSheet)
                printer.newPage();
            firstSheet = false;
            // A page without a usable size leaves its sheet blank, so the following pages keep
            // their place.
            if (box.isEmpty())
                continue;
            // The resolution that fills the box exactly, up to the cap: a 612-point page in a
            // 4900-pixel box would need 576 dpi and is rendered at 300, then stretched by
            // drawImage.
            const qreal dpi = std::min(72.0 * box.width() / page->pageSizeF().width(), kMaxRenderDpi);
            // Awaited from a local: g++ 12 destroys temporaries of a co_await expression twice.
            QFuture<QImage> rendering = QtConcurrent::run(renderPage, document, number - 1, dpi);
            const QImage image = co_await rendering;
            if (image.isNull()) {
                // Aborted before the painter ends, since ending it would complete the job
                // normally.
                printer.abort();
                painter.end();
                throw StateError(QStringLiteral("La page %1 de « %2 » n'a pas pu être imprimée.").arg(number).arg(nom));
            }
            painter.drawImage(box, image);
        }
    }
    painter.end();
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    co_return PdfPrintResult { true, file.isEmpty() ? QString() : QDir::toNativeSeparators(file) };
}

const Provider<PdfPrinter> pdfPrinterProvider("pdfPrinterProvider", [](ProviderContainer&) {
    return std::make_unique<PdfPrinter>([](QByteArray bytes, QString nom) { return imprimerPdf(bytes, nom); });
});
