#include "core/network/http_error.h"

HttpError HttpError::answered(QString method, QString path, int status, QJsonValue body)
{
    HttpError error;
    error.m_hasResponse = true;
    error.m_status = status;
    error.m_body = std::move(body);
    error.m_method = std::move(method);
    error.m_path = std::move(path);
    // A 413 usually comes from a proxy, without words of its own: the user is told what it means.
    error.m_reason = status == 413 ? QStringLiteral("Envoi trop volumineux : le serveur a refusé de le recevoir.")
                                   : QStringLiteral("HTTP %1").arg(status);
    error.describe();
    return error;
}

HttpError HttpError::refusedAnswer(QString method, QString path, int status, QString reason)
{
    HttpError error;
    error.m_hasResponse = true;
    error.m_answerRefused = true;
    error.m_status = status;
    error.m_method = std::move(method);
    error.m_path = std::move(path);
    error.m_reason = std::move(reason);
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
