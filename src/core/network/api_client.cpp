#include "core/network/api_client.h"

#include "core/sync/travail_en_cours.h"

#include "app_config.h"
#include "core/network/answer_body.h"
#include "core/network/ecriture_serveur.h"
#include "core/network/one_shot_body.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString kRetriedReason = QStringLiteral("Session à renouveler, serveur injoignable");
const QString kSessionChangedReason = QStringLiteral("Session changée pendant l'envoi");

// Aborts a reply that exceeds one of the client's own time-outs: connecting, sending the body,
// or waiting between two pieces of the answer. A request waiting for a free connection (QtNetwork opens
// at most six per server) is not connecting yet: the connect time-out starts when its socket does.
// Also aborts an answer that outgrows its bound, as soon as it is announced or received.
class ReplyWatch : public QObject
{
public:
    ReplyWatch(QNetworkReply* reply, const ApiClient::Timeouts& timeouts, std::optional<int> sendTimeoutMs,
        qint64 maxBytes, bool emptyBody)
        : QObject(reply), m_reply(reply), m_timeouts(timeouts), m_sendTimeoutMs(sendTimeoutMs), m_maxBytes(maxBytes)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::expire);
        // For a request with an empty body, QtNetwork tells nothing between the start of its connection (or
        // of its wait for one) and the answer: one window covers connecting and waiting for the answer,
        // unless the end of a TLS handshake marks the connection done.
        const bool secure = reply->url().scheme() == QLatin1String("https");
        const int unobservedMs = m_timeouts.connectMs + m_timeouts.receiveMs;
        if (emptyBody)
            arm(Phase::Unobserved, unobservedMs);
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, emptyBody, secure, unobservedMs] {
            if (emptyBody && !secure && m_phase == Phase::Unobserved)
                arm(Phase::Unobserved, unobservedMs);
            else if (m_phase == Phase::Waiting || m_phase == Phase::Connecting || m_phase == Phase::Unobserved)
                arm(Phase::Connecting, m_timeouts.connectMs);
        });
        connect(reply, &QNetworkReply::encrypted, this, [this, emptyBody] {
            if (emptyBody && m_phase == Phase::Connecting)
                startReceiving();
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0 && (m_phase == Phase::Waiting || m_phase == Phase::Connecting))
                startSending();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_reply->setReadBufferSize(kPieceBytes);
            startReceiving();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            m_reply->setReadBufferSize(kPieceBytes);
            bool announced = false;
            const qint64 length = m_reply->rawHeader("Content-Length").toLongLong(&announced);
            if (announced && length > m_maxBytes)
                refuseTooLarge();
            else
                startReceiving();
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received > m_maxBytes)
                refuseTooLarge();
            else
                startReceiving();
        });
        // QtNetwork stops reading from the server while this much waits to be taken: each piece taken is then
        // a short copy, however large the answer. Its network thread hears of the bound only once the request
        // is under way: it is told again when the request is sent and when the answer begins.
        reply->setReadBufferSize(kPieceBytes);
        connect(reply, &QNetworkReply::readyRead, this, [this] { takeWhatArrived(); });
        connect(reply, &QNetworkReply::finished, this, [this] { m_timer.stop(); });
    }

    const QString& expiredReason() const { return m_reason; }
    // The answer outgrew its bound: the rest was not read.
    bool tooLarge() const { return m_tooLarge; }
    // Once the answer is complete: whether a piece of it is still to be taken, the next one taken now.
    bool takeAPiece()
    {
        takeWhatArrived();
        return !m_tooLarge && m_reply->isOpen() && m_reply->bytesAvailable() > 0;
    }
    // The body as it came, in the pieces it was taken in.
    QByteArrayList takeBody() { return std::exchange(m_pieces, {}); }

