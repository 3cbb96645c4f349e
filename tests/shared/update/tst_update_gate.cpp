/*
 * Runs the update gate against a fake server and checks what it lays around the application's
 * content: nothing, a banner or a blocking page. A test first sets the server's answer and any
 * stored postponement, then builds the gate, since building it also waits for its check to end.
 * Gates built from one fixture share its database, so a choice made in one is seen by the next.
 * Clicks on download buttons end in a recorder instead of a browser.
 */
#include "app_config.h"
#include "client_du_faux_serveur.h"
#include "core/local_db/device_preferences.h"
#include "shared/update/update_gate.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_update_gate {

namespace {

// Members are built in the order written and destroyed in reverse, and each takes a reference or
// value from the one above, so keep the order. The constructor's body opens the database only
// after the preferences have received its helper.
struct Fixture : ClientDuFauxServeur
{
    TemporaryDatabase database;
    DevicePreferences preferences { database.helper() };
    UpdateRepository repository { api, preferences };
    // Addresses that reached the opener, in order. An empty list after a click means the gate
    // refused the address itself.
    QList<QUrl> opened;
    // What the opener reports back; false plays a device that cannot open the page.
    bool openerWorks = true;

    Fixture() { database.open(); }
    // Call it before gate(), whose check reads this route. A second call sets the answer for gates
    // built afterwards.
    void answer(const QJsonObject& body) { server.on("GET", "/api/app-version", FakeResponse::json(body)); }
    // Returns a gate whose check has ended. The content label becomes a descendant of the gate,
    // and the opener captures this fixture, so a gate must not outlive it. The 16 is the installed
    // version code that the data rows are measured against.
    std::unique_ptr<UpdateGate> gate()
    {
        auto content = new QLabel(QStringLiteral("Écran de connexion"));
        content->setObjectName(QStringLiteral("contenu"));
        auto gate = std::make_unique<UpdateGate>(content, repository, 16, [this](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
        gate->resize(800, 600);
        gate->show();
        // wait() runs the event loop and counts only signals emitted while it waits, so nothing
        // between show() and here may process events, or the end of the check could be missed. A
        // timeout only warns, leaving the test's own checks to fail.
        QSignalSpy done(gate.get(), &UpdateGate::verificationTerminee);
        if (!done.wait(quarnetWaitCeilingMs))
            qWarning("the update check did not end");
        return gate;
    }
};

// A missing label gives a null string, which avoids a crash but compares equal to an empty one, so
// expect real text from it.
QString textOf(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

class TestUpdateGate : public QObject
{
    Q_OBJECT
private slots:
    void whatIsShown_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        // Version code stored as postponed before the gate is built; 0 stores nothing.
        QTest::addColumn<int>("postponed");
        QTest::addColumn<QString>("shown"); // "", "bandeau" or "blocage"
        QTest::newRow("same version") << QJsonObject { { "latestVersionCode", 16 }, { "minimumVersionCode", 0 } } << 0
                                      << "";
        // 17 is above the installed 16, and 16 still reaches the minimum of 10, so the update is
        // offered but not forced.
        QTest::newRow("newer") << QJsonObject { { "latestVersionCode", 17 }, { "minimumVersionCode", 10 } } << 0
                               << "bandeau";
        QTest::newRow("newer, postponed")
            << QJsonObject { { "latestVersionCode", 17 }, { "minimumVersionCode", 10 } } << 17 << "";
        // 16 is under the minimum of 17, so the page blocks even though 18, the very version
        // offered, was postponed.
        QTest::newRow("blocking ignores postponing")
            << QJsonObject { { "latestVersionCode", 18 }, { "minimumVersionCode", 17 } } << 18 << "blocage";
        QTest::newRow("minimum above latest")
            << QJsonObject { { "latestVersionCode", 17 }, { "minimumVersionCode", 20 } } << 0 << "blocage";
        // The minimum of 20 alone would block, but 15 is not newer than 16: with nothing newer to
        // install, the gate stays silent.
        QTest::newRow("latest not newer")
            << QJsonObject { { "latestVersionCode", 15 }, { "minimumVersionCode", 20 } } << 0 << "";
        // A string is not read as a number, even when it holds digits.
        QTest::newRow("code as text") << QJsonObject { { "latestVersionCode", "17" }, { "minimumVersionCode", 0 } } << 0
                                      << "";
        // 16.9 is cut to 16, the installed version. Rounding would give 17 and show a banner.
        QTest::newRow("fraction dropped") << QJsonObject { { "latestVersionCode", 16.9 } } << 0 << "";
    }
    void whatIsShown()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, postponed);
        QFETCH(QString, shown);
        Fixture f;
        if (postponed)
            await(f.preferences.writeInt(UpdateRepository::postponedKey, postponed));
        f.answer(answer);
        auto gate = f.gate();
        QCOMPARE(gate->showsBanner(), shown == "bandeau");
        QCOMPARE(gate->showsBlockingPage(), shown == "blocage");
        // The banner leaves the content in view; only the blocking page hides it.
        QCOMPARE(gate->findChild<QWidget*>("contenu")->isVisible(), shown != "blocage");
    }

