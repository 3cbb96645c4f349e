/*
 * Speaks amounts through the speech engine and keeps the on/off choice in the device preferences.
 * Each announcement takes a ticket before it waits for the French voice, and drops out if a later
 * call has outdated that ticket by the time the voice is ready. Speech failures are swallowed
 * here, so they do not reach the awaiting caller.
 */
#include "core/voice/voice_announcer.h"

#include "core/formatting/montant_en_lettres.h"
#include "core/local_db/device_preferences.h"
#include "core/providers/core_providers.h"

VoiceAnnouncer::VoiceAnnouncer(SpeechEngine& engine, DevicePreferences& preferences)
    : m_engine(engine), m_preferences(preferences)
{
}

QCoro::Task<bool> VoiceAnnouncer::isEnabled()
{
    try {
        const int value = co_await m_preferences.readInt(QString::fromLatin1(preferenceKey), 0);
        // Any stored value other than 1 counts as off, and so does a failed read.
        co_return value == 1;
    } catch (...) {
    }
    co_return false;
}

// Unlike in isEnabled, a failed write reaches the awaiting caller.
QCoro::Task<> VoiceAnnouncer::setEnabled(bool enabled)
{
    co_await m_preferences.writeInt(QString::fromLatin1(preferenceKey), enabled ? 1 : 0);
}

QCoro::Task<bool> VoiceAnnouncer::frenchVoiceAvailable()
{
    try {
        co_return co_await m_engine.prepareFrench();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> VoiceAnnouncer::announce(QString text)
{
    // Taken before the first wait, so tickets follow the order of the calls, not the order in
    // which preparations finish.
    const quint64 ticket = m_generation.begin();
    try {
        auto preparing = m_engine.prepareFrench();
        if (!co_await std::move(preparing))
            co_return;
        if (!m_generation.isLatest(ticket))
            co_return; // a newer announcement or a stop came meanwhile
        // Cuts off what is still being spoken, so the new text does not wait behind it.
        co_await m_engine.stop();
        co_await m_engine.speak(text);
    } catch (...) {
        // Speaking is best effort: the announcement is simply not heard.
    }
}

QCoro::Task<> VoiceAnnouncer::stop()
{
    // Comes before the engine's stop, so an announcement still preparing finds its ticket outdated
    // and stays silent.
    m_generation.outdateAll();
    try {
        co_await m_engine.stop();
    } catch (...) {
    }
}

QString VoiceAnnouncer::totalAnnouncement(const QString& currency, double total)
{
    return QStringLiteral("Total : ") + montantEnLettres(currency, total) + QLatin1Char('.');
}

QString VoiceAnnouncer::changeAnnouncement(const QString& currency, double change)
{
    return QStringLiteral("Monnaie à rendre : ") + montantEnLettres(currency, change) + QLatin1Char('.');
}

const Provider<SpeechEngine> speechEngineProvider(
    "speechEngineProvider", [](ProviderContainer&) { return std::make_unique<SystemSpeechEngine>(); });

// The announcer holds both services by reference, so they must outlive it.
const Provider<VoiceAnnouncer> voiceAnnouncerProvider("voiceAnnouncerProvider", [](ProviderContainer& c) {
    return std::make_unique<VoiceAnnouncer>(c.read(speechEngineProvider), c.read(devicePreferencesProvider));
});
