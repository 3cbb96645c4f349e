#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/receipt_data.h"
#include "features/sales/domain/sale.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// The receipt of a past sale, as its documents print it again.
ReceiptData recuDUneVente(const Shop& shop, const Sale& sale, const QHash<QString, QString>& catalogueNames);

// "Détail de la vente": one recorded sale as the server returned it, and its documents made again: the
// receipt printed, shared as text or as "ticket-{n}.pdf"; for owners and managers the invoice, printed
// through the print dialog or saved as "facture-{n}.pdf". It only reads and never reloads the sale.
class SaleDetailScreen : public QWidget
{
    Q_OBJECT
public:
    SaleDetailScreen(ProviderContainer& container, Shop shop, Sale sale, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool peutFacturer() const;
    bool invoiceBusy() const { return m_invoiceBusy; }

    QCoro::Task<> printReceipt();
    QCoro::Task<> shareReceipt();
    QCoro::Task<> sharePdfTicket();
    // Print mode goes through the print dialog; share mode saves "facture-{n}.pdf".
    QCoro::Task<> produireFacture(bool impression);

signals:
    void loaded();
    void documentFinished();

private:
    QCoro::Task<> loadProductNames();
    QCoro::Task<> loadShopLogo();
    QCoro::Task<> loadRole();
    QCoro::Task<> choisirFormeDePartage();
    QCoro::Task<QHash<QString, QString>> referencesDesLignes();
    void showSnack(const QString& text);
    void render();
    QWidget* buildBody();
    QWidget* buildActions();

    ProviderContainer& m_container;
    Shop m_shop;
    Sale m_sale;
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_barcodes;
    bool m_loading = true;
    std::optional<QByteArray> m_logo;
    bool m_loadingLogo = false;
    std::optional<QString> m_role;
    bool m_invoiceBusy = false;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_actions = nullptr;
};
