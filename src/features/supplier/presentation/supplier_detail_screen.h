#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/modification_non_transmise.h"
#include "features/supplier/domain/supplier_detail.h"
#include "shared/widgets/position_de_defilement.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class SupplierRepository;
class AppBar;
class QToolButton;
class QVBoxLayout;

// A supplier's file: what the shop owes, its orders with what each status allows, its invoices and their
// payments, and the changes the server has not recorded yet.
class SupplierDetailScreen : public QWidget
{
    Q_OBJECT
public:
    SupplierDetailScreen(ProviderContainer& container, Shop shop, Supplier supplier, QWidget* parent = nullptr);

    const std::optional<SupplierDetail>& detail() const { return m_detail; }
    const Supplier& supplier() const { return m_supplier; }

    static QString statusLabel(const QString& status);
    static QColor statusColor(const QString& status);
    static QString messageDeModification(const ModificationNonTransmise& change, bool facture = false);

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> load(bool silencieux = false);
    QCoro::Task<> sendOrder(SupplierOrder order);
    QCoro::Task<> cancelOrder(SupplierOrder order);
    QCoro::Task<> closeOrder(SupplierOrder order);
    QCoro::Task<> openReception(SupplierOrder order);
    // Sends again the change of the order or invoice `reference`, marked as being sent in `enCours` meanwhile.
    QCoro::Task<> reprendreEnvoi(std::optional<QString>* enCours, QString reference,
        std::function<QCoro::Task<QStringList>(SupplierRepository&)> depassees,
        std::function<QCoro::Task<>(SupplierRepository&)> envoi);
    QCoro::Task<> recordPayment(SupplierInvoice invoice);
    QCoro::Task<> toggleActive();
    QCoro::Task<> openEdit();
    // Pushes `screen`; reloads when it closes.
    QCoro::Task<> ouvrirPuisRecharger(QWidget* screen);
    // Awaits `change`, then reads the supplier again; a failure is said with `fallback` when it has no message.
    QCoro::Task<> changerPuisRecharger(QCoro::Task<> change, QString fallback);

    void render();
    QWidget* buildDetail();
    QWidget* buildOrderTile(const SupplierOrder& order);
    QWidget* buildInvoiceTile(const SupplierInvoice& invoice);
    QWidget* blocDeModification(
        const ModificationNonTransmise& change, bool facture, bool enCours, std::function<void()> retry);

    ProviderContainer& m_container;
    Shop m_shop;
    Supplier m_supplier;
    std::optional<SupplierDetail> m_detail;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromCache = false;
    QDateTime m_dataDate;
    QHash<QString, ModificationNonTransmise> m_orderChanges;
    QHash<QString, ModificationNonTransmise> m_invoiceChanges;
    std::optional<QString> m_orderResending;
    std::optional<QString> m_invoiceResending;

    AppBar* m_bar;
    QToolButton* m_refresh;
    QToolButton* m_menu;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PositionDeDefilement m_position;
};