private:
    enum class Phase { Waiting, Connecting, Sending, Unobserved, Receiving };
    static constexpr qint64 kPieceBytes = 256 * 1024;

    void arm(Phase phase, int ms)
    {
        m_phase = phase;
        if (ms > 0)
            m_timer.start(ms);
        else
            m_timer.stop();
    }
    void startSending()
    {
        if (m_sendTimeoutMs)
            arm(Phase::Sending, *m_sendTimeoutMs);
        else
            arm(Phase::Sending, 0);
    }
    // Also re-armed on every piece of the answer: the receive time-out is an idle time-out.
    void startReceiving() { arm(Phase::Receiving, m_timeouts.receiveMs); }
    void refuseTooLarge()
    {
        if (m_tooLarge)
            return;
        m_tooLarge = true;
        m_timer.stop();
        // Queued: QtNetwork is still handling the announcement or the piece that revealed the size.
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
    // The answer is taken as it arrives, a bounded piece at a time, the interface turning between two: a
    // catalogue of megabytes copied out at once would hold it.
    void takeWhatArrived()
    {
        if (m_tooLarge || !m_reply->isOpen())
            return;
        QByteArray piece = m_reply->read(std::min(m_reply->bytesAvailable(), kPieceBytes));
        if (!piece.isEmpty())
            m_pieces.append(std::move(piece));
        if (m_reply->bytesAvailable() > 0 && !m_takeQueued) {
            m_takeQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_takeQueued = false;
                    takeWhatArrived();
                },
                Qt::QueuedConnection);
        }
    }
    void expire()
    {
        switch (m_phase) {
        case Phase::Waiting:
        case Phase::Connecting:
            m_reason = QStringLiteral("Délai de connexion dépassé");
            break;
        case Phase::Sending:
            m_reason = QStringLiteral("Délai d'envoi dépassé");
            break;
        case Phase::Unobserved:
        case Phase::Receiving:
            m_reason = QStringLiteral("Délai de réception dépassé");
            break;
        }
        m_reply->abort();
    }

    QNetworkReply* m_reply;
    ApiClient::Timeouts m_timeouts;
    std::optional<int> m_sendTimeoutMs;
    qint64 m_maxBytes;
    bool m_tooLarge = false;
    QTimer m_timer;
    Phase m_phase = Phase::Waiting;
    QString m_reason;
    QByteArrayList m_pieces;
    bool m_takeQueued = false;
};

// A failure of the connection itself, as opposed to the error QtNetwork derives from an HTTP status.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError
        && (error < QNetworkReply::ContentAccessDenied || error == QNetworkReply::ContentReSendError
            || error == QNetworkReply::ProtocolFailure);
}

const QString kAnswerCut = QStringLiteral("Connexion interrompue pendant la réponse du serveur");
const QString kAnswerTooLarge
    = QStringLiteral("Réponse du serveur trop volumineuse pour ce téléphone : elle n'a pas été prise en compte.");
const QString kAnswerTextTooLong
    = QStringLiteral("Réponse du serveur refusée : elle contient un texte anormalement long.");
const QString kAnswerUnreadable = QStringLiteral("Réponse du serveur illisible : sa compression n'est pas reconnue.");

// The answer's body, as it came, stopped short of its announced length. The client decompresses answers
// itself, so the length announced is always that of the bytes received.
bool bodyCutShort(QNetworkReply* reply, const QByteArrayList& pieces)
{
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").toLongLong(&ok);
    qint64 received = 0;
    for (const QByteArray& piece : pieces)
        received += piece.size();
    return ok && received < announced;
}

QJsonValue decodeBody(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    // Scalars and plain text: wrap so that QJsonDocument can read a bare value, else keep the text.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return QString::fromUtf8(bytes);
}

// The body joined, its compression undone within its bound and, when asked, its JSON read (nothing when one of
// its texts is longer than `jsonTextBytes`).
struct TakenBody
{
    Decompression decompression = Decompression::Complete;
    QByteArray bytes;
    std::optional<QJsonValue> data;
};

TakenBody takeBody(
    const QByteArrayList& pieces, const QByteArray& encoding, qint64 maxBytes, std::optional<qsizetype> jsonTextBytes)
{
    TakenBody taken;
    QByteArray received = pieces.size() == 1 ? pieces.first() : pieces.join();
    if (!received.isEmpty() && !encoding.isEmpty() && encoding != "identity") {
        const bool known = encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate";
        taken.decompression = known ? decompress(received, maxBytes, taken.bytes) : Decompression::Unreadable;
        if (taken.decompression != Decompression::Complete)
            return taken;
    } else {
        taken.bytes = std::move(received);
    }
    if (jsonTextBytes && !hasJsonTextLongerThan(taken.bytes, *jsonTextBytes))
        taken.data = decodeBody(taken.bytes);
    return taken;
}

// A form field's name or file name inside its quoted header value.
QByteArray quotedHeaderValue(const QString& text)
{
    QByteArray value = text.toUtf8();
    value.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return value;
}

