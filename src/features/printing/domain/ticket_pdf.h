#pragma once

#include "core/pdf/polices_facture.h"
#include "features/sales/domain/receipt_data.h"

#include <QByteArray>
#include <optional>

// The receipt of a sale as a one-page PDF on an 80 mm roll, in the document fonts, with the shop's logo
// when given (bytes that cannot be read leave its band blank). Throws when the layout fails.
QByteArray formatTicketPdf(
    const ReceiptData& receipt, const PolicesDocument& fonts, const std::optional<QByteArray>& logo = std::nullopt);
