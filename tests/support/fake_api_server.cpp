/*
 * Builds canned HTTP answers and serves them from a local TCP server, so that a client can be
 * tested against chosen replies, delays and broken connections. Bytes gather in a buffer per
 * socket until a whole request is there; it is then parsed, recorded, signalled and answered. The
 * answer is settled at once by the gate, a route's handler or the default 404, but its sending may
 * wait for a timer or for the release of a hold. Everything runs through Qt signals, so the thread
 * that owns the server needs a running event loop.
 */
#include "fake_api_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>
#include <zlib.h>

// A null or undefined value leaves the body empty instead of writing "null".
FakeResponse FakeResponse::json(const QJsonValue& value, int status)
{
    FakeResponse response;
    response.status = status;
    if (value.isObject())
        response.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        response.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (!value.isNull() && !value.isUndefined()) {
        // QJsonDocument takes only an object or an array at its root, so a bare value goes through
        // a one-element array whose brackets are then cut off: true becomes [true], then true.
        const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        response.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return response;
}

FakeResponse FakeResponse::bytes(QByteArray data, QByteArray contentType, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(data);
    response.contentType = std::move(contentType);
    return response;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse response;
    response.status = status;
    return response;
}

FakeResponse FakeResponse::dropped()
{
    FakeResponse response;
    response.drop = true;
    return response;
}

FakeResponse FakeResponse::redirect(int status, const QString& location)
{
    FakeResponse response = empty(status);
    response.headers.append({ "Location", location.toUtf8() });
    return response;
}

// Only marks the copy: the body stays whole, since the sender needs its full size for
// Content-Length and cuts it while writing. On a gzipped answer, `sentBytes` therefore counts
// compressed bytes.
FakeResponse FakeResponse::cut(int sentBytes, bool stall) const
{
    FakeResponse copy = *this;
    copy.bodyBytesSent = sentBytes;
    copy.closeAfterCut = !stall;
    return copy;
}

FakeResponse FakeResponse::delayed(int ms) const
{
    FakeResponse copy = *this;
    copy.delayMs = ms;
    return copy;
}

FakeResponse FakeResponse::gzipped() const
{
    FakeResponse copy = *this;
    z_stream stream {};
    // 15 + 16: the largest window, written as gzip.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can reach with these settings, so it comes
    // after the initialisation, and a single deflate call with Z_FINISH is enough. The buffer is
    // then shortened to what was really written.
    copy.body = QByteArray(qsizetype(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(copy.body.data());
    stream.avail_out = uInt(copy.body.size());
    deflate(&stream, Z_FINISH);
    copy.body.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    copy.headers.append({ "Content-Encoding", QByteArray("gzip") });
    return copy;
}

// Each part lies between two delimiters, and the closing one ends the loop because none follows
// it. With boundary=abc the delimiter is "--abc". When two parts share a name, the later one is
// kept.
QHash<QString, QByteArray> RecordedRequest::multipartFields() const
{
    QHash<QString, QByteArray> out;
    const QByteArray type = header("content-type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace("\"", "");
    qsizetype at = body.indexOf(boundary);
    while (at >= 0) {
        // The 2 skips the line break after the delimiter; the 2 taken off the chunk below drops
        // the one that precedes the next delimiter and is no part of the content.
        const qsizetype start = at + boundary.size() + 2;
        const qsizetype next = body.indexOf(boundary, start);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(start, next - start - 2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        const QByteArray headers = chunk.left(split);
        const qsizetype name = headers.indexOf("name=\"");
        const QByteArray key = headers.mid(name + 6, headers.indexOf('"', name + 6) - name - 6);
        out.insert(QString::fromUtf8(key), chunk.mid(split + 4));
        at = next;
    }
    return out;
}

// An empty or unparsable body gives Undefined, which a test can tell from an empty object.
QJsonValue RecordedRequest::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

FakeApiServer::FakeApiServer(QObject* parent, quint16 port) : QObject(parent), m_server(new QTcpServer(this))
{
    // Listening may fail, for instance on a port already taken; the result is kept only in the
    // server's state, which isListening() reads.
    m_server->listen(QHostAddress::LocalHost, port);
    connect(m_server, &QTcpServer::newConnection, this, &FakeApiServer::onNewConnection);
}

FakeApiServer::~FakeApiServer() = default;

bool FakeApiServer::isListening() const
{
    return m_server->isListening();
}

QUrl FakeApiServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void FakeApiServer::on(const QString& method, const QString& path, FakeResponse response)
{
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void FakeApiServer::on(const QString& method, const QString& path, Handler handler)
{
    // A later route for the same method and path replaces the earlier one.
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->method == method && it->path == path) {
            it->handler = std::move(handler);
            return;
        }
    }
    m_routes.prepend({ method, path, std::move(handler) });
}

// Paths are compared as text, so a prefix route is found only by its own spelling, "*" included.
// The handler returned is empty when there is none: test it before calling it.
FakeApiServer::Handler FakeApiServer::handlerFor(const QString& method, const QString& path) const
{
    for (const Route& route : m_routes) {
        if (route.method == method && route.path == path)
            return route.handler;
    }
    return {};
}

QList<RecordedRequest> FakeApiServer::requestsTo(const QString& method, const QString& path) const
{
    QList<RecordedRequest> found;
    for (const auto& request : m_requests) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

void FakeApiServer::holdAnswersTo(const QString& method, const QString& path)
{
    m_holds.append({ method, path, {} });
}

void FakeApiServer::releaseHeldAnswers()
{
    // The holds go first and the list is emptied before sending, so a request that arrives from
    // here on is no longer held.
    m_holds.clear();
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto& send : held)
        send();
}

bool FakeApiServer::matches(const Route& route, const RecordedRequest& request)
{
    if (route.method != request.method)
        return false;
    if (route.path.endsWith(QLatin1Char('*')))
        return request.path.startsWith(route.path.chopped(1));
    return route.path == request.path;
}

void FakeApiServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { processBuffer(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeApiServer::processBuffer(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several: an incomplete one stays in the buffer for
    // the next read, and the loop goes on while whole ones remain.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = QString::fromLatin1(requestLine.value(0));
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        // The path is percent-decoded and without its query, and routes are compared with that:
        // "/a%20b?x=1" is matched as "/a b".
        request.path = target.path();
        request.target = requestLine.value(1);
        request.query = QUrlQuery(target.query());
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A request without this header counts as having no body. With headers ending at 100 and a
        // length of 20, 124 bytes are needed, 4 of them for the blank line.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        // Recorded and signalled before the answer is chosen, so a held, delayed or dropped
        // request is already visible to the test.
        m_requests.append(request);
        emit requestReceived(request);
        answer(socket, request);
    }
}

void FakeApiServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    FakeResponse response
        = FakeResponse::json(QJsonObject { { QStringLiteral("message"), QStringLiteral("Introuvable") } }, 404);
    // The most precise route answers: an exact path before any prefix, a longer prefix before a shorter one.
    const Route* chosen = nullptr;
    const auto precision = [](const Route& route) {
        return route.path.endsWith(QLatin1Char('*')) ? route.path.size() - 1 : std::numeric_limits<qsizetype>::max();
    };
    for (const Route& route : std::as_const(m_routes)) {
        if (matches(route, request) && (!chosen || precision(route) > precision(*chosen)))
            chosen = &route;
    }
    // When the gate answers, the route's handler isn't run, nor are its side effects.
    const std::optional<FakeResponse> stopped = m_gate ? m_gate(request) : std::nullopt;
    if (stopped)
        response = *stopped;
    else if (chosen)
        response = chosen->handler(request);
    // The socket may be deleted while the answer waits; the guarded pointer then turns null and
    // nothing is sent.
    QPointer<QTcpSocket> guarded(socket);
    auto send = [guarded, response] {
        if (!guarded)
            return;
        if (response.drop) {
            guarded->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        if (!response.body.isEmpty())
            head += "Content-Type: " + response.contentType + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // The full size is announced even for a cut body, so the client sees that bytes are
        // missing.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: keep-alive\r\n\r\n";
        if (response.bodyBytesSent < 0) {
            guarded->write(head + response.body);
            guarded->flush();
            return;
        }
        guarded->write(head + response.body.left(response.bodyBytesSent));
        guarded->flush();
        // Unlike abort(), this lets the bytes already written leave before closing.
        if (response.closeAfterCut)
            guarded->disconnectFromHost();
    };
    // A hold wins over a delay: once released, the answer goes at once, whatever its `delayMs`.
    const bool held = std::any_of(
        m_holds.cbegin(), m_holds.cend(), [&request](const Route& hold) { return matches(hold, request); });
    if (held)
        m_held.append(send);
    else if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, send);
    else
        send();
}

#include "moc_fake_api_server.cpp"