// The form as multipart/form-data bytes; the body of the request, sent whole at each attempt.
QByteArray encodeMultipart(const MultipartForm& form, const QByteArray& boundary)
{
    QByteArray body;
    auto part = [&](const QByteArray& disposition, const QString& contentType, const QByteArray& data) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n";
        if (!contentType.isEmpty())
            body += "Content-Type: " + quotedHeaderValue(contentType) + "\r\n";
        body += "\r\n" + data + "\r\n";
    };
    for (const auto& field : form.fields)
        part("name=\"" + quotedHeaderValue(field.name) + '"', QString(), field.value.toUtf8());
    for (const auto& file : form.files) {
        part("name=\"" + quotedHeaderValue(file.name) + "\"; filename=\"" + quotedHeaderValue(file.fileName) + '"',
            file.contentType, file.data);
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

} // namespace

ApiClient::ApiClient(QUrl baseUrl, SessionStore& session, std::function<void()> onSessionExpired, QObject* parent)
    : QObject(parent),
      m_baseUrl(std::move(baseUrl)),
      m_session(session),
      m_onSessionExpired(std::move(onSessionExpired)),
      m_main(new QNetworkAccessManager(this)),
      m_refreshClient(new QNetworkAccessManager(this))
{
    // No redirect is followed: a 3xx is an error, and nothing goes to another origin.
    for (auto* client : { m_main, m_refreshClient })
        client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QCoro::Task<ApiResponse> ApiClient::get(QString path, QUrlQuery query, AnswerKind answerKind)
{
    ApiRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    request.answerKind = answerKind;
    co_return co_await send(std::move(request));
}

#define QUARNET_BODY_VERB(fn, verb)                                                                                    \
    QCoro::Task<ApiResponse> ApiClient::fn(QString path, std::optional<QJsonValue> body, QUrlQuery query)              \
    {                                                                                                                  \
        ApiRequest request;                                                                                            \
        request.method = QStringLiteral(verb);                                                                         \
        request.path = std::move(path);                                                                                \
        request.json = std::move(body);                                                                                \
        request.query = std::move(query);                                                                              \
        co_return co_await send(std::move(request));                                                                   \
    }
QUARNET_BODY_VERB(post, "POST")
QUARNET_BODY_VERB(put, "PUT")
QUARNET_BODY_VERB(patch, "PATCH")
QUARNET_BODY_VERB(del, "DELETE")
#undef QUARNET_BODY_VERB

QCoro::Task<ApiResponse> ApiClient::upload(QString method, QString path, MultipartForm form)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.multipart = std::move(form);
    co_return co_await send(std::move(request));
}

QCoro::Task<QByteArray> ApiClient::getBytes(QString path, QUrlQuery query)
{
    ApiRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    request.wantBytes = true;
    request.answerKind = AnswerKind::Picture;
    co_return (co_await send(std::move(request))).bytes;
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request)
{
    std::optional<HttpError> refused;
    SentWith sent;
    try {
        co_return co_await perform(m_main, request, true, &sent);
    } catch (const HttpError& error) {
        const bool eligible = error.hasResponse() && error.status() == 401
            && !request.path.startsWith(QLatin1String("/api/auth/")) && !request.quarnetRetried;
        if (!eligible)
            throw;
        refused = error;
    }

    // The refusal speaks of the session the request went with. One ended meanwhile (signed out, or another
    // sign-in, the same user's included) is neither ended again nor spoken for: the request goes back to its
    // caller unsent, as if the server had not answered, and the queue's own rules say under whose sign-in it
    // may go (staff work waits for its author). Only a session whose tokens were renewed meanwhile tries it once
    // with them.
    const auto handedBack = [&] {
        return HttpError::noAnswer(
            request.method, request.path, kSessionChangedReason, std::make_shared<const HttpError>(*refused));
    };
    if (m_session.cachedSignIn() != sent.signIn)
        throw handedBack();
    if (m_session.cachedAccessToken() != sent.token) {
        request.quarnetRetried = true;
        co_return co_await send(std::move(request));
    }
    const Renouvellement outcome = co_await refreshAccessToken();
    if (m_session.cachedSignIn() != sent.signIn)
        throw handedBack();
    if (outcome.unreachable) {
        throw HttpError::noAnswer(
            request.method, request.path, kRetriedReason, std::make_shared<const HttpError>(*refused));
    }
    if (!outcome.accessToken) {
        if (m_session.cachedAccessToken() != sent.token)
            throw *refused;
        co_await m_session.clear();
        if (m_onSessionExpired)
            m_onSessionExpired();
        throw *refused;
    }
    request.quarnetRetried = true;
    co_return co_await send(std::move(request));
}

