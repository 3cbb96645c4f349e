#include "fake_printers.h"

#include "core/errors/app_errors.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QTcpSocket>

FakeReceiptPrinter::FakeReceiptPrinter(QObject* parent, quint16 port) : QObject(parent)
{
    // A port already taken falls back to a free one.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            if (!reading) {
                // Never read: the sender's data fills the buffers and stays there.
                socket->setReadBufferSize(1);
                continue;
            }
            auto job = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, job] {
                const QByteArray bytes = socket->readAll();
                job->append(bytes);
                m_received.append(bytes);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
                const QByteArray rest = socket->readAll();
                job->append(rest);
                m_received.append(rest);
                emit jobReceived(*job);
                socket->deleteLater();
            });
        }
    });
}

namespace {

QCoro::Task<> neverEnding()
{
    QObject never;
    co_await qCoro(&never, &QObject::objectNameChanged);
}

} // namespace

QCoro::Task<> FakeBleUsbPrinterGateway::scan()
{
    ++scans;
    if (scanError)
        throw StateError(*scanError);
    co_return;
}

QCoro::Task<bool> FakeBleUsbPrinterGateway::connect(ScannedPrinter)
{
    if (hang)
        co_await neverEnding();
    co_return connectAnswer;
}

QCoro::Task<bool> FakeBleUsbPrinterGateway::printData(ScannedPrinter printer, QByteArray bytes)
{
    if (hang)
        co_await neverEnding();
    if (printAnswer)
        printed.append({ printer, bytes });
    co_return printAnswer;
}

QCoro::Task<bool> FakeNetworkPrinterGateway::printTicket(QString, int, QByteArray bytes)
{
    printed.append(bytes);
    co_return answer;
}

#include "moc_fake_printers.cpp"
