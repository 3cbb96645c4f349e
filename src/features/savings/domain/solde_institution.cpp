/*
 * Reads one institution's totals from JSON, leaving the balance itself to be computed from them.
 */
#include "features/savings/domain/solde_institution.h"

#include "core/validation/champs_json.h"

#include <cmath>
#include <limits>

SoldeInstitution SoldeInstitution::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SoldeInstitution;
    static const QList<Champ<R>> champs { requis("institution", &R::institution),
        requis("contributed", &R::contributed), requis("withdrawn", &R::withdrawn),
        ou("currency", &R::currency, QStringLiteral("XAF")), enHeureLocale(requis("lastAt", &R::lastAt), &R::lastAt),
        // Any number, cut to a whole count.
        luPar("count", &R::count, [](const QJsonValue& v, const QString& cle) {
            // 3.9 gives 3; a missing, infinite or too large count gives 0. The range is tested
            // before the cast because converting a double that does not fit an int is undefined
            // behaviour.
            const double count = absent(v) ? 0 : Codec<double>::lire(v, cle);
            return std::isfinite(count) && std::abs(count) < std::numeric_limits<int>::max() ? int(std::trunc(count))
                                                                                             : 0;
        }) };
    return lire(json, champs);
}
