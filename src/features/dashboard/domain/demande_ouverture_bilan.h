#pragma once

#include "core/providers/provider_container.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// A request to open the evening summary of a day, from a push message of type "EVENING_SUMMARY".
struct DemandeOuvertureBilan
{
    QString date; // "yyyy-MM-dd"
    std::optional<QString> shopId;

    static std::optional<DemandeOuvertureBilan> depuisDonnees(const QVariantMap& data);
    bool operator==(const DemandeOuvertureBilan&) const = default;
};

// An evening-summary message received while the application is in the foreground.
struct BilanRecu
{
    QString titre;
    DemandeOuvertureBilan demande;
    bool operator==(const BilanRecu&) const = default;
};

Q_DECLARE_METATYPE(DemandeOuvertureBilan)
Q_DECLARE_METATYPE(BilanRecu)

extern const StateProvider<std::optional<DemandeOuvertureBilan>> ouvertureBilanProvider;
extern const StateProvider<std::optional<BilanRecu>> bilanRecuAuPremierPlanProvider;
