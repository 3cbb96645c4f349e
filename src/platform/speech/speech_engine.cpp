/*
 * Speaks French through a text-to-speech backend, by default Qt's, created at the first call that
 * needs it. prepareFrench() picks a language and sets the pace; speak() and stop() go straight to
 * the backend, so it must be called first for a French voice.
 */
#include "platform/speech/speech_engine.h"

#include <QLocale>
#include <QTextToSpeech>

namespace {

// Qt's engine: availability is read from its locales, rate -1..1 with 0 as the normal pace.
class QtTextToSpeechBackend : public TextToSpeechBackend
{
public:
    bool isLanguageAvailable(const QString& tag) override
    {
        const QString wanted = tag.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        for (const QLocale& locale : m_engine.availableLocales()) {
            const QString name = locale.bcp47Name().toLower();
            // Both spellings are compared because the bcp47 name may leave out the usual
            // territory: a French voice can answer to "fr" as well as to "fr-fr".
            const QString full = locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
            if (name == wanted || full == wanted)
                return true;
        }
        return false;
    }
    QVariantList languages() override
    {
        QVariantList list;
        for (const QLocale& locale : m_engine.availableLocales())
            list << locale.name();
        return list;
    }
    void setLanguage(const QString& tag) override { m_engine.setLocale(QLocale(tag)); }
    // Maps 0..1 onto Qt's -1..1: 0 gives -1, 0.5 gives 0 and 1 gives 1.
    void setRate(double rate) override { m_engine.setRate(rate * 2.0 - 1.0); }
    void speak(const QString& text) override { m_engine.say(text); }
    void stop() override { m_engine.stop(); }

private:
    QTextToSpeech m_engine;
};

} // namespace

SystemSpeechEngine::SystemSpeechEngine(std::unique_ptr<TextToSpeechBackend> backend) : m_backend(std::move(backend))
{
}

SystemSpeechEngine::~SystemSpeechEngine() = default;

TextToSpeechBackend& SystemSpeechEngine::backend()
{
    if (!m_backend)
        m_backend = std::make_unique<QtTextToSpeechBackend>();
    return *m_backend;
}

QString SystemSpeechEngine::chooseFrenchLanguage(TextToSpeechBackend& backend)
{
    try {
        for (const QString& tag : { QStringLiteral("fr-FR"), QStringLiteral("fr-CM"), QStringLiteral("fr") }) {
            if (backend.isLanguageAvailable(tag))
                return tag;
        }
    } catch (...) {
        // Asking failed: read the engine's list instead.
    }
    // None of those: a machine with only a Canadian, Belgian or Swiss voice still has French in its list.
    QStringList french;
    for (const QVariant& entry : backend.languages()) {
        if (entry.typeId() == QMetaType::QString
            && entry.toString().startsWith(QLatin1String("fr"), Qt::CaseInsensitive))
            french << entry.toString();
    }
    // France is preferred here too: from "fr_CA" and "fr_FR" the second is chosen, returned in the
    // engine's own spelling.
    for (const QString& language : std::as_const(french)) {
        if (language.toLower().replace(QLatin1Char('_'), QLatin1Char('-')) == QLatin1String("fr-fr"))
            return language;
    }
    // Empty when the list is, which prepareFrench() reports as false.
    return french.value(0);
}

QCoro::Task<bool> SystemSpeechEngine::prepareFrench()
{
    if (m_prepared)
        co_return true;
    const QString language = chooseFrenchLanguage(backend());
    if (language.isEmpty())
        co_return false;
    backend().setLanguage(language);
    backend().setRate(0.5);
    // Set only after success, so a call that found no French voice searches again next time.
    m_prepared = true;
    co_return true;
}

QCoro::Task<> SystemSpeechEngine::speak(QString text)
{
    backend().speak(text);
    co_return;
}

QCoro::Task<> SystemSpeechEngine::stop()
{
    backend().stop();
    co_return;
}
