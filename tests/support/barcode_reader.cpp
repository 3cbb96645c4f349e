/*
 * Converts a picture to one grey byte per pixel, lets zbar scan it with its symbologies enabled,
 * and returns the type and text of each symbol found.
 */
#include "barcode_reader.h"

#include <zbar.h>

QList<DecodedSymbol> decodeSymbols(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray luminance;
    luminance.reserve(grey.width() * grey.height());
    // QImage pads its rows to a multiple of four bytes, so they are copied one by one to give zbar
    // exactly width times height bytes.
    for (int y = 0; y < grey.height(); ++y)
        luminance.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());

    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(grey.width(), grey.height(), "Y800", luminance.constData(), luminance.size());
    scanner.scan(image);
    QList<DecodedSymbol> symbols;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        symbols.append({ QString::fromStdString(symbol->get_type_name()), QString::fromStdString(symbol->get_data()) });
    return symbols;
}
