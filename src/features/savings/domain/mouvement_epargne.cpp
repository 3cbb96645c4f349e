/*
 * Converts the server's JSON into a savings movement, and the direction to and from its code. The
 * two direction functions are not exact inverses: an unknown code is read as a contribution and
 * written back as "CONTRIBUTION".
 */
#include "features/savings/domain/mouvement_epargne.h"

#include "core/validation/champs_json.h"

SensEpargne sensEpargneDepuisJson(const QJsonValue& code)
{
    return code == QJsonValue(QStringLiteral("WITHDRAWAL")) ? SensEpargne::retrait : SensEpargne::cotisation;
}

QString codeDuSens(SensEpargne sens)
{
    return sens == SensEpargne::retrait ? QStringLiteral("WITHDRAWAL") : QStringLiteral("CONTRIBUTION");
}

MouvementEpargne MouvementEpargne::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = MouvementEpargne;
    // Built once, on the first call. Fields declared with `requis` make the reading throw when
    // absent; a missing fromTill reads as true, a missing currency as "XAF".
    static const QList<Champ<R>> champs { requis("id", &R::id), champ("clientEntryId", &R::clientEntryId),
        ou("fromTill", &R::fromTill, true), champ("openingBalance", &R::openingBalance),
        luPar("direction", &R::sens, [](const QJsonValue& v, const QString&) { return sensEpargneDepuisJson(v); }),
        champ("institution", &R::institution), requis("amount", &R::amount),
        ou("currency", &R::currency, QStringLiteral("XAF")),
        enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt), champ("note", &R::note),
        champ("recordedByLabel", &R::recordedByLabel), champ("cancelled", &R::cancelled) };
    return lire(json, champs);
}
