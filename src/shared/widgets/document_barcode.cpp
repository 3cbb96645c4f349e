/*
 * Shows a number as bars with its text below. setText encodes once and fixes the height, and
 * paintEvent only stretches the stored symbol to the current width, so a resize needs no new
 * encoding. m_text and m_symbol together give three states: nothing, text alone, or bars and text.
 */
#include "shared/widgets/document_barcode.h"

#include "core/pdf/pdf_blocks.h"
#include "platform/errors/app_errors.h"

#include <QPainter>

namespace {

constexpr int gapUnderBars = 2;
constexpr int quietZone = 10; // white on each side, so that readers find the symbol's edges

} // namespace

DocumentBarcode::DocumentBarcode(std::optional<QString> text, int barHeight, QWidget* parent)
    : QWidget(parent), m_barHeight(barHeight)
{
    setObjectName(QStringLiteral("document-barcode"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(std::move(text));
}

void DocumentBarcode::setText(std::optional<QString> text)
{
    // An empty number becomes an absent one, so the other methods need to test m_text only.
    if (text && text->isEmpty())
        text.reset();
    // The second condition tries again a number that has no bars yet, even when the text is
    // unchanged.
    if (text != m_text || (m_text && !m_symbol)) {
        m_text = std::move(text);
        m_symbol.reset();
        if (m_text) {
            try {
                // The same encoder as the documents' barcodes: what the screen shows is what the PDF prints.
                m_symbol = pdf::barcode(pdf::Symbology::Code128, *m_text, 1, 1);
            } catch (const ArgumentError&) {
                m_symbol.reset();
            }
        }
        update();
    }
    // Outside the test above: a widget created without a number changes nothing there, yet still
    // needs its height set to 0.
    setFixedHeight(sizeHint().height());
}

QFont DocumentBarcode::numberFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

QSize DocumentBarcode::sizeHint() const
{
    if (!m_text)
        return { 0, 0 };
    const QFontMetrics metrics(numberFont());
    const int bars = m_symbol ? m_barHeight + gapUnderBars : 0;
    return { qMax(240, metrics.horizontalAdvance(*m_text)), bars + metrics.height() };
}

QSize DocumentBarcode::minimumSizeHint() const
{
    // Width 0 lets the widget shrink below the 240 it would like.
    return { 0, sizeHint().height() };
}

void DocumentBarcode::paintEvent(QPaintEvent*)
{
    if (!m_text)
        return;
    QPainter painter(this);
    int top = 0;
    if (m_symbol) {
        const QRectF area(0, 0, width(), m_barHeight);
        painter.fillRect(area, Qt::white);
        const QRectF bars = area.adjusted(quietZone, 0, -quietZone, 0);
        painter.save();
        painter.translate(bars.topLeft());
        // The symbol is drawn in a 1 × 1 square, stretched here: a widget 300 wide with bars 44
        // high gives 280 × 44, starting at x = 10.
        painter.scale(bars.width(), bars.height());
        m_symbol->paint(painter, QRectF(0, 0, 1, 1), pdf::LayoutContext {});
        // Without this the number below would be stretched as well.
        painter.restore();
        top = m_barHeight + gapUnderBars;
    }
    painter.setFont(numberFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop, *m_text);
}

#include "moc_document_barcode.cpp"
