#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/credit_limit_check.h"
#include "features/sales/domain/payment_record.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/question_avant_de_quitter.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class VoiceAnnouncer;

// "Paiement": how the customer pays the cart's total, with one method or several side by side, the cash
// handed over and the change, and for a credit the customer and an optional due date. Records nothing:
// closes with a PaymentRecord when confirmed, with nothing otherwise (after asking, once something was entered).
class PaymentScreen : public QWidget, public QuestionAvantDeQuitter
{
    Q_OBJECT
public:
    using PendingCreditLookup = std::function<QCoro::Task<double>(QString customerId)>;

    PaymentScreen(ProviderContainer& container, Shop shop, double total, PendingCreditLookup pendingCredit,
        VoiceAnnouncer* announcer = nullptr, QWidget* parent = nullptr);
    ~PaymentScreen() override;

    bool isSplit() const { return m_split; }
    bool voiceOn() const { return m_voice; }
    // The voice preference has been read (or there is no announcer).
    bool voiceLoaded() const { return m_voiceLoaded; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    std::optional<CreditLimitCheck> creditWarning() const;
    bool canConfirm() const;
    const std::optional<Customer>& customer() const { return m_customer; }
    double pendingCredit() const { return m_pendingCredit; }

signals:
    // The voice preference was read when opening, or a toggle ended.
    void voiceReady();
    // The pending credit of a newly chosen customer is known.
    void customerReady();

private:
    struct Row;

    // A row's amount when it reads as a finite number of 0 or more; an empty or other text is none.
    static std::optional<double> validAmountOf(const Row& row);
    // Its valid amount, 0 otherwise.
    double amountOf(const Row& row) const;
    bool allAmountsValid() const;
    double entered() const;
    bool isFullyPaid() const;
    bool hasCredit() const;
    double creditAmount() const;
    double cashDue() const;
    std::optional<double> cashReceived() const;
    std::optional<double> changeToGive() const;
    bool isBalanceRow(int index) const;

    void toggleSplit(bool on);
    void recomputeBalanceRow();
    void addRow(const QString& method, const QString& amount);
    void removeRow(int index);
    void clearRows();
    void addQuickAmount(double amount);
    void showToCustomer(const Row& row);
    QCoro::Task<> pickCustomer();
    QCoro::Task<> refreshPendingCredit();
    QCoro::Task<> pickDueDate();
    QCoro::Task<> loadVoice();
    QCoro::Task<> toggleVoice();
    void confirm();
    // Something differs from how the screen opened.
    bool aDesModifications() const override;
    void refresh();

    QWidget* buildRow(Row& row);
    QWidget* buildCashSection();
    QWidget* buildCustomerSection();
    QWidget* buildBottom();

    ProviderContainer& m_container;
    Shop m_shop;
    double m_total;
    PendingCreditLookup m_pendingLookup;
    VoiceAnnouncer* m_announcer;

    QList<Row*> m_rows;
    bool m_split = false;
    std::optional<Customer> m_customer;
    std::optional<QDate> m_dueDate;
    double m_pendingCredit = 0;
    bool m_voice = false;
    bool m_voiceLoaded = false;

    QToolButton* m_voiceButton = nullptr;
    QCheckBox* m_splitSwitch;
    QVBoxLayout* m_rowsLayout;
    QPushButton* m_addRow;
    QWidget* m_cashSection;
    QLineEdit* m_cash;
    QToolButton* m_clearCash;
    QLabel* m_customerHeading;
    QLabel* m_customerName;
    QLabel* m_customerPhone;
    QPushButton* m_pickCustomer;
    QToolButton* m_removeCustomer;
    QWidget* m_dueLine;
    QLabel* m_dueText;
    QToolButton* m_clearDue;
    QLabel* m_remaining;
    QLabel* m_customerRequired;
    QWidget* m_warning;
    QLabel* m_warningText;
    QLabel* m_change;
    QPushButton* m_confirm;
};
