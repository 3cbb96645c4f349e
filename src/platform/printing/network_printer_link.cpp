#include "platform/printing/printer_links.h"

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

// Each wait is bounded here too, so a socket left behind by a caller's time-out does not live on.
constexpr int stepTimeoutMs = 12000;

// The ESC/POS real-time status requests DLE EOT 2 (why the printer is off line: cover, paper end, error)
// and DLE EOT 4 (the paper roll sensor). A printer answers them at once, even with its buffer full.
const QByteArray statusRequest("\x10\x04\x02\x10\x04\x04", 6);

// Writes every byte and waits until they have left; false when the link failed.
QCoro::Task<bool> writeAll(QTcpSocket* socket, QByteArray bytes)
{
    if (socket->write(bytes) != bytes.size())
        co_return false;
    while (socket->bytesToWrite() > 0) {
        const std::optional<qint64> written
            = co_await qCoro(socket).waitForBytesWritten(std::chrono::milliseconds(stepTimeoutMs));
        if (!written || socket->state() != QAbstractSocket::ConnectedState)
            co_return false;
    }
    co_return true;
}

// What the two status bytes tell; none when they are not status bytes (each has bits 1 and 4 set and
// bits 0 and 7 clear).
std::optional<PrintOutcome> statusOf(const QByteArray& answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    for (const char c : answer)
        if ((quint8(c) & 0x93) != 0x12)
            return std::nullopt;
    const quint8 offline = quint8(answer.at(0));
    const quint8 roll = answer.size() > 1 ? quint8(answer.at(1)) : 0x12;
    if (offline & 0x04)
        return PrintOutcome::coverOpen;
    if ((offline & 0x20) || (roll & 0x60))
        return PrintOutcome::paperOut;
    if (offline & 0x40)
        return PrintOutcome::printerError;
    return PrintOutcome::sent;
}

// Asks the printer its status: sent when it reports nothing wrong, its fault otherwise, none when it did
// not answer in time.
QCoro::Task<std::optional<PrintOutcome>> askStatus(QTcpSocket* socket)
{
    auto writing = writeAll(socket, statusRequest);
    if (!co_await std::move(writing))
        co_return PrintOutcome::failed;
    QByteArray answer;
    const QDeadlineTimer deadline(NetworkPrinterGateway::statusWaitMs);
    while (answer.size() < 2 && socket->state() == QAbstractSocket::ConnectedState) {
        if (socket->bytesAvailable() == 0) {
            if (deadline.hasExpired())
                break;
            co_await qCoro(socket).waitForReadyRead(
                std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
        }
        answer += socket->read(2 - answer.size());
    }
    co_return statusOf(answer);
}

class RealNetworkPrinterGateway : public NetworkPrinterGateway
{
public:
    QCoro::Task<PrintOutcome> printTicket(QString ip, int port, QByteArray bytes) override
    {
        if (ip.trimmed().isEmpty() || port < 1 || port > 65535)
            co_return PrintOutcome::failed;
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
        if (socket->state() != QAbstractSocket::ConnectedState)
            co_return PrintOutcome::failed;
        // A stopped printer keeps what it is sent and prints it once mended: nothing goes to it.
        const std::optional<PrintOutcome> before = co_await askStatus(socket.get());
        if (before && *before != PrintOutcome::sent) {
            socket->abort();
            co_return *before;
        }
        auto writing = writeAll(socket.get(), bytes);
        if (!co_await std::move(writing)) {
            socket->abort();
            co_return PrintOutcome::failed;
        }
        if (before) {
            const std::optional<PrintOutcome> after = co_await askStatus(socket.get());
            if (after && *after != PrintOutcome::sent) {
                socket->abort();
                co_return *after;
            }
        }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            const bool closed
                = co_await qCoro(socket.get()).waitForDisconnected(std::chrono::milliseconds(stepTimeoutMs));
            if (!closed) {
                socket->abort();
                co_return PrintOutcome::failed;
            }
        }
        const bool clean = socket->error() == QAbstractSocket::UnknownSocketError
            || socket->error() == QAbstractSocket::RemoteHostClosedError;
        co_return clean ? PrintOutcome::sent : PrintOutcome::failed;
    }
};

} // namespace

std::unique_ptr<NetworkPrinterGateway> createNetworkPrinterGateway()
{
    return std::make_unique<RealNetworkPrinterGateway>();
}
