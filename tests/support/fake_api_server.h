#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

// One answer of the fake server.
struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool drop = false; // close the connection without answering

    static FakeResponse json(const QJsonValue& value, int status = 200);
    static FakeResponse bytes(QByteArray data, QByteArray contentType, int status = 200);
    static FakeResponse empty(int status = 204);
    static FakeResponse dropped();
    FakeResponse delayed(int ms) const;
};

// A request as the fake server received it.
struct RecordedRequest
{
    QString method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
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

    // `path` is exact, or ends with "*" to match every path that begins with what precedes it.
    void on(const QString& method, const QString& path, FakeResponse response);
    void on(const QString& method, const QString& path, Handler handler);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& method, const QString& path) const;
    int count(const QString& method, const QString& path) const { return requestsTo(method, path).size(); }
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
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
