#include "features/savings/domain/mouvement_epargne.h"

#include "core/validation/record_fields.h"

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
    MouvementEpargne m;
    m.id = champs::texte(json, QStringLiteral("id"));
    m.clientEntryId = champs::texteOptionnel(json, QStringLiteral("clientEntryId"));
    m.fromTill = champs::drapeau(json, QStringLiteral("fromTill"), true);
    m.openingBalance = champs::drapeau(json, QStringLiteral("openingBalance"), false);
    m.sens = sensEpargneDepuisJson(json.value(QStringLiteral("direction")));
    m.institution = champs::texteOu(json, QStringLiteral("institution"), QString());
    m.amount = champs::nombre(json, QStringLiteral("amount"));
    m.currency = champs::texteOu(json, QStringLiteral("currency"), QStringLiteral("XAF"));
    m.recordedAt = champs::instant(json, QStringLiteral("recordedAt")).toLocalTime();
    m.note = champs::texteOptionnel(json, QStringLiteral("note"));
    m.recordedByLabel = champs::texteOptionnel(json, QStringLiteral("recordedByLabel"));
    m.cancelled = champs::drapeau(json, QStringLiteral("cancelled"), false);
    return m;
}
