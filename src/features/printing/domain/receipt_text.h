#pragma once

#include "features/sales/domain/receipt_data.h"

#include <QString>

// The receipt, or the unpaid note, as plain text with accented French for the share sheet; every line
// ends with "\n".
QString formatReceiptText(const ReceiptData& receipt);
