#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A supplier of another shop of the organisation, offered to be copied into this one; never stored.
struct FournisseurAutreBoutique
{
    QString supplierId;
    QString shopName;
    QString name;
    QString phone;
    std::optional<QString> address;

    static FournisseurAutreBoutique fromJson(const QJsonObject& json);
    bool operator==(const FournisseurAutreBoutique&) const = default;
};

// The phone without blanks, dots or hyphens: two suppliers with the same key are the same person.
QString cleTelephoneFournisseur(const QString& phone);
