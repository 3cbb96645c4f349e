/*
 * Checks that one profile folder is held by one running copy at a time, and what a later start
 * learns: that it woke the first copy, that the copy did not answer, or that it is now the first.
 * The holder answers from its event loop, so the tests differ mainly in whether that loop is
 * turning. For a crash, the program starts itself again as a child process, which takes the
 * profile in initTestCase and is then killed.
 */
#include "platform/instance/single_instance_guard.h"
#include "test_registry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

namespace tst_single_instance_guard {

namespace {

// The variable does two jobs: its presence turns the program into the holder, and its value is the
// folder to hold.
const char* holdEnv = "ZELVORA_TEST_HOLD_PROFILE";

// A later start made from another thread, so that this thread's event loop can answer it.
SingleInstanceGuard::Outcome secondStart(const QString& folder)
{
    // The guard is created and destroyed in the worker thread, so a later start leaves nothing
    // behind once it has its answer.
    QFuture<SingleInstanceGuard::Outcome> start = QtConcurrent::run([folder] {
        SingleInstanceGuard guard(folder);
        return guard.acquire(quarnetWaitCeilingMs);
    });
    // Calling result() straight away would block this thread, and the first guard could not
    // answer; qWait() keeps events running.
    while (!start.isFinished())
        QTest::qWait(10);
    return start.result();
}

} // namespace

class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The copy of this program that the crash test starts: it holds the profile until it is killed.
        if (qEnvironmentVariableIsSet(holdEnv)) {
            SingleInstanceGuard guard(qEnvironmentVariable(holdEnv));
            if (guard.acquire() != SingleInstanceGuard::Outcome::firstCopy)
                ::exit(2);
            // The parent waits for this word. Output to a pipe is buffered, so without the flush
            // it might not arrive.
            fputs("pret\n", stdout);
            fflush(stdout);
            // The running loop lets the guard answer other starts until the parent kills the
            // process.
            QCoreApplication::exec();
            ::exit(0);
        }
    }

    void aSecondStartOnOneProfileGivesWay()
    {
        QTemporaryDir profile;
        SingleInstanceGuard first(profile.path());
        QCOMPARE(first.acquire(), SingleInstanceGuard::Outcome::firstCopy);
        QSignalSpy activated(&first, &SingleInstanceGuard::activationRequested);
        QCOMPARE(secondStart(profile.path()), SingleInstanceGuard::Outcome::otherCopyActivated);
        // The first copy is told once per later start.
        QCOMPARE(activated.size(), 1);

        // Another profile is another copy.
        QTemporaryDir otherProfile;
        SingleInstanceGuard other(otherProfile.path());
        QCOMPARE(other.acquire(), SingleInstanceGuard::Outcome::firstCopy);
    }

    void aStartWhileTheFirstCopyIsBusySaysItIsOpen()
    {
        QTemporaryDir profile;
        SingleInstanceGuard first(profile.path());
        QCOMPARE(first.acquire(), SingleInstanceGuard::Outcome::firstCopy);
        // The first copy's event loop does not turn during this call: no answer comes.
        SingleInstanceGuard second(profile.path());
        // Both guards live in this thread, so waiting longer could not bring an answer; 200 ms
        // keeps the test short.
        QCOMPARE(second.acquire(200), SingleInstanceGuard::Outcome::otherCopyUnreachable);
        QVERIFY(SingleInstanceGuard::alreadyOpenMessage().contains("déjà ouverte"));
    }

    void theLockOfAKilledCopyIsTakenOver()
    {
        QTemporaryDir profile;
        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child alone, so this process goes on running the tests normally.
        environment.insert(holdEnv, profile.path());
        holder.setProcessEnvironment(environment);
        // Any one test function: the holding happens in initTestCase.
        holder.start(QCoreApplication::applicationFilePath(), { "aStartWhileTheFirstCopyIsBusySaysItIsOpen" });
        QVERIFY(holder.waitForStarted(quarnetWaitCeilingMs));
        QByteArray output;
        // Each read empties the pipe, so the pieces are added up in case the word arrives in two
        // parts.
        QTRY_VERIFY2((output += holder.readAllStandardOutput()).contains("pret"), output.constData());

        // No second thread is needed here: the holder is another process with its own event loop.
        SingleInstanceGuard whileItRuns(profile.path());
        QCOMPARE(whileItRuns.acquire(quarnetWaitCeilingMs), SingleInstanceGuard::Outcome::otherCopyActivated);

        holder.kill(); // no chance to release anything
        QVERIFY(holder.waitForFinished(quarnetWaitCeilingMs));
        // The lock file outlives the kill, so the next start has to take over a leftover lock and
        // not merely find none.
        QVERIFY(QFile::exists(profile.filePath("zelvora.lock")));
        SingleInstanceGuard next(profile.path());
        QCOMPARE(next.acquire(), SingleInstanceGuard::Outcome::firstCopy);
        // The copy that took over must also answer later starts as a first copy does.
        QSignalSpy activated(&next, &SingleInstanceGuard::activationRequested);
        QCOMPARE(secondStart(profile.path()), SingleInstanceGuard::Outcome::otherCopyActivated);
        QCOMPARE(activated.size(), 1);
    }
};

QUARNET_GUILESS_TEST(TestSingleInstanceGuard)

} // namespace tst_single_instance_guard

#include "tst_single_instance_guard.moc"
