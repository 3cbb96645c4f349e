#include "features/supplier/domain/fournisseur_autre_boutique.h"

#include "core/validation/record_fields.h"

#include <QRegularExpression>

using namespace champs;

FournisseurAutreBoutique FournisseurAutreBoutique::fromJson(const QJsonObject& json)
{
    texte(json, QStringLiteral("shopId")); // required, not kept
    FournisseurAutreBoutique found;
    found.supplierId = texte(json, QStringLiteral("supplierId"));
    found.shopName = texteOu(json, QStringLiteral("shopName"), QString());
    found.name = texte(json, QStringLiteral("name"));
    found.phone = texte(json, QStringLiteral("phone"));
    found.address = texteOptionnel(json, QStringLiteral("address"));
    return found;
}

QString cleTelephoneFournisseur(const QString& phone)
{
    static const QRegularExpression separators(QStringLiteral("[\\s.\\-]"));
    return QString(phone).remove(separators);
}