std::optional<int> ApiClient::sendTimeoutFor(const ApiRequest& request, const Timeouts& timeouts)
{
    if (request.sendTimeoutMs)
        return request.sendTimeoutMs;
    if (request.multipart)
        return timeouts.multipartSendMs;
    if (request.json)
        return timeouts.sendMs;
    return std::nullopt;
}

QCoro::Task<ApiResponse> ApiClient::perform(
    QNetworkAccessManager* client, ApiRequest request, bool intercepted, SentWith* sentWith)
{
    const TravailEnCours enCours;
    QUrl url = m_baseUrl;
    // The path arrives encoded (apiPath): taken as decoded, a "%2F" inside an id would travel as "%252F".
    url.setPath(m_baseUrl.path(QUrl::FullyEncoded) + request.path, QUrl::TolerantMode);
    if (!request.query.isEmpty())
        url.setQuery(request.query);

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::optional<int> sendTimeout = request.sendTimeoutMs;
    if (intercepted) {
        sendTimeout = sendTimeoutFor(request, m_timeouts);
        if (!m_session.cachedAccessToken()) {
            // The first read loads the stored session; an unreadable one is no session.
            auto loading = m_session.accessToken();
            try {
                co_await std::move(loading);
            } catch (const std::exception&) {
            }
        }
        const std::optional<QString> token = m_session.cachedAccessToken();
        if (token)
            networkRequest.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        if (sentWith)
            *sentWith = { token, m_session.cachedSignIn() };
        networkRequest.setRawHeader("X-Client-Platform", "windows");
        networkRequest.setRawHeader("X-App-Version", QByteArray::number(AppConfig::versionCode));
    }
    networkRequest.setRawHeader("Accept", "application/json");
    // Asked for by name, so that QtNetwork leaves the body as it came: its length can then be checked
    // against the one announced, and its decompression bounded.
    networkRequest.setRawHeader("Accept-Encoding", "gzip");

    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // Every request, with a body or without, is sent through a body that QtNetwork cannot rewind: it never
    // sends a request a second time on its own, whatever the verb.
    const QByteArray verb = request.method.toLatin1();
    QByteArray data;
    if (request.multipart) {
        const QByteArray boundary = "zelvora-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        networkRequest.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        data = encodeMultipart(*request.multipart, boundary);
    } else if (request.json) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        data = jsonCompact(*request.json);
    }
    const bool emptyBody = data.isEmpty();
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* body = new OneShotBody(std::move(data));
    QNetworkReply* reply = client->sendCustomRequest(networkRequest, verb, body);
    body->setParent(reply);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    const qint64 maxBytes = m_bounds.bytesFor(request.answerKind);
    auto* watch = new ReplyWatch(reply, m_timeouts, sendTimeout, maxBytes, emptyBody);

    co_await qCoro(reply).waitForFinished();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    if (watch->tooLarge() && statusAttribute.isValid())
        throw HttpError::refusedAnswer(request.method, request.path, status, kAnswerTooLarge);
    while (watch->takeAPiece())
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QByteArrayList received = watch->takeBody();
    // QtNetwork rewinds the body on a 307 or 308 even when it does not follow it; that answer stands.
    const bool redirectAnswered = statusAttribute.isValid() && status >= 300 && status <= 399
        && reply->error() == QNetworkReply::ContentReSendError;
    // Anything short of a whole answer is no answer: a time-out, a connection closed before or during
    // the answer (the body cut after the headers), or a re-send the body refused.
    if (!statusAttribute.isValid() || !watch->expiredReason().isEmpty()
        || (isTransportFailure(reply->error()) && !redirectAnswered) || bodyCutShort(reply, received)) {
        QString reason = watch->expiredReason();
        if (reason.isEmpty() && statusAttribute.isValid())
            reason = kAnswerCut;
        else if (reason.isEmpty() && body->rewindRefused())
            reason = QStringLiteral("Connexion fermée par le serveur avant sa réponse");
        else if (reason.isEmpty())
            reason = reply->errorString();
        throw HttpError::noAnswer(request.method, request.path, reason);
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool readJson = !request.wantBytes || status < 200 || status > 299;
    const std::optional<qsizetype> jsonTextBytes = readJson ? std::optional(m_bounds.textBytes) : std::nullopt;
    TakenBody taken;
    if (request.answerKind == AnswerKind::Catalogue) {
        // Megabytes: joined, decompressed and read on another thread, so that the interface keeps turning.
        QFuture<TakenBody> taking = QtConcurrent::run(takeBody, received, encoding, maxBytes, jsonTextBytes);
        taken = co_await taking;
    } else {
        taken = takeBody(received, encoding, maxBytes, jsonTextBytes);
    }
    switch (taken.decompression) {
    case Decompression::Complete:
        break;
    case Decompression::Cut:
        throw HttpError::noAnswer(request.method, request.path, kAnswerCut);
    case Decompression::TooLarge:
        throw HttpError::refusedAnswer(request.method, request.path, status, kAnswerTooLarge);
    case Decompression::Unreadable:
        throw HttpError::refusedAnswer(request.method, request.path, status, kAnswerUnreadable);
    }
    ApiResponse response;
    response.status = status;
    if (readJson) {
        if (!taken.data)
            throw HttpError::refusedAnswer(request.method, request.path, status, kAnswerTextTooLong);
        response.data = std::move(*taken.data);
    }
    response.bytes = std::move(taken.bytes);
    if (status < 200 || status > 299)
        throw HttpError::answered(request.method, request.path, status, response.data);
    co_return response;
}

