#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <optional>

// The ready French text of a reminder for what `name` owes: the balance, or one instalment due on `dueDate`.
QString buildReminderMessage(
    const QString& name, double amount, const QString& currency, const std::optional<QDate>& dueDate = std::nullopt);

// "tel:" and the national digits.
QUrl reminderCallUri(const QString& phone);
// "sms:", the national digits and `text` as the "body" parameter.
QUrl reminderSmsUri(const QString& phone, const QString& text);
// The WhatsApp chat with "237" and the nine national digits, `text` prefilled; none without such a number.
std::optional<QUrl> whatsAppUriPour(const QString& phone, const QString& text);
