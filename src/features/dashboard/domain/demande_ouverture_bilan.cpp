/*
 * Turns the data of a push message into a request to open an evening summary, and defines two
 * providers, both starting at none, for such a request and for a received summary.
 */
#include "features/dashboard/domain/demande_ouverture_bilan.h"

#include <QRegularExpression>

std::optional<DemandeOuvertureBilan> DemandeOuvertureBilan::depuisDonnees(const QVariantMap& data)
{
    const QVariant type = data.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString || type.toString() != QLatin1String("EVENING_SUMMARY"))
        return std::nullopt;
    static const QRegularExpression dayPattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QVariant date = data.value(QStringLiteral("date"));
    // The shape is what is tested: 2024-2-3 is turned down, and so is a date that is not text.
    if (date.typeId() != QMetaType::QString || !dayPattern.match(date.toString()).hasMatch())
        return std::nullopt;
    DemandeOuvertureBilan request;
    request.date = date.toString();
    const QVariant shop = data.value(QStringLiteral("shopId"));
    // A missing, empty or non-text shop id does not refuse the request; shopId then stays none.
    if (shop.typeId() == QMetaType::QString && !shop.toString().isEmpty())
        request.shopId = shop.toString();
    return request;
}

const StateProvider<std::optional<DemandeOuvertureBilan>> ouvertureBilanProvider(
    "ouvertureBilanProvider", std::nullopt);
const StateProvider<std::optional<BilanRecu>> bilanRecuAuPremierPlanProvider(
    "bilanRecuAuPremierPlanProvider", std::nullopt);
