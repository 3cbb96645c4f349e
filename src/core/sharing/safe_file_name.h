#pragma once

#include <QString>

// A file name built from outside text (a shop, customer, supplier or employee name, a document number)
// made safe to join to a folder: no separator, no character Windows refuses, no "..", no device name,
// at most `maxLength` characters with the extension kept. Never empty.
QString safeFileName(const QString& name, int maxLength = 120);
