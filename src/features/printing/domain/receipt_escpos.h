#pragma once

#include "features/printing/domain/escpos_generator.h"
#include "features/sales/domain/receipt_data.h"

#include <QByteArray>

// The receipt of a sale, or the unpaid note of a held cart, as ESC/POS bytes: from the preamble to the
// paper cut. A document number too short for a barcode is printed as text alone.
QByteArray formatReceiptEscPos(const ReceiptData& receipt, bool accents, PaperSize paper);

// The test ticket of the printer settings: the paper width, whether accents are on, and sample rows.
QByteArray formatTestTicketEscPos(bool accents, PaperSize paper);
