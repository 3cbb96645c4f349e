#pragma once

#include "features/sales/data/sales_repository.h"
#include "shared/widgets/bandeau_non_envoye.h"

#include <QString>
#include <QWidget>
#include <optional>

// Tells that sales recorded on this device have not reached the server yet: how many, for how much, and
// the server's reason when it refused one. Shows what it is given; reads nothing and offers no action.
class UnsentSalesBanner : public BandeauNonEnvoye
{
    Q_OBJECT
public:
    explicit UnsentSalesBanner(
        VentesNonEnvoyees summary, std::optional<QString> currency = std::nullopt, QWidget* parent = nullptr);

    static QString titre(const VentesNonEnvoyees& summary, const std::optional<QString>& currency);
    static QString detail(const VentesNonEnvoyees& summary);
};
