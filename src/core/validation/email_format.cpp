/*
 * Matches the trimmed address against one shared pattern, so pasted outer spaces pass while "a@b",
 * without a dot, fails.
 */
#include "core/validation/email_format.h"

const QRegularExpression& emailFormat()
{
    static const QRegularExpression format(
        QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"), QRegularExpression::UseUnicodePropertiesOption);
    return format;
}

bool isValidEmail(const QString& email)
{
    return emailFormat().match(email.trimmed()).hasMatch();
}
