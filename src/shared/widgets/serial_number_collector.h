#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// Serial numbers (or IMEI) scanned or typed one after the other, shown as removable chips. It never
// changes its list itself: each change goes to the callback as a new list, and the owner sets it back.
class SerialNumberCollector : public QWidget
{
    Q_OBJECT
public:
    using Changement = std::function<void(const QStringList&)>;

    SerialNumberCollector(
        QStringList serialNumbers, Changement onChanged, QSet<QString> refused = {}, QWidget* parent = nullptr);

    void setSerialNumbers(const QStringList& serialNumbers);
    const QStringList& serialNumbers() const { return m_serialNumbers; }
    QLineEdit* field() const { return m_field; }
    // Adds a raw text as submitting the field does.
    void add(const QString& raw);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void remove(const QString& serialNumber);
    void pretPourLaSuivante();
    void signaler(const QString& message);
    void rebuild();

    QStringList m_serialNumbers;
    Changement m_onChanged;
    QSet<QString> m_refused;
    QLabel* m_heading;
    QLineEdit* m_field;
    QWidget* m_chips;
    QVBoxLayout* m_chipsLayout;
};

// A count of devices: whole numbers without decimals, others in plain decimal form with a point.
QString formatNombreDAppareils(double count);
