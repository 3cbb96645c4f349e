/*
 * Converts the invoice settings to and from JSON and names each picture's path segment. The update
 * time goes out in UTC with milliseconds, or as null when there is none.
 */
#include "features/invoice/domain/invoice_settings.h"

#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"

InvoiceSettings InvoiceSettings::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = InvoiceSettings;
    // Built once, on the first call, and reused after that; a key added here needs its twin in
    // toJson to survive a round trip.
    static const QList<Champ<R>> champs { champ("rccm", &R::rccm), champ("fiscalRegime", &R::fiscalRegime),
        champ("city", &R::city), champ("signatory", &R::signatory), champ("vatRate", &R::vatRate),
        champ("hasSignature", &R::hasSignature), champ("hasStamp", &R::hasStamp),
        enHeureLocale(champ("updatedAt", &R::updatedAt), &R::updatedAt) };
    return lire(json, champs);
}

QJsonObject InvoiceSettings::toJson() const
{
    return { { QStringLiteral("rccm"), texteOuNul(rccm) }, { QStringLiteral("fiscalRegime"), texteOuNul(fiscalRegime) },
        { QStringLiteral("vatRate"), nombreOuNul(vatRate) }, { QStringLiteral("city"), texteOuNul(city) },
        { QStringLiteral("signatory"), texteOuNul(signatory) }, { QStringLiteral("hasSignature"), hasSignature },
        { QStringLiteral("hasStamp"), hasStamp },
        { QStringLiteral("updatedAt"),
            updatedAt ? QJsonValue(updatedAt->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null) } };
}

QString cheminDeLImage(ImageFacture image)
{
    // The enumerator is cachet but its segment is "stamp", so the text cannot be derived from the
    // enumerator's name.
    return image == ImageFacture::signature ? QStringLiteral("signature") : QStringLiteral("stamp");
}
