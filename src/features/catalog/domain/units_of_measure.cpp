/*
 * Answers what a unit code is called and what quantities it allows. Most lookups take the same
 * path: the built-in table first, then the custom-unit registry, then a neutral default. A
 * built-in code ends the search even when its answer is empty, so a custom unit with the same code
 * cannot add to it. The rule for a product's effective quantity combines these answers with the
 * product's packaging size.
 */
#include "features/catalog/domain/units_of_measure.h"

#include "features/catalog/domain/custom_unit_registry.h"

#include <QHash>
#include <cmath>

namespace {

// Leaves the retail unit and the size label empty, which is what marks the unit as not being a
// packaging.
BuiltInUnit simple(const char* code, const QString& label, bool decimal = false)
{
    return BuiltInUnit { QString::fromLatin1(code), label, std::nullopt, std::nullopt, decimal, false };
}

// The packaging itself is always counted whole; the last argument concerns only its sub-unit, so a
// sack is whole while its kilograms may have decimals.
BuiltInUnit emballage(
    const char* code, const QString& label, const QString& sousUnite, const QString& champ, bool detailDecimal = false)
{
    return BuiltInUnit { QString::fromLatin1(code), label, sousUnite, champ, false, detailDecimal };
}

const BuiltInUnit* builtIn(const QString& code)
{
    // Built once, on first use. It stores pointers into the list of built-in units, which stay
    // valid because that list is static and constant; returning the list by value would leave them
    // dangling.
    static const QHash<QString, const BuiltInUnit*> parCode = [] {
        QHash<QString, const BuiltInUnit*> index;
        for (const BuiltInUnit& unit : builtInUnits())
            index.insert(unit.code, &unit);
        return index;
    }();
    return parCode.value(code, nullptr);
}

} // namespace

const QList<BuiltInUnit>& builtInUnits()
{
    // Codes must be unique: the index keeps the last entry inserted for a code, so a duplicate
    // would hide the earlier unit from every lookup.
    static const QList<BuiltInUnit> unites = {
        simple("PIECE", QStringLiteral("Pièce")),
        simple("KG", QStringLiteral("Kg"), true),
        simple("LITRE", QStringLiteral("Litre"), true),
        emballage("CARTON", QStringLiteral("Carton"), QStringLiteral("pièce"),
            QStringLiteral("Nombre d'éléments dans le carton")),
        simple("METRE", QStringLiteral("Mètre"), true),
        emballage("SAC", QStringLiteral("Sac"), QStringLiteral("kg"), QStringLiteral("Poids du sac (Kg)"), true),
        emballage("PACKET", QStringLiteral("Packet"), QStringLiteral("pièce"),
            QStringLiteral("Nombre d'éléments dans le packet")),
        emballage("PALETTE", QStringLiteral("Palette"), QStringLiteral("pièce"),
            QStringLiteral("Nombre d'éléments sur la palette")),
        emballage("BOUTEILLE", QStringLiteral("Bouteille"), QStringLiteral("litre"),
            QStringLiteral("Contenance de la bouteille (litres)"), true),
        emballage("CASIER", QStringLiteral("Casier"), QStringLiteral("bouteille"),
            QStringLiteral("Nombre de bouteilles dans le casier")),
        simple("CANETTE", QStringLiteral("Canette")),
        emballage("PLAQUETTE", QStringLiteral("Plaquette"), QStringLiteral("bouteille"),
            QStringLiteral("Nombre de bouteilles dans la plaquette")),
        emballage("PLATEAU", QStringLiteral("Plateau"), QStringLiteral("pièce"),
            QStringLiteral("Nombre d'éléments sur le plateau")),
        emballage("ROULEAU", QStringLiteral("Rouleau"), QStringLiteral("mètre"),
            QStringLiteral("Longueur du rouleau (mètres)"), true),
        emballage("BOITE", QStringLiteral("Boîte"), QStringLiteral("pièce"),
            QStringLiteral("Nombre d'éléments dans la boîte")),
        simple("SACHET", QStringLiteral("Sachet")),
        simple("FLACON", QStringLiteral("Flacon")),
        simple("TUBE", QStringLiteral("Tube")),
        simple("POT", QStringLiteral("Pot")),
        emballage("BIDON", QStringLiteral("Bidon"), QStringLiteral("litre"),
            QStringLiteral("Contenance du bidon (litres)"), true),
        emballage("SEAU", QStringLiteral("Seau"), QStringLiteral("litre"),
            QStringLiteral("Contenance du seau (litres)"), true),
        emballage(
            "FUT", QStringLiteral("Fût"), QStringLiteral("litre"), QStringLiteral("Contenance du fût (litres)"), true),
        simple("VERRE", QStringLiteral("Verre")),
        simple("PORTION", QStringLiteral("Portion")),
        simple("BARQUETTE", QStringLiteral("Barquette")),
        simple("PAIRE", QStringLiteral("Paire")),
        simple("DOUZAINE", QStringLiteral("Douzaine")),
        simple("LOT", QStringLiteral("Lot")),
        simple("TAS", QStringLiteral("Tas")),
        simple("BOTTE", QStringLiteral("Botte")),
        simple("REGIME", QStringLiteral("Régime")),
        simple("CUVETTE", QStringLiteral("Cuvette")),
    };
    return unites;
}

