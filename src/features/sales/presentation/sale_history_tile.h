#pragma once

#include "features/sales/domain/sale.h"

#include <QFrame>
#include <functional>
#include <optional>

class QPushButton;

// One recorded sale as a card of a list: amount, payment methods, number, customer, lines, credit and
// cancellation state, author, and the buttons of the actions its list gives. It only shows and forwards.
class SaleHistoryTile : public QFrame
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> tap;
        std::function<void()> repay; // none: "Rembourser" shows disabled
        std::function<void()> cancel; // none: no "Annuler"
        std::function<void()> returnItems; // none: no "Retour"
    };

    SaleHistoryTile(const Sale& sale, const QString& when, Actions actions, bool showAuthor = true,
        bool showCustomer = true, QWidget* parent = nullptr);

    // The parts the card is made of, for the lists and their tests.
    static QString methodsText(const Sale& sale);
    static QString detailText(const Sale& sale, bool showCustomer);
    static QString authorText(const Sale& sale);
    static bool inDebt(const Sale& sale);
    // What the sale brought in once returns took something off it; none when nothing was returned.
    static std::optional<double> netApresRetours(const Sale& sale);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tap;
    QWidget* m_upper = nullptr;
};
