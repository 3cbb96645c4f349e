#pragma once

#include <QList>
#include <QString>
#include <optional>

// A built-in unit of measure; the 13 with a retail sub-unit are the packaging units.
struct BuiltInUnit
{
    QString code;
    QString label;
    std::optional<QString> retailUnit;
    std::optional<QString> packagingSizeLabel;
    bool decimalQuantity = false;
    bool retailDecimal = false;
};

// The 32 built-in units, in the order the product forms list them.
const QList<BuiltInUnit>& builtInUnits();

// Rules of a unit code: built-in codes (exact, upper case) win over the custom-unit registry; any
// other code shows as itself and allows neither decimals, retail splitting nor a packaging size.
QString unitLabelFor(const QString& code);
std::optional<QString> retailUnitLabelFor(const QString& code);
bool unitAllowsRetailSplitting(const QString& code);
std::optional<QString> packagingSizeLabelFor(const QString& code);
bool unitRequiresPackagingSize(const QString& code);
bool unitAllowsDecimalQuantity(const QString& code);
bool retailQuantityAllowsDecimal(const QString& code);
// Whether the quantity a product is counted in (the retail sub-unit of a divisible packaging, else the
// unit) may have decimals.
bool effectiveQuantityAllowsDecimal(std::optional<double> packagingSize, const QString& code);
// True when the number modulo 1 is not 0; a value that is not a number counts as fractional.
bool hasFractionalPart(double value);
