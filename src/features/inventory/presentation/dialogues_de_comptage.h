#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"

#include <QCoroTask>
#include <optional>

class QWidget;

// Asks how many units of one variant are really on the shelf (0 or more); none when cancelled.
class StockCorrectionDialog
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, ProductVariant variant);
};

// Asks how many units of one part are on the shelf (0 or more); none when cancelled.
class DialogueComptageMorceau
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, ProductPart part);
};

// The quick count of one product: "Quantité comptée", in retail units or whole packagings. Confirmed
// without typing it gives the stock on hand, whatever the mode shown; none when cancelled.
class DialogueDeComptageRapide
{
public:
    static QCoro::Task<std::optional<double>> show(QWidget* context, Product product);
};
