// A shop opening the application in the morning: the application itself (the build the run command gives),
// launched as a fresh process over a device database of 100,000 products with accented names (40,000 variants,
// one in fifty no longer sold), its session read from the keyring of a private D-Bus session, the server out of
// reach, on a display already up (Xvfb) as a user's is. A probe loaded into the process (bench/probe) does what
// the shopkeeper does: the shop chosen in the shop list, "Nouvelle vente" on the home, a scanner's burst at the
// counter; or a shop's hour at the counter after it (its sales queued unsent); or scans timed after sales; or the
// catalogue from the home's menu. The clock starts when the process is launched
// and stops at the counter drawn with its products, at the first scan in the cart, or at the catalogue drawn with
// its list; the CPU the process spent by then is stated beside. Budgets (bench/budget.h): the counter drawn 0.8 s, the
// first scan in the cart 1.2 s, the catalogue drawn 1 s (medians of fresh processes); 200 MB of resident memory
// through the hour, with its 40-line cart and at its peak, what each sale freed back with the system 3 s after it,
// and every allocation served by the application's allocator; each scan after a sale drawn in the cart within 50 ms
// of its instant.
#include "budget.h"
#include "core/local_db/database_helper.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/session/session_store.h"
#include "event_loop_waits.h"
#include "realistic_catalogue.h"
#include "test_tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kProducts = 100'000;
// The product the first scan reads: one in the middle of the catalogue, still sold.
const int kScanned = realistic::sellable(54'321);

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A home of its own for the application (its data, its settings, its keyring), in a D-Bus session of its own
// where a keyring daemon serves the secrets, unlocked; the device database written there once, and the session
// kept in the keyring as a sign-in leaves it.
class ShopOnDisk
{
public:
    ShopOnDisk()
    {
        const QString root = m_home.path();
        for (const char* folder : { "data", "config", "cache", "runtime" })
            QDir(root).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
        startKeyring();
        DatabaseHelper helper;
        DatabaseHelper::setShared(&helper);
        {
            ProviderContainer container;
            realistic::storeOnDevice(container, kProducts);
            await(container.read(sessionStoreProvider)
                      .saveSession(QStringLiteral("access"), QStringLiteral("refresh"), QStringLiteral("org-1"),
                          QStringLiteral("user-1"), QStringLiteral("OWNER"), QStringLiteral("awa@example.com"),
                          QStringLiteral("690000000"), QStringLiteral("Awa"), QStringLiteral("Diallo")));
        }
        DatabaseHelper::setShared(nullptr);
    }

    bool ready() const { return m_keyring; }

private:
    // The daemon forks and stays for the D-Bus session; what it prints is the environment its clients read.
    void startKeyring()
    {
        QProcess daemon;
        daemon.start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
        if (!daemon.waitForStarted())
            return;
        daemon.write(QByteArray::number(qint64(getpid())) + "-bench\n");
        daemon.closeWriteChannel();
        if (!daemon.waitForFinished(30'000))
            return;
        for (const QByteArray& line : daemon.readAllStandardOutput().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                qputenv(line.left(equals).constData(), line.mid(equals + 1));
        }
        m_keyring = daemon.exitCode() == 0;
    }

    QTemporaryDir m_home;
    bool m_keyring = false;
};
std::unique_ptr<ShopOnDisk> g_shop;

// A display as a user has one: up before the application is launched (Xvfb, as the run command gives one),
// started once for every launch; none when Xvfb cannot be started.
class Display
{
public:
    Display()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        // Xvfb writes the number of the display it took on this descriptor once it accepts clients.
        m_server.setChildProcessModifier([pipe] { ::close(pipe[0]); });
        m_server.start(xvfb,
            { QStringLiteral("-displayfd"), QString::number(pipe[1]), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        ::close(pipe[1]);
        QByteArray number;
        char c = 0;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipe[0]);
        if (!number.isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Display()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};
std::unique_ptr<Display> g_display;

// The application launched fresh with the probe asked to measure `what`; its figures, or an "error". On a
// display already up (Xvfb) when `onDisplay` and one can be started, else offscreen.
QJsonObject launch(const QString& what, const QMap<QString, QString>& more = {}, bool onDisplay = false)
{
    if (!g_shop)
        g_shop = std::make_unique<ShopOnDisk>();
    if (!g_shop->ready())
        return { { "error", "no keyring daemon could be started (gnome-keyring-daemon)" } };
    if (onDisplay && !g_display)
        g_display = std::make_unique<Display>();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString display = onDisplay ? g_display->name() : QString();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZELVORA_APP_PROBE));
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    environment.insert(QStringLiteral("ZELVORA_PROBE"), what);
    environment.insert(QStringLiteral("ZELVORA_PROBE_SHOP"), realistic::kShopId);
    environment.insert(QStringLiteral("ZELVORA_PROBE_SCAN"), realistic::barcode(kScanned));
    environment.insert(QStringLiteral("ZELVORA_PROBE_SCAN_NAME"), realistic::name(kScanned));
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 launched = monotonicNs();
    environment.insert(QStringLiteral("ZELVORA_PROBE_LAUNCHED"), QString::number(launched));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZELVORA_APP), {});
    if (!process.waitForFinished(600'000)) {
        process.kill();
        process.waitForFinished();
        return { { "error", "the application did not end" } };
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("zelvora-probe "))
            return QJsonDocument::fromJson(line.mid(14)).object();
    }
    return { { "error",
        QString::fromUtf8("no figures from the application: " + process.readAllStandardError().right(2000)) } };
}

// The figures of a fresh process measuring the counter; none (the benchmark skipped) when it failed or did
// not show every product and add the scanned one.
std::optional<QJsonObject> counterFigures(benchmark::State& state, const QString& what)
{
    const QJsonObject out = launch(what, {}, true);
    if (out.contains("error"))
        state.SkipWithError(out.value("error").toString().toStdString().c_str());
    else if (out.value("rows").toInt() != realistic::sellableCount(kProducts) || !out.value("scanned").toBool())
        state.SkipWithError("the counter did not show every product or did not add the scanned one");
    else
        return out;
    return std::nullopt;
}

double median(QList<double> samples)
{
    return percentile(std::move(samples), 0.5);
}

void BM_ColdStartToCounter(benchmark::State& state)
{
    QList<double> drawn, scanned, shopList, home, cpuDrawn, cpuScanned;
    for (auto _ : state) {
        const std::optional<QJsonObject> out = counterFigures(state, QStringLiteral("counter"));
        if (!out)
            return;
        drawn.append(out->value("drawn_ms").toDouble());
        scanned.append(out->value("scan_ms").toDouble());
        shopList.append(out->value("shop_list_ms").toDouble());
        home.append(out->value("home_ms").toDouble());
        cpuDrawn.append(out->value("cpu_at_drawn_ms").toDouble());
        cpuScanned.append(out->value("cpu_at_scan_ms").toDouble());
        state.SetIterationTime(scanned.last() / 1000.0);
    }
    state.counters["products"] = kProducts;
    budget::atMost(state, "drawn_ms", median(drawn), 800);
    budget::atMost(state, "first_scan_ms", median(scanned), 1200);
    // Where the wait goes: the shop list shown, then the home ready for "Nouvelle vente".
    state.counters["shop_list_shown_ms"] = median(shopList);
    state.counters["home_ready_ms"] = median(home);
    // The CPU the process spent by then, all its threads: beside the wall time, what a busier machine would wait.
    state.counters["cpu_at_drawn_ms"] = median(cpuDrawn);
    state.counters["cpu_at_first_scan_ms"] = median(cpuScanned);
    state.counters["drawn_max_ms"] = *std::max_element(drawn.begin(), drawn.end());
    state.counters["first_scan_max_ms"] = *std::max_element(scanned.begin(), scanned.end());
    state.SetLabel("cold start, 100,000 products offline: counter drawn, first scan in the cart");
}
BENCHMARK(BM_ColdStartToCounter)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ColdStartToCatalogue(benchmark::State& state)
{
    QList<double> drawn;
    double peak = 0;
    for (auto _ : state) {
        const QJsonObject out = launch(QStringLiteral("catalogue"), {}, true);
        if (out.contains("error")) {
            state.SkipWithError(out.value("error").toString().toStdString().c_str());
            return;
        }
        if (out.value("rows").toInt() != realistic::sellableCount(kProducts)) {
            state.SkipWithError("the catalogue did not list every product");
            return;
        }
        drawn.append(out.value("drawn_ms").toDouble());
        peak = std::max(peak, out.value("peak_mb").toDouble());
        state.SetIterationTime(drawn.last() / 1000.0);
    }
    budget::atMost(state, "drawn_ms", median(drawn), 1000);
    state.counters["peak_mb"] = peak;
    state.SetLabel("cold start, 100,000 products offline: catalogue screen drawn");
}
BENCHMARK(BM_ColdStartToCatalogue)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// A shop's hour at the counter in the application itself, on a display where one can be started: 300 scans of
// distinct products in 30 sales of 1 to 40 lines, 50 searches typed between them, a cart held and taken back,
// the counter opened from the home for each customer once the last sale closed it. The memory after every hundred
// scans, with the 40-line cart, after its sale and at the end; budget (bench/budget.h): 200 MB resident with the
// 40-line cart, and at the peak; 3 s after each sale, the counter open again for the next customer, at most 2 MB
// more than on the counter before that customer's cart was filled (what the sale freed is back with the system);
// and nothing held by the C library's own allocator (every allocation, Qt's and SQLite's too, served by the
// application's).
void BM_ShopHourAtCounter(benchmark::State& state)
{
    QStringList codes;
    for (int i = 0; i < 310; ++i)
        codes << realistic::barcode(realistic::sellable(i * 311 + 7));
    QStringList searches;
    for (int i = 0; i < 50; ++i)
        searches << realistic::name(realistic::sellable(i * 1'999 + 3)).left(4);
    QString allocator;
    for (auto _ : state) {
        const QJsonObject out = launch(QStringLiteral("hour"),
            { { QStringLiteral("ZELVORA_PROBE_CODES"), codes.join(QLatin1Char(',')) },
                { QStringLiteral("ZELVORA_PROBE_SEARCHES"), searches.join(QLatin1Char(',')) } },
            true);
        if (out.contains("error")) {
            state.SkipWithError(out.value("error").toString().toStdString().c_str());
            return;
        }
        if (out.value("scans").toInt() != 300 || out.value("searches").toInt() != 50) {
            state.SkipWithError("the hour did not make its 300 scans and 50 searches");
            return;
        }
        // Every resident figure the hour noted, in its order.
        for (auto it = out.constBegin(); it != out.constEnd(); ++it) {
            if (it.key().startsWith(QLatin1String("resident_"))
                && it.key() != QLatin1String("resident_with_40_lines_mb"))
                state.counters[it.key().toStdString()] = it.value().toDouble();
        }
        budget::atMost(state, "resident_with_40_lines_mb", out.value("resident_with_40_lines_mb").toDouble(), 200);
        budget::atMost(state, "peak_mb", out.value("peak_mb").toDouble(), 200);
        // What a sale left held 3 s later, beyond what the counter held before that customer's cart was filled, at
        // the most of the hour's sales: memory kept from the system once freed shows in the sales that take more.
        budget::atMost(state, "held_3_s_after_sale_mb", out.value("held_3_s_after_sale_mb").toDouble(), 2);
        budget::atMost(state, "c_library_heap_mb", out.value("c_library_heap_mb").toDouble(), 1);
        for (const char* figure :
            { "allocator_allocated_mb", "allocator_resident_mb", "counters_opened", "peak_at_scan_mb" })
            if (out.contains(QLatin1String(figure)))
                state.counters[figure] = out.value(QLatin1String(figure)).toDouble();
        allocator = out.value("allocator").toString();
        state.SetIterationTime(out.value("scan_ms").toDouble() / 1000.0);
    }
    state.SetLabel(QStringLiteral("memory, a shop's hour at the counter on 100,000 products (%1, %2 allocator)")
                       .arg(!g_display || g_display->name().isEmpty() ? "offscreen" : "on a display", allocator)
                       .toStdString());
}
BENCHMARK(BM_ShopHourAtCounter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The next customer's first article after a sale, in the application itself on a display where one can be
// started: a cart of 40 lines, then of 400, paid in cash and its receipt closed with « Terminer », the counter
// opened again from the home when that closed it, then the scanner's burst at 0.5, 0.9, 1.0, 1.1, 1.2, 1.5, 2
// and 5 s after the tap, on the real clock, twice each. Budget (bench/budget.h): each scan's line drawn in the
// cart within 50 ms of the instant it was planned for, whatever the sale before and the pause after it.
void BM_ScanAfterSale(benchmark::State& state)
{
    constexpr int kRounds = 2;
    constexpr int kGaps = 8;
    QStringList codes;
    for (int i = 0; codes.size() < 399; ++i)
        if (realistic::sellable(i * 211 + 13) != kScanned)
            codes << realistic::barcode(realistic::sellable(i * 211 + 13));
    for (auto _ : state) {
        const QJsonObject out = launch(QStringLiteral("after-sale"),
            { { QStringLiteral("ZELVORA_PROBE_CODES"), codes.join(QLatin1Char(',')) },
                { QStringLiteral("ZELVORA_PROBE_ROUNDS"), QString::number(kRounds) } },
            true);
        if (out.contains("error")) {
            state.SkipWithError(out.value("error").toString().toStdString().c_str());
            return;
        }
        if (out.value("timed_scans").toInt() != 2 * kGaps * kRounds) {
            state.SkipWithError("not every scan after a sale was timed");
            return;
        }
        double longest = 0;
        for (auto it = out.constBegin(); it != out.constEnd(); ++it) {
            if (!it.key().startsWith(QLatin1String("wait_at_")))
                continue;
            budget::atMost(state, it.key().toStdString(), it.value().toDouble(), 50);
            longest = std::max(longest, it.value().toDouble());
        }
        state.counters["counters_opened"] = out.value("counters_opened").toDouble();
        // How late the interface took the first key of a scan, beside the wait: the part no work of the scan's own
        // explains.
        state.counters["first_key_late_max_ms"] = out.value("first_key_late_max_ms").toDouble();
        state.SetIterationTime(longest / 1000.0);
    }
    state.SetLabel("a scan after a sale of 40 and of 400 lines, 100,000 products: its line drawn from its instant");
}
BENCHMARK(BM_ScanAfterSale)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application's keyring lives on a D-Bus session: without one of its own, this program starts again in one.
    if (qEnvironmentVariableIsEmpty("ZELVORA_BENCH_SESSION")) {
        setenv("ZELVORA_BENCH_SESSION", "1", 1);
        std::vector<char*> arguments { const_cast<char*>("dbus-run-session"), const_cast<char*>("--") };
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execvp("dbus-run-session", arguments.data());
        perror("dbus-run-session");
        return 1;
    }
    QCoreApplication app(argc, argv);
    // The application's names: its keyring entry and its data folder are found by them.
    QCoreApplication::setApplicationName(QStringLiteral("Zelvora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvora"));
    const int status = budget::runAll(argc, argv);
    g_display.reset();
    g_shop.reset();
    return status;
}
