#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The legal mentions and marks a shop's invoices carry.
struct InvoiceSettings
{
    std::optional<QString> rccm;
    std::optional<QString> fiscalRegime;
    std::optional<double> vatRate;
    std::optional<QString> city;
    std::optional<QString> signatory;
    bool hasSignature = false;
    bool hasStamp = false;
    std::optional<QDateTime> updatedAt;

    // Throws ArgumentError for a value of the wrong JSON type.
    static InvoiceSettings fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// The two pictures of the invoice settings.
enum class ImageFacture { signature, cachet };

// "signature" or "stamp": the picture's path segment in the API, the cache key and the uploaded file name.
QString cheminDeLImage(ImageFacture image);
