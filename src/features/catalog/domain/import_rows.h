#pragma once

#include "features/catalog/domain/product_import.h"
#include "features/catalog/domain/weight_pricing.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// One data row of a product list, read and checked.
struct ImportRow
{
    int position = 0; // among the table's rows: two rows may carry one line number
    int lineNumber = 0;
    QString name;
    std::optional<double> salePrice;
    std::optional<double> purchasePrice;
    double stock = 0;
    double minStock = 0;
    std::optional<QString> barcode;
    std::optional<QString> category;
    QString unit = QStringLiteral("PIECE");
    std::optional<QString> axis1Value, axis2Value;
    std::optional<QString> axis1Label, axis2Label;
    std::optional<double> weightGrams;
    std::optional<QString> weightRateId;
    bool priceFromWeight = false;
    std::optional<QString> description;
    std::optional<double> wholesalePrice, wholesaleMinQuantity;
    std::optional<QDate> expiryDate;
    QStringList errors;
    QStringList warnings;

    bool isValid() const { return errors.isEmpty(); }
    // "Taille M · Couleur Rouge", or none for a row without variant.
    std::optional<QString> variantText() const;
};

// One product to create: one row, or one row per variant.
struct ProduitAImporter
{
    QString nameKey;
    QList<ImportRow> rows;

    bool decline() const;
    double prixDeVente() const; // the lowest sale price of the rows
    std::optional<QString> axis2Label() const;
    QString axis1Label() const; // the first row's, "Variante" when none
};

// Checks every data row of the table with the roles the user settled, against the catalogue's names,
// the deactivated names, the shop's rayons and weight rates.
QList<ImportRow> buildImportRows(const ImportTable& table, const QList<ImportColumn>& roles,
    const QSet<QString>& existants, const QSet<QString>& desactives, const QStringList& rayons,
    const QList<WeightRate>& rates, const QDate& today);

// The valid rows grouped into products by name key, in the order of their first rows.
QList<ProduitAImporter> regrouperPourImport(const QList<ImportRow>& rows);
