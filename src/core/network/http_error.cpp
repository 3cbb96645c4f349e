#include "core/network/http_error.h"

HttpError HttpError::answered(QString method, QString path, int status, QJsonValue body)
{
    HttpError error;
    error.m_hasResponse = true;
    error.m_status = status;
    error.m_body = std::move(body);
    error.m_method = std::move(method);
    error.m_path = std::move(path);
    error.m_reason = QStringLiteral("HTTP %1").arg(status);
    error.describe();
    return error;
}

HttpError HttpError::noAnswer(QString method, QString path, QString reason, std::shared_ptr<const HttpError> cause)
{
    HttpError error;
    error.m_method = std::move(method);
    error.m_path = std::move(path);
    error.m_reason = std::move(reason);
    error.m_cause = std::move(cause);
    error.describe();
    return error;
}

void HttpError::describe()
{
    // Method, path and status only: never headers or bodies, which may hold tokens.
    m_what = (m_method + QLatin1Char(' ') + m_path + QStringLiteral(" : ") + m_reason).toUtf8();
}