    void postponingLastsUntilANewerVersion()
    {
        Fixture f;
        f.answer(
            QJsonObject { { "latestVersionCode", 17 }, { "latestVersionName", "2.1" }, { "minimumVersionCode", 10 } });
        auto gate = f.gate();
        QVERIFY(gate->showsBanner());
        // Postponing stores the offered code, 17, rather than a plain yes or no. That is why the
        // later answer of 18 brings the banner back while 17 stays hidden.
        QTest::mouseClick(gate->findChild<QPushButton*>("mise-a-jour-plus-tard"), Qt::LeftButton);
        QTRY_VERIFY(!gate->showsBanner());
        QCOMPARE(await(f.preferences.readInt(UpdateRepository::postponedKey, 0)), 17);
        QVERIFY(!f.gate()->showsBanner()); // next run
        f.answer(QJsonObject { { "latestVersionCode", 18 }, { "minimumVersionCode", 10 } });
        QVERIFY(f.gate()->showsBanner());
    }

    // The answer leaves out the version's name and the download address: the text then names no
    // version, and the button falls back to the configured page.
    void textsAndDownloadLink()
    {
        Fixture f;
        f.answer(QJsonObject { { "latestVersionCode", 17 } });
        auto gate = f.gate();
        const QStringList texts = [&] {
            QStringList all;
            // Hidden labels are skipped, so the texts found are those a user can read.
            for (auto* label : gate->findChildren<QLabel*>())
                if (label->isVisible())
                    all << label->text();
            return all;
        }();
        QVERIFY(texts.contains("Une nouvelle version de Zelvora est disponible."));
        QVERIFY(texts.contains("Le fichier se télécharge, puis ouvrez-le pour installer."));
        QTest::mouseClick(gate->findChild<QPushButton*>("mise-a-jour-telecharger"), Qt::LeftButton);
        QCOMPARE(f.opened, QList<QUrl> { QUrl(QString::fromLatin1(AppConfig::downloadPageUrl)) });
    }

    void failedLinkShowsTheAddress()
    {
        Fixture f;
        f.openerWorks = false;
        // The minimum of 20 is above 16, so this goes through the blocking page, whose button has
        // its own object name and carries the version's name.
        f.answer(QJsonObject { { "latestVersionCode", 17 }, { "latestVersionName", "3.0" },
            { "minimumVersionCode", 20 }, { "downloadUrl", "https://exemple.test/zelvora" } });
        auto gate = f.gate();
        auto* download = gate->findChild<QPushButton*>("mise-a-jour-obligatoire-telecharger");
        QCOMPARE(download->text(), QStringLiteral("Télécharger la version 3.0"));
        // The address stays hidden until opening has failed, so it must be checked before the
        // click.
        QVERIFY(!gate->findChild<QLabel*>("mise-a-jour-adresse")->isVisible());
        QTest::mouseClick(download, Qt::LeftButton);
        QVERIFY(gate->findChild<QLabel*>("mise-a-jour-adresse")->isVisible());
        QCOMPARE(textOf(gate.get(), "mise-a-jour-adresse"), QStringLiteral("https://exemple.test/zelvora"));
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://exemple.test/zelvora" << true;
        // Schemes compare without regard to case, so HTTP passes like http.
        QTest::newRow("http, upper case") << "HTTP://exemple.test/zelvora" << true;
        QTest::newRow("file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "ms-settings:windowsupdate" << false;
        QTest::newRow("html") << "<a href='file:///etc'>ici</a>" << false;
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        Fixture f;
        f.answer(QJsonObject { { "latestVersionCode", 17 }, { "downloadUrl", address } });
        auto gate = f.gate();
        QTest::mouseClick(gate->findChild<QPushButton*>("mise-a-jour-telecharger"), Qt::LeftButton);
        // The opener works here, so a count of 0 proves that the gate never called it.
        QCOMPARE(f.opened.size(), opens ? 1 : 0);
        if (!opens) {
            auto* detail = gate->findChild<QLabel*>("mise-a-jour-detail");
            QVERIFY(detail);
            // The address comes from the server. As plain text, the html row shows its tags as
            // characters instead of becoming a link.
            QCOMPARE(detail->textFormat(), Qt::PlainText);
            QCOMPARE(detail->text(), QStringLiteral("Ce téléphone n'a pas pu ouvrir la page. Allez sur ") + address);
        }
    }

    // A dropped connection must leave the application usable: no banner and no blocking page.
    void unreachableServerShowsNothing()
    {
        Fixture f;
        f.server.on("GET", "/api/app-version", FakeResponse::dropped());
        auto gate = f.gate();
        QVERIFY(!gate->showsBanner());
        QVERIFY(!gate->showsBlockingPage());
    }
};

QUARNET_TEST(TestUpdateGate)

} // namespace tst_update_gate

#include "tst_update_gate.moc"
