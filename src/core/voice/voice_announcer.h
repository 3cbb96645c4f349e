#pragma once

#include "core/providers/provider_container.h"
#include "core/async/latest_request.h"
#include "platform/speech/speech_engine.h"

#include <QCoroTask>
#include <QString>

class DevicePreferences;

// Speaks the total and the change at the counter when the device preference allows it.
// A newer announcement or a stop always wins over one still being prepared.
class VoiceAnnouncer
{
public:
    static constexpr const char* preferenceKey = "caisse.annonce_vocale";

    VoiceAnnouncer(SpeechEngine& engine, DevicePreferences& preferences);

    QCoro::Task<bool> isEnabled();
    QCoro::Task<> setEnabled(bool enabled);
    QCoro::Task<bool> frenchVoiceAvailable();
    // Never fails; callers check isEnabled first.
    QCoro::Task<> announce(QString text);
    QCoro::Task<> stop();

    static QString totalAnnouncement(const QString& currency, double total);
    static QString changeAnnouncement(const QString& currency, double change);

private:
    SpeechEngine& m_engine;
    DevicePreferences& m_preferences;
    LatestRequest m_generation;
};

extern const Provider<SpeechEngine> speechEngineProvider;
extern const Provider<VoiceAnnouncer> voiceAnnouncerProvider;
