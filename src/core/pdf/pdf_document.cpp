/*
 * Lays out flows of blocks on pages and returns them as PDF bytes through QPdfWriter. render()
 * first calls plan(), which cuts each flow's body into PlannedPage entries, leaving room for the
 * margins, header and footer; it plans again while the page count it assumed differs from the one
 * obtained. The planned pages are then painted in order, the bands before the body, whose place is
 * what they leave. Planning and painting measure blocks through the same writer. Once the writer
 * is gone, withDocumentInfo() puts the title, author and creation date into the bytes.
 */
#include "core/pdf/pdf_document.h"

#include "core/pdf/pdf_document_info.h"
#include "platform/errors/app_errors.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cmath>

namespace pdf {
namespace {

constexpr qreal pointsPerMm = 72 / 25.4;

struct PlannedPage
{
    // Points into the list given to plan(), which must outlive the pages and not change meanwhile.
    // Null marks the blank page that render() adds to a document without flows.
    const Flow* flow;
    qreal height; // of the page
    BlockPtr body;
};

qreal bandHeight(const PageBand& band, int page, int count, qreal width, const LayoutContext& context)
{
    // Calling an empty std::function would throw, hence the test. A band may also return null for
    // a given page, which takes no room either.
    if (!band)
        return 0;
    const BlockPtr block = band(page, count);
    return block ? block->height(width, context) : 0;
}

// Cuts every flow into pages, knowing (or guessing) the document's page count for headers and footers.
QList<PlannedPage> plan(const QList<Flow>& flows, int count, const LayoutContext& context)
{
    QList<PlannedPage> pages;
    for (const Flow& flow : flows) {
        const PageFormat& format = flow.format;
        const qreal width = format.contentWidth();
        auto bands = [&](int page) {
            return bandHeight(flow.header, page, count, width, context)
                + bandHeight(flow.footer, page, count, width, context);
        };
        const int first = int(pages.size()) + 1;
        // A roll puts its whole body on one page, without calling split().
        if (format.size.height() <= 0) {
            const qreal body = flow.body ? flow.body->height(width, context) : 0;
            // Page sizes are whole points in the file: round up so that nothing is cut.
            const qreal height = std::ceil(format.margins.top() + bands(first) + body + format.margins.bottom());
            pages.append({ &flow, height, flow.body });
            continue;
        }
        BlockPtr remaining = flow.body;
        // The test comes last so that a flow without a body still gets one page, with its header
        // and footer.
        do {
            const int page = int(pages.size()) + 1;
            const qreal room = format.size.height() - format.margins.top() - format.margins.bottom() - bands(page);
            Split cut;
            // The caller's context is copied because the room differs from page to page. A table
            // compares a row with pageRoom to know whether moving it to a new page would help.
            LayoutContext pageContext = context;
            pageContext.pageRoom = room;
            if (remaining)
                cut = remaining->split(width, room, true, pageContext);
            if (!cut.head)
                cut = { remaining, nullptr }; // a page always takes something, so that the flow ends
            pages.append({ &flow, format.size.height(), cut.head });
            remaining = cut.rest;
        } while (remaining);
    }
    return pages;
}

qreal lineWidth(const QString& text, const QFont& font, QPaintDevice* device)
{
    // Returns device dots, not points.
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text stays on this single line.
    line.setLineWidth(1e7);
    layout.endLayout();
    return line.naturalTextWidth();
}

// Measured rather than assumed: Qt turns absolute letter spacing into dots through the screen's resolution.
qreal pointsPerSpacingUnit(QPaintDevice* device, qreal dotsPerPoint)
{
    QFont font;
    font.setPointSizeF(10);
    font.setHintingPreference(QFont::PreferNoHinting);
    const qreal plain = lineWidth(QStringLiteral("MMMM"), font, device);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    const qreal spaced = lineWidth(QStringLiteral("MMMM"), font, device);
    // Four letters get 10 units each, so the gain is divided by 4 and by 10, then turned into
    // points. With 2 dots per point, a gain of 80 dots gives 80 / 4 / 10 / 2 = 1 point per unit.
    const qreal unit = (spaced - plain) / 4 / 10 / dotsPerPoint;
    return unit > 0 ? unit : 1;
}

// The page's body between its header and footer, never over them. What could not be cut and is taller than
// the room (a block of fixed height) is drawn smaller to fit whole.
void paintBody(
    QPainter& painter, const Block& body, const QRectF& room, const QRectF& open, const LayoutContext& context)
{
    const qreal height = body.height(room.width(), context);
    painter.save();
    // The clip is wider than the room: it stops at the bands but lets ink run into the margins.
    painter.setClipRect(open, Qt::IntersectClip);
    // Up to half a point of excess is drawn at full size.
    if (height > room.height() + 0.5 && height > 0) {
        const qreal scale = room.height() / height;
        // Keeps the smaller body centred. A body 800 high in a room 400 high and 500 wide is
        // scaled by 0.5, so it is 250 wide and starts 125 points further right.
        painter.translate(room.left() + room.width() * (1 - scale) / 2, room.top());
        painter.scale(scale, scale);
        body.paint(painter, QRectF(0, 0, room.width(), height), context);
    } else {
        body.paint(painter, room, context);
    }
    painter.restore();
}

} // namespace

PageFormat PageFormat::a4(const QMarginsF& margins)
{
    return { QSizeF(210 * pointsPerMm, 297 * pointsPerMm), margins };
}

PageFormat PageFormat::roll(qreal widthMm, const QMarginsF& margins)
{
    // The height of 0 is what sends plan() down its single-page branch.
    return { QSizeF(widthMm * pointsPerMm, 0), margins };
}

PdfDocument::PdfDocument(QString title, std::optional<QString> author)
    : m_title(std::move(title)), m_author(std::move(author)), m_creationDate(QDateTime::currentDateTime())
{
}

void PdfDocument::add(Flow flow)
{
    m_flows.append(std::move(flow));
}

QByteArray PdfDocument::render() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter, then the writer, before the buffer is read at the
        // end.
        QPdfWriter writer(&buffer);
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Zelvora"));
        const qreal dotsPerPoint = writer.resolution() / 72.0;
        PictureCache pictures;
        const LayoutContext context { &writer, dotsPerPoint, pointsPerSpacingUnit(&writer, dotsPerPoint), &pictures };

