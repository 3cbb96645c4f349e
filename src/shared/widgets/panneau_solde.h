#pragma once

#include <QColor>
#include <QWidget>

class TexteAjuste;

// A balance: red on light red when money is still owed, else green on light green.
class PanneauSolde : public QWidget
{
    Q_OBJECT
public:
    PanneauSolde(
        const QString& label, const QString& amount, bool owing, const QString& note = {}, QWidget* parent = nullptr);

    TexteAjuste* amountText() const { return m_amount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    TexteAjuste* m_amount;
};
