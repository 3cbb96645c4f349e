#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/sale.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class LoadingFilledButton;
class QVBoxLayout;

// One line of a sale that can still come back, with what already came back of it.
struct LigneRapportable
{
    int index = 0; // the line's place in the sale
    SaleLineItem item;
    double dejaRapporte = 0;
    double restant = 0;
};

// The lines of `sale` that can still come back. Earlier returns of an article are shared out over the
// sale's lines of that article in order, so the lines together never give back more than was sold.
QList<LigneRapportable> lignesRapportables(const Sale& sale);

// "Retour client": how much of each line comes back, what is damaged, and what happens to the money. Sent
// at once (no offline path), with one return identifier per opening reused by every retry. Closes with true.
class RecordReturnScreen : public QWidget
{
    Q_OBJECT
public:
    RecordReturnScreen(ProviderContainer& container, Shop shop, Sale sale, QWidget* parent = nullptr);

    const QString& returnId() const { return m_returnId; }
    double chosen(int saleLine) const { return m_quantities.value(saleLine); }
    double montant() const;
    QString errorText() const { return m_error.value_or(QString()); }

    void step(int saleLine, int direction);
    void setDamaged(int saleLine, bool damaged);
    void setOutcome(ReturnOutcome outcome);
    QCoro::Task<> enregistrer();

signals:
    void attemptFinished();

private:
    double prorata(double amount) const;
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    Sale m_sale;
    QList<LigneRapportable> m_lignes;
    QHash<int, double> m_quantities;
    QList<int> m_order; // lines in the order they were first changed
    QHash<int, bool> m_damaged;
    ReturnOutcome m_outcome = ReturnOutcome::refund;
    QString m_returnId;
    bool m_busy = false;
    std::optional<QString> m_error;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    LoadingFilledButton* m_button = nullptr;
};
