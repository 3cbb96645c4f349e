#pragma once

#include "core/pdf/pdf_block.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>

// The top of a shop's printed document: the logo when given, the name, the receipt details, the date and
// the document's number as a Code 128 barcode with the number under it. A number that Code 128 cannot hold
// is only written.
pdf::BlockPtr shopDocumentHeaderBlock(const Shop& shop, const QDateTime& dateTime,
    const std::optional<QString>& number = std::nullopt, const QByteArray& logo = {});
