#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <variant>

class QComboBox;
class QLineEdit;
class AppErrorText;

struct VersementSaisi
{
    double amount = 0;
    QString method;
};

// "Encaisser un versement": closes its dialog entry with a VersementSaisi in a QVariant, or nothing.
class LayawayPaymentDialog : public QWidget
{
    Q_OBJECT
public:
    LayawayPaymentDialog(double remaining, QString currency, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QComboBox* methodField() const { return m_method; }
    QString errorText() const;
    void valider();

private:
    double m_remaining;
    QString m_currency;
    QLineEdit* m_amount;
    QComboBox* m_method;
    AppErrorText* m_error;
};

Q_DECLARE_METATYPE(VersementSaisi)
