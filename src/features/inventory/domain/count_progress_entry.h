#pragma once

#include <QString>
#include <QVariantMap>

// The saved count of one product in one rayon of a guided inventory; lives only on this device.
struct CountProgressEntry
{
    QString productId;
    double systemQuantity = 0; // the stock on hand just before the count
    double countedQuantity = 0;

    bool hasDiscrepancy() const;
    static CountProgressEntry fromRow(const QVariantMap& row);
};
