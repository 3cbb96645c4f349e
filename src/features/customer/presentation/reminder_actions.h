#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;

// Who is reminded, of what, and how the buttons look.
struct ReminderTarget
{
    QString shopId;
    QString customerId;
    QString customerName;
    QString phone;
    QString message; // buildReminderMessage
    std::optional<QString> saleId; // the credit sale concerned, none for the whole balance
    bool compact = true; // icon buttons, else labelled ones
};

// Call, SMS and WhatsApp buttons that remind a customer of a debt. A reminder is traced (and the screen
// told, with the channel code) only once the phone, SMS or WhatsApp application really opened.
class ReminderActions : public QWidget
{
    Q_OBJECT
public:
    ReminderActions(ProviderContainer& container, ReminderTarget target,
        std::function<void(const QString& channel)> onReminderRecorded = {}, QWidget* parent = nullptr);

    QAbstractButton* callButton() const { return m_call; }
    QAbstractButton* smsButton() const { return m_sms; }
    // Null when the phone has no WhatsApp chat.
    QAbstractButton* whatsAppButton() const { return m_whatsApp; }

    QCoro::Task<> appeler();
    QCoro::Task<> relancerParEcrit(QString channel);
    // The prepared message and the shop's mobile-money accounts kept on the device.
    QCoro::Task<QString> messageAvecOuPayer();

signals:
    // After each action, whatever its outcome.
    void actionTerminee();

private:
    QCoro::Task<> launchAndTrace(QUrl link, QString channel);
    QAbstractButton* bouton(int icon, const QString& label, const QString& tooltip, const QString& name);

    ProviderContainer& m_container;
    ReminderTarget m_target;
    std::function<void(const QString&)> m_onReminderRecorded;
    QAbstractButton* m_call = nullptr;
    QAbstractButton* m_sms = nullptr;
    QAbstractButton* m_whatsApp = nullptr;
};