        // "Page i of N": lay out again until the page count the bands were given is the one that comes out.
        int count = 1;
        QList<PlannedPage> pages = plan(m_flows, count, context);
        // If the first plan, made for 1 page, gives 12, the next is made for 12 and the loop stops
        // if 12 come out again. The limit of four passes ends a layout whose count keeps changing.
        for (int pass = 0; pass < 4 && pages.size() != count; ++pass) {
            count = int(pages.size());
            pages = plan(m_flows, count, context);
        }
        // Without a page the painter would not be started, and its end() would report a failure.
        if (pages.isEmpty())
            pages.append({ nullptr, PageFormat::a4().size.height(), nullptr });

        QPainter painter;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const PlannedPage& page = pages[i];
            const PageFormat format = page.flow ? page.flow->format : PageFormat::a4();
            const QPageLayout layout(QPageSize(QSizeF(format.size.width(), page.height), QPageSize::Point),
                QPageLayout::Portrait, QMarginsF());
            // Set before begin() or newPage(), since a page takes the layout in force when it is
            // opened.
            writer.setPageLayout(layout);
            if (i == 0 ? !painter.begin(&writer) : !writer.newPage())
                throw StateError(QStringLiteral("Impossible d’écrire le document PDF."));
            // Blocks paint in points, so the scale turns points into dots. Without the reset, each
            // page's scale would multiply the previous one.
            painter.resetTransform();
            painter.scale(context.dotsPerPoint, context.dotsPerPoint);
            painter.setRenderHint(QPainter::Antialiasing);
            if (!page.flow)
                continue;

            const int number = int(i) + 1;
            const qreal width = format.contentWidth();
            const qreal left = format.margins.left();
            qreal top = format.margins.top();
            qreal bottom = page.height - format.margins.bottom();
            // The body may reach into the margins (a turned stamp), never into the header or the footer.
            QRectF open(0, 0, format.size.width(), page.height);
            if (page.flow->header) {
                if (const BlockPtr header = page.flow->header(number, int(pages.size()))) {
                    const qreal h = header->height(width, context);
                    header->paint(painter, QRectF(left, top, width, h), context);
                    top += h;
                    open.setTop(top);
                }
            }
            if (page.flow->footer) {
                if (const BlockPtr footer = page.flow->footer(number, int(pages.size()))) {
                    const qreal h = footer->height(width, context);
                    bottom -= h;
                    footer->paint(painter, QRectF(left, bottom, width, h), context);
                    open.setBottom(bottom);
                }
            }
            // Bands taller than the page would make the height negative, so it stops at 0.
            if (page.body)
                paintBody(painter, *page.body, QRectF(left, top, width, std::max(bottom - top, 0.0)), open, context);
        }
        if (!painter.end())
            throw StateError(QStringLiteral("Impossible d’écrire le document PDF."));
    }
    return withDocumentInfo(buffer.data(), { m_title, m_author, m_creationDate });
}

} // namespace pdf
