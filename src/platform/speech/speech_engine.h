#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <memory>

// What the announcer needs of a text-to-speech engine.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    // True when a French voice is ready.
    virtual QCoro::Task<bool> prepareFrench() = 0;
    virtual QCoro::Task<> speak(QString text) = 0;
    virtual QCoro::Task<> stop() = 0;
};

// The raw engine under SystemSpeechEngine; calls may throw.
class TextToSpeechBackend
{
public:
    virtual ~TextToSpeechBackend() = default;
    virtual bool isLanguageAvailable(const QString& tag) = 0;
    // The engine's languages as it reports them (texts such as "fr_FR" or "fr-CA", possibly other values).
    virtual QVariantList languages() = 0;
    virtual void setLanguage(const QString& tag) = 0;
    // 0 to 1, 0.5 being the normal pace.
    virtual void setRate(double rate) = 0;
    virtual void speak(const QString& text) = 0;
    virtual void stop() = 0;
};

// The engine over the platform's text-to-speech; prepared once, on first use.
class SystemSpeechEngine : public SpeechEngine
{
public:
    // Without a backend, the Qt text-to-speech engine is used (created on first use).
    explicit SystemSpeechEngine(std::unique_ptr<TextToSpeechBackend> backend = nullptr);
    ~SystemSpeechEngine() override;

    QCoro::Task<bool> prepareFrench() override;
    QCoro::Task<> speak(QString text) override;
    QCoro::Task<> stop() override;

    // The French language to use, or an empty text when the engine has none.
    static QString chooseFrenchLanguage(TextToSpeechBackend& backend);

private:
    TextToSpeechBackend& backend();

    std::unique_ptr<TextToSpeechBackend> m_backend;
    bool m_prepared = false;
};
