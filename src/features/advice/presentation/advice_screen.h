#pragma once

#include "core/providers/provider_container.h"
#include "features/advice/domain/advice.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_invoice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QToolButton;
class QVBoxLayout;

// "Conseils": a shop's alerts, most urgent first, each opening the product, customer or supplier invoice it
// concerns. The device's copy shows at once, then the server's answer replaces it.
class AdviceScreen : public QWidget
{
    Q_OBJECT
public:
    AdviceScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> openProduct(QString productId);
    void openCustomer(const conseils::DebtReminder& debt);
    QCoro::Task<> openSupplierInvoice(conseils::OverdueSupplierInvoice invoice);

    bool isLoading() const { return m_loading; }
    const std::optional<conseils::Advice>& advice() const { return m_advice; }
    bool fromCache() const { return m_fromCache; }

    // "+12.3 %", or "Pas encore de comparaison possible".
    static QString texteDeVariation(const std::optional<double>& changePercent);
    // "échéance aujourd’hui" or "échéance dépassée le 03/03/2025".
    static QString libelleEcheance(const QDateTime& dueDate, const QDate& today);

signals:
    void chargementTermine();
    // A product, customer or invoice was opened, or its message shown.
    void ouvertureTerminee();

private:
    void render();
    QWidget* buildBody();
    QWidget* buildContent(const conseils::Advice& advice);
    void showSnack(const QString& text);
    // None when the screen was closed meanwhile.
    QCoro::Task<std::optional<Supplier>> fournisseurDeLaFacture(
        SupplierInvoice invoice, conseils::OverdueSupplierInvoice alert);

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<conseils::Advice> m_advice;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromCache = false;
    std::optional<QDateTime> m_syncedAt;

    QToolButton* m_refresh;
    QVBoxLayout* m_noticeLayout;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_notice = nullptr;
    QWidget* m_body = nullptr;
};

// Registers "Conseils" in the menu, the linked screen "conseils" and the warm-up of the advice.
void enregistrerEcransDeConseils(ProviderContainer& container);
