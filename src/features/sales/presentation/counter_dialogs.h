#pragma once

#include "features/catalog/domain/product.h"
#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// A dialog of the counter that asks one number: its field, a line under it, the error of the last try and
// the check that decides it. Closes with the number (what `accepted` makes of the typed one).
class CounterNumberDialog : public AppDialog
{
    Q_OBJECT
public:
    // The error text of a typed text, empty when it is valid.
    using Check = std::function<QString(const QString&)>;

    CounterNumberDialog(const QString& title, const QString& label, const QString& initial, const QString& help,
        const QString& actionLabel, Check check, QWidget* parent = nullptr);

    // Shows the dialog over `context`: the number confirmed, or nothing when it is dismissed.
    static QCoro::Task<std::optional<double>> ask(QWidget* context, CounterNumberDialog* dialog);

protected:
    void setHelp(const QString& help);
    QLineEdit* field() const { return m_field; }
    virtual double accepted(double typed) const { return typed; }

private:
    void submit();

    Check m_check;
    QLineEdit* m_field;
    QLabel* m_help;
    QLabel* m_error;
};

// A code read that several products carry: the cashier picks one; closes with the position of the choice.
class SharedCodeDialog : public AppDialog
{
    Q_OBJECT
public:
    SharedCodeDialog(const QString& code, const QStringList& choices, QWidget* parent = nullptr);
};

// The amount of a free-price line: "Montant convenu avec le client.", a number above 0.
class ForfaitPromptDialog : public CounterNumberDialog
{
    Q_OBJECT
public:
    ForfaitPromptDialog(
        const QString& name, const QString& currency, double initialAmount, const QString& actionLabel = {});
};

// The quantity a long press adds, in retail units: typed at retail, or in whole packagings when the
// product's unit offers the choice ("Vendre en").
class QuantityPromptDialog : public CounterNumberDialog
{
    Q_OBJECT
public:
    QuantityPromptDialog(const Product& product, std::optional<double> maxQuantity, QWidget* parent = nullptr);

    QString mode() const { return m_mode; }
    bool allowsDecimal() const;

    // Whether a unit with that packaging size can be sold by the whole packaging as well as at retail.
    static bool offersPackagingChoice(std::optional<double> packagingSize, const QString& unit);
    // The number in retail units: times the packaging size in "PACKAGE" mode when the choice applies.
    static double resolveRetailQuantity(
        const QString& mode, std::optional<double> packagingSize, const QString& unit, double number);
    // The message a typed quantity gets, none when it is valid.
    static std::optional<QString> validateRetailQuantity(const QString& mode, std::optional<double> packagingSize,
        const QString& text, const QString& unit, bool allowZero = false,
        std::optional<double> maxQuantity = std::nullopt);

protected:
    double accepted(double typed) const override;

private:
    void setMode(const QString& mode);

    Product m_product;
    QString m_mode = QStringLiteral("RETAIL");
    QComboBox* m_modes = nullptr;
};
