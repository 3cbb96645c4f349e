#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/data/lecteur_des_epargnes.h"
#include "features/customer/domain/credit_records.h"
#include "features/customer/domain/customer.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// A customer's file: who the customer is, the credit balance and reliability, repayment of one sale or of
// the whole balance, reminders, purchases, layaways in progress, and deactivation or reactivation.
class CustomerDetailScreen : public QWidget
{
    Q_OBJECT
public:
    CustomerDetailScreen(ProviderContainer& container, Shop shop, Customer customer, QWidget* parent = nullptr);

    const Customer& customer() const { return m_customer; }
    const std::optional<CustomerDetail>& detail() const { return m_detail; }
    const std::optional<QString>& reminderNote() const { return m_reminderNote; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> load();
    // One credit sale: from its credit-history card (`amountDue` already net of what waits to be sent).
    QCoro::Task<> repay(QString currency, QString saleId, double amountDue);
    // One sale from the purchase history, as the server sent it: what is left is read again with every
    // repayment still waiting to be sent.
    QCoro::Task<> repayPurchase(QString currency, CreditSaleSummary sale);
    QCoro::Task<> repayGlobally(QString currency, double balance);
    QCoro::Task<> toggleActive();
    QCoro::Task<> openEdit();
    void onReminderRecorded(const QString& channel);

    static QString repaymentSummary(const GlobalRepaymentResult& result);
    static QString lastPurchaseLabel(int days);

signals:
    void chargementTermine();
    void actionTerminee();

private:
    // The method and the amount typed, once accepted; none (the action then ended) when cancelled, empty, not
    // above 0 or too large.
    QCoro::Task<std::optional<QPair<QString, double>>> demanderLeMontant(bool global, QString currency, double owed);
    // After a repayment was asked: the failure's message, or the file read again and `done` when not empty.
    QCoro::Task<> apresLeRemboursement(std::exception_ptr failure, QString done);
    // The file's layaways with their instalments still waiting to be sent.
    QCoro::Task<> chargerVersementsEnAttente(CustomerDetail detail);
    QCoro::Task<> openSaleDetail(QString saleId);
    QCoro::Task<> ouvrirEpargne(EpargneEnCours layaway);
    void showBeyondBalance(const QString& currency, double owed);
    void annoncer(const QString& text);
    void render();
    QWidget* buildDetail();
    QWidget* identityHeader();
    QWidget* mainCard();
    QWidget* purchaseSummaryCard(const PurchaseSummary& summary);
    QWidget* layawaysBlock();
    QWidget* creditHistoryBlock();
    QWidget* purchaseHistoryBlock();
    QWidget* blocDHistorique(
        const QString& name, const QString& title, const QString& empty, bool isEmpty, QVBoxLayout*& layout);
    QWidget* carteDeVente(
        const QString& prefix, const QString& saleId, const QString& title, const QStringList& parts, QWidget* end);
    QPushButton* boutonRembourser(const QString& name, std::function<void()> action);

    ProviderContainer& m_container;
    Shop m_shop;
    Customer m_customer;
    std::optional<CustomerDetail> m_detail;
    bool m_loading = true;
    std::optional<QString> m_message;
    bool m_fromCache = false;
    std::optional<QDateTime> m_dataDate;
    std::optional<QString> m_reminderNote;
    QList<EpargneEnCours> m_epargnes;
    QToolButton* m_refresh;
    QAction* m_toggle;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
