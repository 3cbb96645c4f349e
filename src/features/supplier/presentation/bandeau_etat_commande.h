#pragma once

#include "features/supplier/domain/supplier_order.h"

#include <QFrame>
#include <optional>

// The status of a purchase order in words, with the part of the goods already arrived.
class BandeauEtatCommande : public QFrame
{
    Q_OBJECT
public:
    explicit BandeauEtatCommande(const SupplierOrder& order, QWidget* parent = nullptr);

    // Received over ordered, each line capped at what it ordered; none when nothing was ordered.
    static std::optional<double> partRecue(const SupplierOrder& order);
};
