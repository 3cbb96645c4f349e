/*
 * Checks spoken announcements at two levels. VoiceAnnouncer runs over a fake engine and a
 * temporary database, which shows its texts, its on/off preference, the dropping of outdated
 * requests and its silence when the engine fails. SystemSpeechEngine runs over a scripted backend,
 * which shows which French voice it picks from what the backend reports. The database is opened
 * before the preferences are built on its helper, and the engine and preferences are declared
 * before the announcer that uses them, so they outlive it.
 */
#include "core/local_db/device_preferences.h"
#include "core/voice/voice_announcer.h"
#include "fake_speech_engine.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>
#include <stdexcept>

namespace tst_voice_announcer {

namespace {

// A backend whose availability checks may throw, with a fixed list of languages.
class ScriptedBackend : public TextToSpeechBackend
{
public:
    // The tag is compared as written, so "fr_FR" does not match "fr-FR" here.
    bool isLanguageAvailable(const QString& tag) override
    {
        if (availabilityThrows)
            throw std::runtime_error("non pris en charge");
        return available.contains(tag);
    }
    // The entries are variants and need not be strings: one row puts the number 42 among the tags.
    QVariantList languages() override { return list; }
    void setLanguage(const QString& tag) override { language = tag; }
    void setRate(double value) override { rate = value; }
    void speak(const QString&) override { }
    void stop() override { }

    bool availabilityThrows = false;
    QStringList available;
    QVariantList list;
    QString language;
    // Starts outside what the test expects, so finding 0.5 later proves that setRate was called.
    double rate = -1;
};

} // namespace

class TestVoiceAnnouncer : public QObject
{
    Q_OBJECT
private slots:
    void texts()
    {
        QCOMPARE(VoiceAnnouncer::totalAnnouncement("XAF", 1500), QStringLiteral("Total : mille cinq cents francs."));
        QVERIFY(VoiceAnnouncer::changeAnnouncement("XAF", 250)
            == (QStringLiteral("Monnaie à rendre : deux cent cinquante francs.")));
    }

    void preferenceOnlyOneMeansOn_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("enabled");
        // -1 stands for no stored value: the test writes only when stored is zero or more.
        QTest::newRow("absent") << -1 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("0") << 0 << false;
    }
    void preferenceOnlyOneMeansOn()
    {
        QFETCH(int, stored);
        QFETCH(bool, enabled);
        TemporaryDatabase db;
        db.open();
        DevicePreferences preferences(db.helper());
        FakeSpeechEngine engine;
        VoiceAnnouncer announcer(engine, preferences);
        // Written after the announcer is built, so the row "1" passes only if isEnabled takes
        // account of a value stored since then.
        if (stored >= 0)
            await(preferences.writeInt(VoiceAnnouncer::preferenceKey, stored));
        QCOMPARE(await(announcer.isEnabled()), enabled);
        // Row "1" goes from on to off and the others from off to on, so both directions are
        // covered, including the replacement of a stored 2 by a valid value.
        await(announcer.setEnabled(!enabled));
        QCOMPARE(await(announcer.isEnabled()), !enabled);
    }

    void newestRequestWins()
    {
        TemporaryDatabase db;
        db.open();
        DevicePreferences preferences(db.helper());
        FakeSpeechEngine engine;
        // Preparation takes time, so an announcement can still be waiting when the next request or
        // the stop arrives.
        engine.prepareDelayMs = 20;
        VoiceAnnouncer announcer(engine, preferences);
        // Both requests are made before either is awaited. Awaiting the first at once would let it
        // be spoken before the second existed.
        auto first = announcer.announce("premier");
        auto second = announcer.announce("second");
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(engine.spoken, QStringList { "second" });

        // stop() also outdates an announcement still being prepared: the list keeps only "second"
        // from before.
        auto late = announcer.announce("trop tard");
        await(announcer.stop());
        await(std::move(late));
        QCOMPARE(engine.spoken, QStringList { "second" });
    }

    void engineFailuresAreSilent()
    {
        TemporaryDatabase db;
        db.open();
        DevicePreferences preferences(db.helper());
        FakeSpeechEngine engine;
        VoiceAnnouncer announcer(engine, preferences);
        engine.hasFrench = false;
        QVERIFY(!await(announcer.frenchVoiceAvailable()));
        // The await is itself a check: an exception leaving announce would fail the test.
        await(announcer.announce("rien"));
        engine.failPrepare = true;
        QVERIFY(!await(announcer.frenchVoiceAvailable()));
        await(announcer.announce("rien"));
        QVERIFY(engine.spoken.isEmpty());
    }

    void frenchLanguageChoice_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QString>("chosen");
        // The engine's preference decides, not the order of the list: "fr" comes first here, yet
        // "fr-FR" is chosen.
        QTest::newRow("fr-FR first") << false << QStringList { "fr", "fr-CM", "fr-FR" } << QVariantList {} << "fr-FR";
        QTest::newRow("fr-CM next") << false << QStringList { "fr", "fr-CM" } << QVariantList {} << "fr-CM";
        QTest::newRow("none available") << false << QStringList { "en-US" } << QVariantList { "en_US" } << "";
        // No preferred tag is available, so the choice comes from languages(), and the tag is
        // passed on as the backend spells it, underscore included.
        QTest::newRow("only fr-CA, asked without error")
            << false << QStringList { "en-US" } << QVariantList { "en_US", "fr_CA" } << "fr_CA";
        QTest::newRow("only fr-BE") << false << QStringList {} << QVariantList { "fr-BE" } << "fr-BE";
        QTest::newRow("only fr-CH") << false << QStringList {} << QVariantList { "de_CH", "fr_CH" } << "fr_CH";
        // From here the availability check throws, and the engine must still find a voice through
        // the list, skipping entries that are not language tags.
        QTest::newRow("list: only fr-CA") << true << QStringList {} << QVariantList { "en_US", 42, "fr-CA" } << "fr-CA";
        QTest::newRow("list: fr_FR preferred")
            << true << QStringList {} << QVariantList { "FR-be", "fr_FR" } << "fr_FR";
        QTest::newRow("list: no French") << true << QStringList {} << QVariantList { "en_GB" } << "";
    }
    void frenchLanguageChoice()
    {
        QFETCH(bool, throws);
        QFETCH(QStringList, available);
        QFETCH(QVariantList, list);
        QFETCH(QString, chosen);
        auto backend = std::make_unique<ScriptedBackend>();
        backend->availabilityThrows = throws;
        backend->available = available;
        backend->list = list;
        // Taken before the move, which leaves the unique_ptr empty. The engine then owns the
        // backend, so the pointer is good for as long as the engine lives.
        ScriptedBackend* raw = backend.get();
        SystemSpeechEngine engine(std::move(backend));
        QCOMPARE(await(engine.prepareFrench()), !chosen.isEmpty());
        // An empty choice means that setLanguage was not called with any tag, and prepareFrench
        // must then answer false.
        QCOMPARE(raw->language, chosen);
        if (!chosen.isEmpty())
            QCOMPARE(raw->rate, 0.5);
    }
};

QUARNET_GUILESS_TEST(TestVoiceAnnouncer)

} // namespace tst_voice_announcer

#include "tst_voice_announcer.moc"