qint64 ApiClient::AnswerBounds::bytesFor(AnswerKind kind) const
{
    switch (kind) {
    case AnswerKind::Catalogue:
        return catalogueBytes;
    case AnswerKind::Picture:
        return pictureBytes;
    case AnswerKind::Json:
        break;
    }
    return jsonBytes;
}

QCoro::Task<ApiClient::Renouvellement> ApiClient::refreshAccessToken()
{
    if (m_refreshInProgress) {
        QFuture<Renouvellement> shared = *m_refreshInProgress;
        co_return co_await shared;
    }
    auto promise = std::make_shared<QPromise<Renouvellement>>();
    promise->start();
    QFuture<Renouvellement> pending = promise->future();
    m_refreshInProgress = pending;
    doRefresh(promise); // may end at once, before anyone waits
    co_return co_await pending;
}

QCoro::Task<> ApiClient::doRefresh(std::shared_ptr<QPromise<Renouvellement>> outcome)
{
    const Renouvellement result = co_await tryRefresh();
    m_refreshInProgress.reset();
    outcome->addResult(result);
    outcome->finish();
}

QCoro::Task<ApiClient::Renouvellement> ApiClient::tryRefresh()
{
    try {
        const std::optional<QString> refreshToken = co_await m_session.refreshToken();
        if (!refreshToken)
            co_return Renouvellement { false, std::nullopt };
        ApiRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/auth/refresh");
        request.json = QJsonObject { { QStringLiteral("refreshToken"), *refreshToken } };
        const ApiResponse response = co_await perform(m_refreshClient, request, false);
        const QJsonObject body = response.data.toObject();
        const QJsonValue access = body.value(QStringLiteral("accessToken"));
        const QJsonValue refresh = body.value(QStringLiteral("refreshToken"));
        if (!access.isString() || !refresh.isString())
            co_return Renouvellement { true, std::nullopt };
        co_await m_session.updateTokens(access.toString(), refresh.toString());
        co_return Renouvellement { false, access.toString() };
    } catch (const HttpError& error) {
        const int status = error.status();
        // A 2xx whose body was refused is a malformed answer: the server may have renewed nothing.
        const bool unreachable
            = !error.hasResponse() || error.acceptedByServer() || status >= 500 || status == 408 || status == 429;
        co_return Renouvellement { unreachable, std::nullopt };
    } catch (...) {
        co_return Renouvellement { true, std::nullopt };
    }
}

QString checkedMediaType(const QString& contentType)
{
    static const QRegularExpression mediaType(
        QStringLiteral(R"(^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(\s*;[^\r\n]*)?$)"));
    const QString trimmed = contentType.trimmed();
    if (!mediaType.match(trimmed).hasMatch())
        throw ArgumentError(QStringLiteral("Type d'image invalide : « ") + contentType + QStringLiteral(" »."));
    return trimmed;
}

#include "moc_api_client.cpp"
