#pragma once

#include "features/expense/domain/expense.h"

#include <QFrame>
#include <functional>

// The texts of one line of the money-out history, as its card shows them.
struct TextesDeSortie
{
    QString titre;
    QString details;
    QString montant; // "—" without an amount
    QStringList puces;
    bool barree = false;
};
TextesDeSortie textesDeSortie(const CombinedHistoryEntry& entry);

// One card of the money-out history ("sortie-" + id). The actions are offered only to an expense whose flags
// allow them; a tap opens the photo only for an expense that has one.
class CarteDeSortie : public QFrame
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> ouvrirPhoto;
        std::function<void()> modifier;
        std::function<void()> annuler;
    };
    CarteDeSortie(const CombinedHistoryEntry& entry, Actions actions, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tap;
};
