#pragma once

#include "features/sales/domain/cart_line.h"

#include <QWidget>
#include <functional>

class QPushButton;
class QToolButton;

// One line of the counter's cart: its name and total, the unit price × quantity with its marks, the
// quantity buttons and the bin, the serial numbers. Built once and given each new state of its line, so
// that a change of the cart redraws without building the list again. The actions receive the line's
// current position. Its texts are drawn by the line itself and only its buttons are widgets: a cart of 40 lines
// holds 40 of these, and a widget under the application's style sheet costs several kB of the style's own.
class CartLineTile : public QWidget
{
    Q_OBJECT
    // Read by name from outside the screen's code (the cold-start benchmark's probe in the running application).
    Q_PROPERTY(QString displayName READ displayName)
    // Every text the line draws, a line each, as a label would give its own.
    Q_PROPERTY(QString drawnText READ drawnText)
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
    QString displayName() const { return m_name; }
    QString drawnText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeButtons();
    int quantityWidth() const;
    QRect nameRow() const;
    QRect detailRow() const;

    Actions m_actions;
    int m_index = 0;
    bool m_freePrice = false;
    bool m_serial = false;
    QString m_name;
    QString m_total;
    QString m_detail;
    QString m_quantity;
    QString m_serials;
    QPushButton* m_amount = nullptr;
    QToolButton* m_minus;
    QToolButton* m_plus;
    QToolButton* m_bin;
};
