#pragma once

#include "features/catalog/domain/product_part.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

// Fields that a copy of a product may change; an absent one keeps the product's value.
struct ProductChanges
{
    std::optional<double> currentStock;
    std::optional<QList<ProductPart>> parts;
    std::optional<QString> variantAxis1Label;
    std::optional<QString> variantAxis2Label;
    std::optional<int> variantCount;
    std::optional<double> variantStock;
};

// Whole packagings and the retail sub-units left over.
struct PackagingEquivalent
{
    double wholePackagings = 0;
    double remainder = 0;
    bool operator==(const PackagingEquivalent&) const = default;
};

// A catalogue product of a shop: an immutable value; a change is a new product made by a copy.
struct Product
{
    QString id;
    QString shopId;
    QString name;
    double salePrice = 0;
    std::optional<double> purchasePrice;
    QString currency;
    double currentStock = 0;
    double minStock = 0;
    std::optional<QString> category;
    std::optional<QString> barcode;
    // As written: with a zone designator that instant, without one a local date and time.
    std::optional<QDateTime> expiryDate;
    QString unitOfMeasure = QStringLiteral("PIECE");
    std::optional<QString> description;
    std::optional<double> packagingSize;
    std::optional<double> wholesalePrice;
    std::optional<double> wholesaleMinQuantity;
    std::optional<QString> variantAxis1Label;
    std::optional<QString> variantAxis2Label;
    QList<ProductPart> parts;
    // Filled by the catalogue repository from the local copy; neither read from JSON nor stored.
    std::optional<double> variantStock;
    std::optional<int> variantCount;
    // The flags last, side by side: a catalogue holds 100,000 products, and each flag alone between wider
    // fields would take 8 bytes.
    bool expiringSoon = false;
    bool active = true;
    bool hasPhoto = false;
    bool tracksSerialNumbers = false;
    bool tracksBatches = false;
    bool isService = false;
    bool freePrice = false;
    bool composed = false;

    static Product fromJson(const QJsonObject& json);
    static Product fromRow(const QVariantMap& row);
    // The 26 columns of the local table (the repository owns `pending_sync`).
    QVariantMap toRow() const;

    // The stock the product can sell: complete units of a composed product, the variants' stock of a
    // product with variants, else its own stock.
    double stockOnHand() const;
    bool isLowStock() const;
    std::optional<QString> retailUnitLabel() const;
    bool isDivisibleForRetail() const;
    // The unit its stock and sold quantities are counted in.
    QString quantityUnitLabel() const;
    // Absent unless divisible for retail with a packaging size other than 0.
    std::optional<PackagingEquivalent> packagingEquivalent() const;
    // The parts' stock beyond the complete units, by part name in list order.
    QList<QPair<QString, double>> orphanParts() const;

    Product copy(const ProductChanges& changes) const;
    // Every part moved by its quantity per unit times `completeUnits` (negative removes).
    Product copyWithPartsDelta(double completeUnits) const;
    Product copyWithPartStock(const QString& partId, double delta) const;
    Product copyWithCountedCompleteUnits(double counted) const;

    bool operator==(const Product&) const = default;
};

// Moved in memory as bytes (its texts, dates and lists hold no pointer to themselves): a list of 100,000 grows in
// place rather than through a second block.
Q_DECLARE_TYPEINFO(Product, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Product)
