/*
 * Keeps the message both as QString and as UTF-8 bytes, because what() returns a bare pointer that
 * must stay valid as long as the exception does.
 */
#include "platform/errors/app_errors.h"

// m_utf8 is made from m_message, so m_message must stay declared first in the class.
AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}
