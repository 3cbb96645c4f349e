/*
 * Reads a supplier offered by another shop from JSON, and reduces phone numbers to a key by which
 * suppliers can be compared.
 */
#include "features/supplier/domain/fournisseur_autre_boutique.h"

#include "core/validation/champs_json.h"

#include <QRegularExpression>

FournisseurAutreBoutique FournisseurAutreBoutique::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = FournisseurAutreBoutique;
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("shopId")), // required, not kept
        requis("supplierId", &R::supplierId), champ("shopName", &R::shopName), requis("name", &R::name),
        requis("phone", &R::phone), champ("address", &R::address) };
    return lire(json, champs);
}

QString cleTelephoneFournisseur(const QString& phone)
{
    // Other characters stay: "+77 12-34" becomes "+771234", which does not match "771234".
    static const QRegularExpression separators(QStringLiteral("[\\s.\\-]"));
    return QString(phone).remove(separators);
}
