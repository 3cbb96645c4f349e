#pragma once

#include "features/catalog/domain/product.h"

#include <QCoroTask>
#include <QVariantMap>
#include <optional>

class QWidget;

// Declares a product's characteristics and its first variant: {"axis1Label", "axis2Label" (when not empty),
// "variants": [{"axis1Value", "axis2Value" (when not empty), "initialStock"}]}; none when cancelled.
class DeclareVariantsDialog
{
public:
    static QCoro::Task<std::optional<QVariantMap>> show(QWidget* context, Product product);
};