QString unitLabelFor(const QString& code)
{
    if (const BuiltInUnit* unit = builtIn(code))
        return unit->label;
    if (const auto custom = lookupCustomUnit(code))
        return custom->name;
    return code;
}

std::optional<QString> retailUnitLabelFor(const QString& code)
{
    if (const BuiltInUnit* unit = builtIn(code))
        return unit->retailUnit;
    if (const auto custom = lookupCustomUnit(code))
        return custom->retailUnitLabel;
    return std::nullopt;
}

// A unit can be split exactly when it has a retail label, so for a custom unit the label alone
// decides.
bool unitAllowsRetailSplitting(const QString& code)
{
    return retailUnitLabelFor(code).has_value();
}

std::optional<QString> packagingSizeLabelFor(const QString& code)
{
    if (const BuiltInUnit* unit = builtIn(code))
        return unit->packagingSizeLabel;
    if (const auto custom = lookupCustomUnit(code))
        return custom->packagingSizeLabel;
    return std::nullopt;
}

// For a built-in unit this follows from having a retail unit. A custom unit carries its own flag,
// so its answer may differ from whether it can be split.
bool unitRequiresPackagingSize(const QString& code)
{
    if (const BuiltInUnit* unit = builtIn(code))
        return unit->retailUnit.has_value();
    if (const auto custom = lookupCustomUnit(code))
        return custom->requiresPackagingSize;
    return false;
}

bool unitAllowsDecimalQuantity(const QString& code)
{
    if (const BuiltInUnit* unit = builtIn(code))
        return unit->decimalQuantity;
    if (const auto custom = lookupCustomUnit(code))
        return custom->decimalQuantity;
    return false;
}

// Reads built-in units only: a custom code gives false here, whatever the registry holds.
bool retailQuantityAllowsDecimal(const QString& code)
{
    const BuiltInUnit* unit = builtIn(code);
    return unit && unit->retailDecimal;
}

bool effectiveQuantityAllowsDecimal(std::optional<double> packagingSize, const QString& code)
{
    // With a size, either the packaging or its sub-unit may allow decimals: SAC with size 50 gives
    // true through its kilograms, CARTON with size 12 gives false. Without a size the sub-unit is
    // ignored, so SAC gives false; KG has no sub-unit and gives true by its own rule.
    if (unitAllowsRetailSplitting(code) && packagingSize)
        return unitAllowsDecimalQuantity(code) || retailQuantityAllowsDecimal(code);
    return unitAllowsDecimalQuantity(code);
}

bool hasFractionalPart(double value)
{
    // The remainder keeps the sign of the value, hence the test against 0 and not for a positive
    // result: -2.5 leaves -0.5 and is fractional. Infinity leaves NaN and counts as fractional
    // too. There is no tolerance, so 2.9999999 is not taken for 3.
    const double reste = std::fmod(value, 1.0);
    return std::isnan(reste) || reste != 0.0;
}
