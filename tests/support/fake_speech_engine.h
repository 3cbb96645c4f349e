#pragma once

#include "platform/speech/speech_engine.h"

#include <QStringList>

// A speech engine for tests: records what it said; preparing can be slow (real milliseconds) or fail.
class FakeSpeechEngine : public SpeechEngine
{
public:
    QCoro::Task<bool> prepareFrench() override;
    QCoro::Task<> speak(QString text) override;
    QCoro::Task<> stop() override;

    bool hasFrench = true;
    bool failPrepare = false;
    int prepareDelayMs = 0;
    QStringList spoken;
    int stops = 0;
};
