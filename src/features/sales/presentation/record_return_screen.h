#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/customer_return.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class LoadingFilledButton;
class QVBoxLayout;

// "Retour client": how much of each line comes back, what is damaged, and what happens to the money. Sent
// at once (no offline path), with one return identifier per opening reused by every retry. Closes with true.
class RecordReturnScreen : public QWidget
{
    Q_OBJECT
public:
    RecordReturnScreen(ProviderContainer& container, Shop shop, Sale sale, QWidget* parent = nullptr);

    const QString& returnId() const { return m_returnId; }
    double chosen(int saleLine) const { return m_return.chosen(saleLine); }
    double montant() const { return m_return.amount(); }
    QString errorText() const { return m_error.value_or(QString()); }

    void step(int saleLine, int direction);
    void setDamaged(int saleLine, bool damaged);
    void setOutcome(ReturnOutcome outcome);
    QCoro::Task<> enregistrer();

signals:
    void attemptFinished();

private:
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    CustomerReturn m_return;
    QString m_returnId;
    bool m_busy = false;
    std::optional<QString> m_error;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    LoadingFilledButton* m_button = nullptr;
};
