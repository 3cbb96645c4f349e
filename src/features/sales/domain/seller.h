#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A member of the shop's staff, as the sales history filters by seller.
struct Seller
{
    QString id;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QString> label;

    static Seller fromJson(const QJsonObject& json);
    // The label, else the greeting name from the name and e-mail, else "Compte supprimé".
    QString libelle() const;
};
