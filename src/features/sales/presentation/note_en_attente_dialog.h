#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/held_cart.h"
#include "features/sales/domain/receipt_data.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>

// The unpaid note of a held cart: what the receipt writers print, without payments.
ReceiptData noteDuPanier(const Shop& shop, const HeldCart& cart, const QDateTime& now);

// "Note à payer": the held cart's unpaid note, shared as a message or printed on the receipt printer.
// Nothing is recorded and the cash drawer never opens. Stays open after sharing or printing.
class NoteEnAttenteDialog : public QWidget
{
    Q_OBJECT
public:
    NoteEnAttenteDialog(ProviderContainer& container, Shop shop, HeldCart cart, QWidget* parent = nullptr);

    const QString& texte() const { return m_texte; }
    QCoro::Task<> partager();
    QCoro::Task<> imprimer();

    // Shows the note over `context` and waits until it is closed.
    static QCoro::Task<> ouvrir(QWidget* context, ProviderContainer& container, Shop shop, HeldCart cart);

signals:
    void printFinished();
    void shareFinished();

private:
    void showMessage(const QString& text);

    ProviderContainer& m_container;
    Shop m_shop;
    ReceiptData m_note;
    QString m_texte;
};
