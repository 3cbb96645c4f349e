/*
 * Imitates a TCP printer, a Bluetooth and USB gateway, a network gateway and a spooler. The TCP
 * printer works from socket signals and separates status requests from print data, connection by
 * connection, before recording. The others are coroutines that answer from public fields set by
 * the test. Only the Bluetooth and USB gateway can suspend its callers, and release must then
 * resume them.
 */
#include "fake_printers.h"

#include "platform/errors/app_errors.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <utility>

FakeReceiptPrinter::FakeReceiptPrinter(QObject* parent, quint16 port) : QObject(parent)
{
    // A port already taken falls back to a free one.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            // Looked at once per connection: a later change of `reading` affects new connections
            // only.
            if (!reading) {
                // Never read: the sender's data fills the buffers and stays there.
                socket->setReadBufferSize(1);
                continue;
            }
            // Shared by the two handlers below, so each connection has its own job and its own cut
            // request even when several are open.
            auto job = std::make_shared<QByteArray>();
            auto carry = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, job, carry] {
                const QByteArray bytes = printable(socket, *carry, socket->readAll());
                job->append(bytes);
                m_received.append(bytes);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, job, carry] {
                // No more bytes can complete a cut request, so what is left of it counts as data.
                const QByteArray rest = printable(socket, *carry, socket->readAll()) + *carry;
                job->append(rest);
                m_received.append(rest);
                emit jobReceived(*job);
                socket->deleteLater();
            });
        }
    });
}

QByteArray FakeReceiptPrinter::printable(QTcpSocket* socket, QByteArray& carry, const QByteArray& bytes)
{
    const QByteArray all = carry + bytes;
    carry.clear();
    QByteArray kept;
    QByteArray answers;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // DLE followed by anything but EOT is data. A DLE that ends the read is undecided and goes
        // on to the cut check: 10 04 in one read and 02 in the next are joined through `carry`
        // into one request.
        if (all[i] != '\x10' || (i + 1 < all.size() && all[i + 1] != '\x04')) {
            kept.append(all[i]);
            continue;
        }
        if (i + 2 >= all.size()) { // a request cut between two reads
            carry = all.mid(i);
            break;
        }
        ++m_statusRequests;
        const char n = all[i + 2];
        // `kept` is not in m_received yet, so both count: with paperEndsAfter at 120, 100 bytes
        // received and 20 kept report the paper end, and the default 0x12 becomes 0x32 (offline)
        // or 0x72 (roll).
        const bool paperEnded = paperEndsAfter && m_received.size() + kept.size() >= *paperEndsAfter;
        const quint8 offline = paperEnded ? quint8(offlineCause | 0x20) : offlineCause;
        const quint8 roll = paperEnded ? quint8(paperRoll | 0x60) : paperRoll;
        if (answersStatus && (n == 2 || n == 4))
            answers.append(char(n == 2 ? offline : roll));
        i += 2;
    }
    if (!answers.isEmpty() && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(answers);
    return kept;
}

namespace {

// A device that does not answer: suspended until its gateway lets it go.
struct Hanging
{
    QList<std::coroutine_handle<>>* waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) { waiting->append(awaiting); }
    void await_resume() const noexcept { }
};

} // namespace

void FakeBleUsbPrinterGateway::release()
{
    // Cleared first so that a resumed coroutine calling the gateway again does not suspend anew.
    // The list is emptied before resuming, so it cannot change while it is walked.
    hang = false;
    const QList<std::coroutine_handle<>> waiting = std::exchange(m_hanging, {});
    for (const std::coroutine_handle<> awaiting : waiting)
        awaiting.resume();
}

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
        co_await Hanging { &m_hanging };
    co_return connectAnswer;
}

QCoro::Task<PrintOutcome> FakeBleUsbPrinterGateway::printData(ScannedPrinter printer, QByteArray bytes)
{
    if (hang)
        co_await Hanging { &m_hanging };
    // Read after any hang, so an answer set just before release applies; a failed print leaves no
    // record.
    if (printAnswer == PrintOutcome::sent)
        printed.append({ printer, bytes });
    co_return printAnswer;
}

QCoro::Task<PrintOutcome> FakeNetworkPrinterGateway::printTicket(QString, int, QByteArray bytes)
{
    printed.append(bytes);
    co_return answer;
}

QCoro::Task<QList<ScannedPrinter>> FakeSpooler::listPrinters()
{
    co_return printers;
}

QCoro::Task<int> FakeSpooler::submitRaw(QString printerName, QByteArray bytes)
{
    if (refuses)
        co_return 0;
    jobs.append({ printerName, bytes });
    // The size after appending is the job's number, counted from 1, which leaves 0 to mean a
    // refusal.
    co_return int(jobs.size());
}

QCoro::Task<Spooler::JobState> FakeSpooler::jobState(QString, int)
{
    co_return state;
}

QCoro::Task<> FakeSpooler::cancelJob(QString, int job)
{
    // An unknown number is ignored. The entry stays in the list, since removing it would shift the
    // numbers of later jobs.
    if (job >= 1 && job <= jobs.size())
        jobs[job - 1].cancelled = true;
    co_return;
}

QByteArray FakeSpooler::printable() const
{
    QByteArray bytes;
    for (const Job& job : jobs)
        if (!job.cancelled)
            bytes.append(job.bytes);
    return bytes;
}

#include "moc_fake_printers.cpp"
