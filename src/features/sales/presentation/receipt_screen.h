#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/payment_record.h"
#include "features/sales/domain/receipt_data.h"
#include "features/sales/domain/recu_de_la_vente.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// "Ticket": the receipt of the sale just recorded, built from the local cart. Kicks the cash drawer once
// when cash was paid and the printer setting asks; prints, shares as text or saves a PDF ticket only when
// asked. "Terminer" closes it.
class ReceiptScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int receiptWidth = 420;

    ReceiptScreen(ProviderContainer& container, Shop shop, ReceiptData receipt, QWidget* parent = nullptr);

    const ReceiptData& receipt() const { return m_receipt; }
    bool hasLogo() const { return m_logo.has_value(); }
    int sideMargin() const;
    // The drawer check that runs on opening has ended.
    bool drawerCheckDone() const { return m_drawerCheckDone; }

    QCoro::Task<> printReceipt();
    QCoro::Task<> shareReceipt();
    QCoro::Task<> sharePdfTicket();

signals:
    void drawerChecked();
    void logoLoaded();
    void printFinished();
    void shareFinished();
    void pdfFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> loadShopLogo();
    QCoro::Task<> ouvrirTiroirSiEspeces();
    void showMessage(const QString& text);
    QWidget* buildHeader();
    QWidget* buildReceipt();

    ProviderContainer& m_container;
    Shop m_shop;
    ReceiptData m_receipt;
    std::optional<QByteArray> m_logo;
    bool m_loadingLogo = false;
    bool m_drawerCheckDone = false;
    QToolButton* m_backButton = nullptr;
    QLabel* m_logoLabel = nullptr;
    QWidget* m_receiptBox = nullptr;
};
