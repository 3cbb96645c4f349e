#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// One answer of the fake server.
struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool drop = false; // close the connection without answering, once the request is read
    QList<QPair<QByteArray, QByteArray>> headers; // extra answer headers
    int bodyBytesSent = -1; // when 0 or more: only this much of the body follows the headers
    bool closeAfterCut = true; // after a cut body: close the connection, or leave it open and silent

    static FakeResponse json(const QJsonValue& value, int status = 200);
    static FakeResponse bytes(QByteArray data, QByteArray contentType, int status = 200);
    static FakeResponse empty(int status = 204);
    static FakeResponse dropped();
    // A redirect to `location` (absolute, possibly another server).
    static FakeResponse redirect(int status, const QString& location);
    FakeResponse delayed(int ms) const;
    // The body compressed with gzip, announced by "Content-Encoding: gzip" (whatever the request accepts).
    FakeResponse gzipped() const;
    // The headers announce the whole body, then only `sentBytes` of it come, and the connection closes
    // (or, with `stall`, stays open and silent).
    FakeResponse cut(int sentBytes, bool stall = false) const;
};
Q_DECLARE_METATYPE(FakeResponse)

// A request as the fake server received it.
struct RecordedRequest
{
    QString method;
    QString path;
    QByteArray target; // the request line's target, as it travelled (still percent-encoded)
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
    // The parts of a multipart body by field name, read loosely (the part's content, headers dropped).
    QHash<QString, QByteArray> multipartFields() const;
};

// An HTTP/1.1 server on 127.0.0.1 with a free port: answers chosen per method and path,
// every request recorded. Unrouted requests get 404 {"message": "Introuvable"}.
class FakeApiServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    // Port 0 picks a free one.
    explicit FakeApiServer(QObject* parent = nullptr, quint16 port = 0);
    bool isListening() const;
    ~FakeApiServer() override;

    QUrl baseUrl() const;

    // `path` is exact, or ends with "*" to match every path that begins with what precedes it. When several
    // match, an exact path answers before a prefix, and a longer prefix before a shorter one.
    void on(const QString& method, const QString& path, FakeResponse response);
    void on(const QString& method, const QString& path, Handler handler);
    // The handler registered for exactly this method and path, if any: a later route that covers only part
    // of what an earlier one served passes the rest on to it.
    Handler handlerFor(const QString& method, const QString& path) const;
    // Asked before the routes: when it gives an answer, that answer goes instead (a check the whole server
    // makes on every request, such as who may see which shop).
    using Gate = std::function<std::optional<FakeResponse>(const RecordedRequest&)>;
    void setGate(Gate gate) { m_gate = std::move(gate); }

    // Holds the answers to `method` `path` (matched as a route's) until releaseHeldAnswers(): the request is
    // received and recorded, its answer waits, so that a test can leave a screen while its request runs.
    void holdAnswersTo(const QString& method, const QString& path);
    // Sends every held answer, in the order the requests came, and holds no more.
    void releaseHeldAnswers();
    int heldAnswerCount() const { return int(m_held.size()); }

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& method, const QString& path) const;
    int count(const QString& method, const QString& path) const { return requestsTo(method, path).size(); }
    // Every request this server (this port) received.
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const RecordedRequest& request);

private:
    struct Route
    {
        QString method;
        QString path;
        Handler handler;
    };
    void onNewConnection();
    void processBuffer(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);
    static bool matches(const Route& route, const RecordedRequest& request);

    QTcpServer* m_server;
    QList<Route> m_routes;
    QList<Route> m_holds;
    QList<std::function<void()>> m_held;
    Gate m_gate;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
