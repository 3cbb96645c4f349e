#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the catalogue's queued operations hold, each declared once: a product made on this device, and the
// gestures made on a product while offline (its batches, its variants, its parts).

// A new product: the form's fields as the server takes them (an edit sends them too, through `formBody`), with
// its device id, its stock at creation and the serial numbers of the units it starts with.
struct ProductCreatedPayload
{
    QString name;
    double salePrice = 0;
    double minStock = 0;
    QString unitOfMeasure = QStringLiteral("PIECE");
    std::optional<double> purchasePrice;
    std::optional<QString> category;
    std::optional<QString> barcode;
    std::optional<QString> expiryDate; // "yyyy-MM-dd"
    std::optional<QString> description;
    std::optional<double> packagingSize;
    std::optional<double> wholesalePrice;
    std::optional<double> wholesaleMinQuantity;
    bool tracksSerialNumbers = false;
    bool isService = false;
    bool freePrice = false;

    QString id;
    double initialStock = 0;
    QList<QString> serialNumbers;

    static ProductCreatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The form's fields alone, as a change of the product sends them: the flags always, or only when set.
    QJsonObject formBody(bool flagsAlways) const;
};

// A gesture that names its product and nothing else (batch tracking turned on).
struct ProductGesturePayload
{
    QString productId;

    static ProductGesturePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// A batch received, sent as the server takes it.
struct BatchPayload
{
    QString id;
    std::optional<double> quantity;
    std::optional<QString> variantId;
    std::optional<QString> expiryDate; // "yyyy-MM-dd"
    std::optional<double> unitCost;

    static BatchPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct BatchReceivedPayload
{
    QString productId;
    BatchPayload batch;

    static BatchReceivedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// The variants or parts as the screens typed them, each with the id the device gave it: sent as they are.
struct VariantsDeclaredPayload
{
    QString productId;
    QString axis1Label;
    std::optional<QString> axis2Label; // written null when none
    QList<QJsonObject> variants;

    static VariantsDeclaredPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the product's own address.
    QJsonObject sentBody() const;
};

struct VariantAddedPayload
{
    QString productId;
    QJsonObject variant;

    static VariantAddedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct PartsDeclaredPayload
{
    QString productId;
    QList<QJsonObject> parts;

    static PartsDeclaredPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the product's own address.
    QJsonObject sentBody() const;
};

inline constexpr DeclaredPayload<ProductCreatedPayload> productCreatedPayload("PRODUCT_CREATED");
inline constexpr DeclaredPayload<ProductGesturePayload> batchTrackingEnabledPayload("BATCH_TRACKING_ENABLED");
inline constexpr DeclaredPayload<BatchReceivedPayload> batchReceivedPayload("BATCH_RECEIVED");
inline constexpr DeclaredPayload<VariantsDeclaredPayload> variantsDeclaredPayload("VARIANTS_DECLARED");
inline constexpr DeclaredPayload<VariantAddedPayload> variantAddedPayload("VARIANT_ADDED");
inline constexpr DeclaredPayload<PartsDeclaredPayload> partsDeclaredPayload("PARTS_DECLARED");

// The product a catalogue operation is about (the new product's own id), the id the device gave the batch
// or the variants it makes; none for an operation of another type or one that does not read.
std::optional<QString> productOfCatalogueOperation(const PendingOperation& operation);
QStringList idsMadeByCatalogueOperation(const PendingOperation& operation);
