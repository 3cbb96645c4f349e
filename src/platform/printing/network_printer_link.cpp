#include "platform/printing/printer_links.h"

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

// Each wait is bounded here too, so a socket left behind by a caller's time-out does not live on.
constexpr int stepTimeoutMs = 12000;

class RealNetworkPrinterGateway : public NetworkPrinterGateway
{
public:
    QCoro::Task<bool> printTicket(QString ip, int port, QByteArray bytes) override
    {
        if (ip.trimmed().isEmpty() || port < 1 || port > 65535)
            co_return false;
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(ip.trimmed(), quint16(port));
        // A refused connection ends the wait at once; a silent host ends it at the connect time-out.
        const QDeadlineTimer deadline(connectTimeoutMs);
        while (socket->state() != QAbstractSocket::ConnectedState) {
            const auto changed = co_await qCoro(socket.get(), &QAbstractSocket::stateChanged,
                std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
            if (!changed || *changed == QAbstractSocket::UnconnectedState)
                break;
        }
        const bool connected = socket->state() == QAbstractSocket::ConnectedState;
        if (!connected)
            co_return false;
        if (socket->write(bytes) != bytes.size())
            co_return false;
        while (socket->bytesToWrite() > 0) {
            const std::optional<qint64> written
                = co_await qCoro(socket.get()).waitForBytesWritten(std::chrono::milliseconds(stepTimeoutMs));
            if (!written || socket->state() != QAbstractSocket::ConnectedState) {
                socket->abort();
                co_return false;
            }
        }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            const bool closed
                = co_await qCoro(socket.get()).waitForDisconnected(std::chrono::milliseconds(stepTimeoutMs));
            if (!closed) {
                socket->abort();
                co_return false;
            }
        }
        co_return socket->error() == QAbstractSocket::UnknownSocketError
            || socket->error() == QAbstractSocket::RemoteHostClosedError;
    }
};

} // namespace

std::unique_ptr<NetworkPrinterGateway> createNetworkPrinterGateway()
{
    return std::make_unique<RealNetworkPrinterGateway>();
}
