#pragma once

#include "features/sales/domain/cart_line.h"

#include <QFrame>
#include <QLabel>
#include <functional>

class QPushButton;
class QToolButton;

// One line of text cut with an ellipsis at the width it is given; the whole text in its tooltip.
class CounterElidedLabel : public QLabel
{
    Q_OBJECT
    // Read by name from outside the screen's code (the cold-start benchmark's probe in the running application).
    Q_PROPERTY(QString fullText READ fullText)
public:
    explicit CounterElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
};

// One line of the counter's cart: its name and total, the unit price × quantity with its marks, the
// quantity buttons and the bin, the serial numbers. Built once and given each new state of its line, so
// that a change of the cart redraws without building the list again. The actions receive the line's
// current position.
class CartLineTile : public QFrame
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(int)> onAddOne;
        std::function<void(int)> onRemoveOne;
        std::function<void(int)> onRemoveLine;
        // Offered for a free-price line only.
        std::function<void(int)> onEditAmount;
    };

    explicit CartLineTile(Actions actions, QWidget* parent = nullptr);

    void setLine(const CartLine& line, int index);
    int index() const { return m_index; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Actions m_actions;
    int m_index = 0;
    bool m_freePrice = false;
    QFrame* m_divider;
    CounterElidedLabel* m_name;
    QLabel* m_total;
    QPushButton* m_amount;
    CounterElidedLabel* m_detail;
    QToolButton* m_minus;
    QLabel* m_quantity;
    QToolButton* m_plus;
    QToolButton* m_bin;
    QLabel* m_serials;
};
