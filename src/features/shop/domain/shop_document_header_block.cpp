/*
 * Lays out the top of a shop's document as one centred column, adding each optional part only when
 * it has content. The shop's name and the date are present in every case; the receipt footer
 * message is not used here.
 */
#include "features/shop/domain/shop_document_header_block.h"

#include "core/formatting/date_format.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/polices_facture.h"
#include "platform/errors/app_errors.h"

#include <QImage>

namespace {

constexpr qreal logoSide = 56;
constexpr qreal barcodeWidth = 180;
constexpr qreal barcodeHeight = 40;

} // namespace

pdf::BlockPtr shopDocumentHeaderBlock(
    const Shop& shop, const QDateTime& dateTime, const std::optional<QString>& number, const QByteArray& logo)
{
    const PolicesDocument& fonts = policesFacture();
    const pdf::TextOptions centred { pdf::Align::Center };
    const pdf::TextStyle detail { fonts.regular, 9, QColor(0x5C6660) };
    QList<pdf::BlockPtr> lines;
    // Decoding is tried first, so bytes that are not a readable image are treated like no logo,
    // and no empty frame or gap appears.
    if (!logo.isEmpty() && !QImage::fromData(logo).isNull()) {
        pdf::BoxStyle frame;
        frame.width = logoSide;
        frame.height = logoSide;
        frame.clip = true;
        frame.corners(6);
        lines.append(pdf::box(pdf::image(logo, logoSide, logoSide), frame));
        lines.append(pdf::gap(4));
    }
    lines.append(pdf::text(shop.name, { fonts.bold, 16 }, centred));
    for (const std::optional<QString>& value : { shop.registerNumber, shop.openingHours, shop.taxId })
        if (value && !value->isEmpty())
            lines.append(pdf::text(*value, detail, centred));
    lines.append(pdf::text(formatDateTime(dateTime), detail, centred));
    if (number && !number->isEmpty()) {
        lines.append(pdf::gap(6));
        try {
            // The gap follows the barcode inside the try block: if the barcode throws
            // ArgumentError, neither is added and the written number still follows.
            lines.append(pdf::barcode(pdf::Symbology::Code128, *number, barcodeWidth, barcodeHeight));
            lines.append(pdf::gap(2));
        } catch (const ArgumentError&) {
            // Written only: the number still identifies the document.
        }
        lines.append(pdf::text(*number, { fonts.semibold, 9, Qt::black, 1.2 }, centred));
    }
    return pdf::column(lines, { 2, pdf::Cross::Center, pdf::Main::Start, true });
}
