/*
 * Speaking and stopping are recorded and complete without waiting; only prepareFrench can be
 * delayed or throw.
 */
#include "fake_speech_engine.h"

#include "core/time/clock.h"
#include "platform/errors/app_errors.h"

QCoro::Task<bool> FakeSpeechEngine::prepareFrench()
{
    if (prepareDelayMs > 0)
        co_await Clock::system().sleep(prepareDelayMs);
    // Checked after the delay, so setting both fields gives a slow failure.
    if (failPrepare)
        throw StateError(QStringLiteral("moteur vocal indisponible"));
    co_return hasFrench;
}

QCoro::Task<> FakeSpeechEngine::speak(QString text)
{
    spoken << text;
    co_return;
}

QCoro::Task<> FakeSpeechEngine::stop()
{
    ++stops;
    co_return;
}
