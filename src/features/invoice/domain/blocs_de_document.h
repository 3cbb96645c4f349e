#pragma once

#include "core/pdf/pdf_block.h"
#include "core/pdf/polices_facture.h"
#include "features/invoice/domain/facture_pdf.h"
#include "features/shop/domain/shop.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

// The tones the shop's A4 documents share.
namespace teintes_document {
inline const QColor encre(0x16, 0x20, 0x1A);
inline const QColor gris(0x5C, 0x66, 0x60);
inline const QColor vertFonce(0x2B, 0x56, 0x42);
inline const QColor papier(0xF7, 0xF6, 0xF2);
inline const QColor filet(0xE3, 0xE4, 0xDC);
inline const QColor vert(0x3D, 0x7A, 0x5C);
inline const QColor rouge(0xB3, 0x26, 0x1E);
inline const QColor menthe(0xED, 0xF3, 0xEE);
} // namespace teintes_document

// Blocks that the shop's A4 documents (sale invoice, purchase order, supplier invoice) draw alike.

// A stamp: the text framed in its colour, the subtitle under it, the whole turned by 0.12 radian.
pdf::BlockPtr tamponDeDocument(
    const PolicesDocument& fonts, const QString& text, const QColor& colour, const std::optional<QString>& subtitle);

// The signature row: a box for the other party (title and caption) and, beside it, the place and date, the
// shop, its signature with the stamp drawn over it, and the signatory.
pdf::BlockPtr signaturesDeDocument(const PolicesDocument& fonts, const IdentiteFacturation& identite, const Shop& shop,
    const QString& title, const QString& caption, const QDateTime& date);

// "RCCM : …", "NIU : …" and the fiscal regime, those that exist, joined by "   ·   "; empty when none.
QString mentionsLegales(const IdentiteFacturation& identite, const Shop& shop);
