#include "features/savings/domain/solde_institution.h"

#include "core/validation/record_fields.h"

#include <cmath>
#include <limits>

SoldeInstitution SoldeInstitution::fromJson(const QJsonObject& json)
{
    SoldeInstitution s;
    s.institution = champs::texte(json, QStringLiteral("institution"));
    s.contributed = champs::nombre(json, QStringLiteral("contributed"));
    s.withdrawn = champs::nombre(json, QStringLiteral("withdrawn"));
    s.currency = champs::texteOu(json, QStringLiteral("currency"), QStringLiteral("XAF"));
    s.lastAt = champs::instant(json, QStringLiteral("lastAt")).toLocalTime();
    // Any number, cut to a whole count.
    const double count = champs::nombreOu(json, QStringLiteral("count"), 0);
    s.count = std::isfinite(count) && std::abs(count) < std::numeric_limits<int>::max() ? int(std::trunc(count)) : 0;
    return s;
}
