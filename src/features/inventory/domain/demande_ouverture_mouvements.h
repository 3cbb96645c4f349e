#pragma once

#include "core/providers/provider_container.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// A request to open a shop's stock movements, from a push message of type "STOCK_SHORTFALL".
struct DemandeOuvertureMouvements
{
    QString shopId; // never empty
    std::optional<QString> productId;

    static std::optional<DemandeOuvertureMouvements> depuisDonnees(const QVariantMap& data);
    bool operator==(const DemandeOuvertureMouvements&) const = default;
};

// A stock alert received while the application is in the foreground.
struct AlerteStockRecue
{
    QString texte; // never empty
    DemandeOuvertureMouvements demande;
    bool operator==(const AlerteStockRecue&) const = default;
};

Q_DECLARE_METATYPE(DemandeOuvertureMouvements)
Q_DECLARE_METATYPE(AlerteStockRecue)

extern const StateProvider<std::optional<DemandeOuvertureMouvements>> ouvertureMouvementsProvider;
extern const StateProvider<std::optional<AlerteStockRecue>> alerteStockRecueProvider;
