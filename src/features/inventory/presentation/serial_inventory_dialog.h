#pragma once

#include "features/catalog/domain/product.h"
#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class QLabel;
class QPushButton;
class SerialNumberCollector;

// The serial inventory of one product: the devices expected in the shop, the ones scanned, what is missing
// and what is not expected here. Gives the scanned serial numbers, or nothing when cancelled.
class SerialInventoryDialog : public AppDialog
{
    Q_OBJECT
public:
    SerialInventoryDialog(Product product, QStringList expected, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QStringList>> show(QWidget* context, Product product, QStringList expected);

    QStringList missing() const;
    QStringList unexpected() const;
    double stockFantome() const;
    SerialNumberCollector* collector() const { return m_collector; }
    QPushButton* validateButton() const { return m_valider; }

private:
    void setScanned(const QStringList& scanned);
    void refresh();
    QCoro::Task<> valider();

    Product m_product;
    QStringList m_expected;
    QStringList m_scanned;
    SerialNumberCollector* m_collector;
    QLabel* m_phantom;
    QLabel* m_unexpected;
    QLabel* m_missing;
    QPushButton* m_valider;
};
