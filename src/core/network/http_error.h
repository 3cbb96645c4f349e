#pragma once

#include <QJsonValue>
#include <QString>
#include <exception>
#include <memory>

// A failed request of the API client: the server answered with a status outside 200..299 (status and
// decoded body), or it answered with a body the device refuses to take (too large, unreadable: any
// status, 2xx included, and a French reason), or it did not answer at all (time-out, network failure).
class HttpError : public std::exception
{
public:
    static HttpError answered(QString method, QString path, int status, QJsonValue body);
    static HttpError refusedAnswer(QString method, QString path, int status, QString reason);
    static HttpError noAnswer(
        QString method, QString path, QString reason, std::shared_ptr<const HttpError> cause = nullptr);

    bool hasResponse() const { return m_hasResponse; }
    // 0 when the server did not answer.
    int status() const { return m_status; }
    const QJsonValue& body() const { return m_body; }
    // The answer came but its body was refused; reason() says why, in French.
    bool answerRefused() const { return m_answerRefused; }
    // The server answered 2xx: it accepted the request, whatever became of its body.
    bool acceptedByServer() const { return m_hasResponse && m_status >= 200 && m_status <= 299; }
    const QString& reason() const { return m_reason; }
    const QString& method() const { return m_method; }
    const QString& path() const { return m_path; }
    // The error this one stands in for (the refused 401 behind a failed refresh).
    std::shared_ptr<const HttpError> cause() const { return m_cause; }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    HttpError() = default;
    void describe();

    bool m_hasResponse = false;
    bool m_answerRefused = false;
    int m_status = 0;
    QJsonValue m_body;
    QString m_reason;
    QString m_method;
    QString m_path;
    std::shared_ptr<const HttpError> m_cause;
    QByteArray m_what;
};
