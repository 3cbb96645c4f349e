#pragma once

#include "core/network/http_error.h"
#include "core/session/session_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Form data of an upload. Kept as plain values so that a request can be sent a second time.
struct MultipartForm
{
    struct Field
    {
        QString name;
        QString value;
    };
    struct File
    {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray data;
    };
    QList<Field> fields;
    QList<File> files;
};

// What an answer is expected to hold, which bounds how much of it the device takes: a larger answer is
// refused with a French reason and replaces nothing.
enum class AnswerKind {
    Json, // an ordinary JSON answer
    Catalogue, // a whole shop's catalogue list: products, variants, batches, serial numbers
    Picture, // the bytes of a picture
};

struct ApiRequest
{
    QString method = QStringLiteral("GET");
    QString path; // relative to the base address, beginning "/api/"
    QUrlQuery query;
    std::optional<QJsonValue> json;
    std::optional<MultipartForm> multipart;
    bool wantBytes = false;
    AnswerKind answerKind = AnswerKind::Json;
    std::optional<int> sendTimeoutMs;
    // Set once the request has been re-sent after a token refresh; never sent to the server.
    bool quarnetRetried = false;

    bool hasBody() const { return json.has_value() || multipart.has_value(); }
};

struct ApiResponse
{
    int status = 0;
    QJsonValue data; // the decoded JSON body (null when empty)
    QByteArray bytes; // the raw body
};

// A media type as "type/subtype" with optional parameters, trimmed; anything else would corrupt a form's
// headers and throws an ArgumentError.
QString checkedMediaType(const QString& contentType);

// The single client of the API server: identification headers, bearer token, time-outs,
// and one shared token refresh with one re-send when an answer is 401.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    struct Timeouts
    {
        int connectMs = 10'000;
        int receiveMs = 30'000;
        int sendMs = 30'000;
        int multipartSendMs = 180'000;
    };

    // How much of an answer is taken, in bytes once decompressed, and the longest text it may hold.
    struct AnswerBounds
    {
        // A 100,000-product catalogue at about a kilobyte a product, with room to spare.
        qint64 catalogueBytes = 256LL * 1024 * 1024;
        qint64 jsonBytes = 32LL * 1024 * 1024;
        qint64 pictureBytes = 16LL * 1024 * 1024;
        // No name, note or description of the API comes near it; a picture never travels as JSON text.
        qsizetype textBytes = 64 * 1024;

        qint64 bytesFor(AnswerKind kind) const;
    };

    ApiClient(QUrl baseUrl, SessionStore& session, std::function<void()> onSessionExpired, QObject* parent = nullptr);
    ~ApiClient() override;

    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    void setAnswerBounds(AnswerBounds bounds) { m_bounds = bounds; }
    const QUrl& baseUrl() const { return m_baseUrl; }

    QCoro::Task<ApiResponse> get(QString path, QUrlQuery query = {}, AnswerKind answerKind = AnswerKind::Json);
    QCoro::Task<ApiResponse> post(QString path, std::optional<QJsonValue> body = std::nullopt, QUrlQuery query = {});
    QCoro::Task<ApiResponse> put(QString path, std::optional<QJsonValue> body = std::nullopt, QUrlQuery query = {});
    QCoro::Task<ApiResponse> patch(QString path, std::optional<QJsonValue> body = std::nullopt, QUrlQuery query = {});
    QCoro::Task<ApiResponse> del(QString path, std::optional<QJsonValue> body = std::nullopt, QUrlQuery query = {});
    QCoro::Task<ApiResponse> upload(QString method, QString path, MultipartForm form);
    QCoro::Task<QByteArray> getBytes(QString path, QUrlQuery query = {});

    // Every call above ends here: interceptors, then the request.
    QCoro::Task<ApiResponse> send(ApiRequest request);

    // The send time-out a request gets: its own, else 180 s for form data, 30 s for any other body, none without.
    static std::optional<int> sendTimeoutFor(const ApiRequest& request, const Timeouts& timeouts);

private:
    struct Renouvellement
    {
        bool unreachable = false;
        std::optional<QString> accessToken;
    };

    // The session a request went with: its access token (none without a session) and its sign-in.
    struct SentWith
    {
        std::optional<QString> token;
        quint64 signIn = 0;
    };
    // `sentWith`, when given, receives the session the request went with.
    QCoro::Task<ApiResponse> perform(
        QNetworkAccessManager* client, ApiRequest request, bool intercepted, SentWith* sentWith = nullptr);
    // One refresh at a time; the requests refused meanwhile wait for it and share its outcome. Joined by hand
    // rather than through PasseUnique: a PasseUnique pass runs inside the coroutine of the call that started it,
    // and the refresh must run on by itself (`doRefresh`) and wake every waiter whatever becomes of that first
    // request. Run through PasseUnique, a test's teardown under load crashed resuming a request after the refresh.
    QCoro::Task<Renouvellement> refreshAccessToken();
    QCoro::Task<> doRefresh(std::shared_ptr<QPromise<Renouvellement>> outcome);
    QCoro::Task<Renouvellement> tryRefresh();

    QUrl m_baseUrl;
    SessionStore& m_session;
    std::function<void()> m_onSessionExpired;
    QNetworkAccessManager* m_main;
    QNetworkAccessManager* m_refreshClient;
    Timeouts m_timeouts;
    AnswerBounds m_bounds;
    std::optional<QFuture<Renouvellement>> m_refreshInProgress;
};
