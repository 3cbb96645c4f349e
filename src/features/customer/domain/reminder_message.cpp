/*
 * Builds the French reminder text and the call, SMS and WhatsApp links for a customer's phone. The
 * links share one path: the number is reduced to digits, the text is percent-encoded, and the
 * assembled string is parsed as an already encoded URL. Only the WhatsApp link can be absent, when
 * the phone yields no international number.
 */
#include "features/customer/domain/reminder_message.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"

namespace {

// Every character but the unreserved ones is escaped, so that "&", "+" and line breaks arrive as typed.
QString composant(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl lien(const QString& text)
{
    // The string already holds its escapes, so fromEncoded keeps a %26 as it is, where a decoding
    // parse could alter it. StrictMode gives an invalid URL on malformed input.
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

} // namespace

QString buildReminderMessage(
    const QString& name, double amount, const QString& currency, const std::optional<QDate>& dueDate)
{
    const QString montant = formatMoneyForDocument(amount, currency);
    const QString fin = QStringLiteral(". Merci de nous contacter pour régulariser. Bonne journée.");
    if (!dueDate)
        return QStringLiteral("Bonjour ") + name + QStringLiteral(", un rappel amical : votre solde de ") + montant
            + QStringLiteral(" chez nous reste à régler") + fin;
    return QStringLiteral("Bonjour ") + name + QStringLiteral(", un rappel amical : votre échéance de ") + montant
        + QStringLiteral(" chez nous était prévue le ") + formatDate(*dueDate) + fin;
}

QUrl reminderCallUri(const QString& phone)
{
    return lien(QStringLiteral("tel:") + normalizePhoneDigits(phone));
}

QUrl reminderSmsUri(const QString& phone, const QString& text)
{
    return lien(QStringLiteral("sms:") + normalizePhoneDigits(phone) + QStringLiteral("?body=") + composant(text));
}

std::optional<QUrl> whatsAppUriPour(const QString& phone, const QString& text)
{
    const std::optional<QString> digits = internationalPhoneDigits(phone);
    if (!digits)
        return std::nullopt;
    return lien(QStringLiteral("https://wa.me/") + *digits + QStringLiteral("?text=") + composant(text));
}
