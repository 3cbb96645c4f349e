// Loaded into the application's own process (LD_PRELOAD) by bench_cold_start, it does what a shopkeeper does
// after a launch and notes when each thing was on screen: the shop chosen in the shop list, "Nouvelle vente" on
// the home, the counter drawn with its products, a scanner's burst until the product is in the cart; then, asked
// for, a shop's hour of sales, scans timed after sales, or the catalogue from the home's menu. After each sale
// the cashier opens the counter again from the home's "Nouvelle vente" when « Terminer » closed it. It reads the
// screens only through what Qt gives by name (object names, class names, properties, signals), never the
// application's own classes: the process is the application as the run command builds it.
//
// ZELVORA_PROBE            "counter", "hour", "after-sale" or "catalogue"; nothing happens without it
// ZELVORA_PROBE_LAUNCHED   the launch instant, CLOCK_MONOTONIC in ns, taken by the parent
// ZELVORA_PROBE_SHOP       the shop's id in the shop list
// ZELVORA_PROBE_SCAN       the code the scanner types, and ZELVORA_PROBE_SCAN_NAME the product it names
// ZELVORA_PROBE_CODES      for "hour" and "after-sale": the codes that fill the carts, comma-separated, each a
//                          product of its own, never the one of ZELVORA_PROBE_SCAN
// ZELVORA_PROBE_SEARCHES   for "hour": the texts typed in the search, comma-separated
// ZELVORA_PROBE_ROUNDS     for "after-sale": how many sales each gap is timed after (2 when not given)
// The figures go to standard output as one line: "zelvora-probe {json}"; then the application quits.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Each step's ceiling: past it the run fails rather than waits for ever.
constexpr qint64 kStepCeilingMs = 120'000;
// What a change leaves running is given this long before memory is read.
constexpr qint64 kSettleMs = 500;
// How long after a sale its freed memory must be back with the system.
constexpr qint64 kGivenBackMs = 3'000;
// When the next customer's first article is scanned after « Terminer », in ms: around the pause a cashier
// takes between customers, and well after it.
constexpr int kScanGapsMs[] = { 500, 900, 1'000, 1'100, 1'200, 1'500, 2'000, 5'000 };

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The CPU time the process has spent so far, all its threads, user and system, in milliseconds.
double cpuMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th of them.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The memory the C library's own allocator holds: none when another allocator serves every allocation of the
// process, Qt's and SQLite's included.
double cLibraryHeapMb()
{
    const struct mallinfo2 held = mallinfo2();
    return double(held.arena + held.hblkhd) / (1024.0 * 1024.0);
}

// The allocator that serves the process, known by what it exports, with what it says it holds.
void noteAllocator(QJsonObject& out)
{
    using Mallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    const auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    if (!mallctl) {
        out[QStringLiteral("allocator")] = QStringLiteral("the C library's");
        return;
    }
    const char* version = nullptr;
    size_t size = sizeof(version);
    mallctl("version", &version, &size, nullptr, 0);
    out[QStringLiteral("allocator")] = QStringLiteral("jemalloc ") + QString::fromLatin1(version ? version : "");
    // Its statistics are those of the last epoch.
    uint64_t epoch = 1;
    size = sizeof(epoch);
    mallctl("epoch", &epoch, &size, &epoch, size);
    for (const char* name : { "stats.allocated", "stats.resident" }) {
        size_t bytes = 0;
        size = sizeof(bytes);
        if (mallctl(name, &bytes, &size, nullptr, 0) == 0)
            out[QStringLiteral("allocator_") + QString::fromLatin1(name + 6) + QStringLiteral("_mb")]
                = double(bytes) / (1024.0 * 1024.0);
    }
}

// A widget on screen with this object name, in any window.
QWidget* shown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->objectName() == name)
            return window;
        for (QWidget* w : window->findChildren<QWidget*>(name)) {
            if (w->isVisible())
                return w;
        }
    }
    return nullptr;
}

// A widget on screen of this class (its meta-object's name).
QWidget* shownOfClass(const char* className)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)
                return w;
        }
    }
    return nullptr;
}

// The instant a cart line naming a product is first painted.
class LineDrawn : public QObject
{
public:
    explicit LineDrawn(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
    ~LineDrawn() override { qApp->removeEventFilter(this); }
    std::optional<qint64> ns() const { return m_ns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_ns && event->type() == QEvent::Paint && qstrcmp(watched->metaObject()->className(), "CartLineTile") == 0
            && watched->property("displayName").toString() == m_name)
            m_ns = monotonicNs();
        return false;
    }

private:
    QString m_name;
    std::optional<qint64> m_ns;
};

class Probe : public QObject
{
public:
    explicit Probe(QObject* parent) : QObject(parent)
    {
        m_mode = qEnvironmentVariable("ZELVORA_PROBE");
        m_launchedNs = qEnvironmentVariable("ZELVORA_PROBE_LAUNCHED").toLongLong();
        m_shop = qEnvironmentVariable("ZELVORA_PROBE_SHOP");
        m_scan = qEnvironmentVariable("ZELVORA_PROBE_SCAN");
        m_scanName = qEnvironmentVariable("ZELVORA_PROBE_SCAN_NAME");
        m_step.start();
        // A precise 2 ms look: what is on screen is seen within that of being there.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

private:
    enum class Step { shopList, home, counter, cart, menu, catalogue, end };

    double sinceLaunchMs() const { return double(monotonicNs() - m_launchedNs) / 1e6; }

    void next(Step step)
    {
        m_at = step;
        m_step.restart();
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    void look()
    {
        if (m_at != Step::end && m_step.elapsed() > kStepCeilingMs)
            return fail(QStringLiteral("nothing came at step %1").arg(int(m_at)));
        switch (m_at) {
        case Step::shopList:
            if (QWidget* card = shown(QStringLiteral("boutique-") + m_shop)) {
                m_out[QStringLiteral("shop_list_ms")] = sinceLaunchMs();
                click(card);
                next(Step::home);
            }
            return;
        case Step::home:
            if (m_mode == QLatin1String("catalogue")) {
                if (QWidget* more = shown(QStringLiteral("menu-plus")); more && more->isEnabled()) {
                    m_out[QStringLiteral("home_ms")] = sinceLaunchMs();
                    click(more);
                    next(Step::menu);
                }
            } else if (QWidget* sale = shown(QStringLiteral("nouvelle-vente")); sale && sale->isEnabled()) {
                m_out[QStringLiteral("home_ms")] = sinceLaunchMs();
                m_out[QStringLiteral("resident_at_home_mb")] = statusMb("VmRSS");
                click(sale);
                ++m_countersOpened;
                next(Step::counter);
            }
            return;
        case Step::counter:
            return lookAtCounter();
        case Step::cart:
            return lookAtCart();
        case Step::menu:
            if (QWidget* sheet = shown(QStringLiteral("menu-plus-feuille"))) {
                for (QAbstractButton* entry :
                    sheet->findChildren<QAbstractButton*>(QStringLiteral("menu-plus-entree"))) {
                    if (entry->isVisible() && entry->text() == QLatin1String("Catalogue")) {
                        click(entry);
                        next(Step::catalogue);
                        return;
                    }
                }
            }
            return;
        case Step::catalogue:
            return lookAtCatalogue();
        case Step::end:
            return;
        }
    }

    void lookAtCounter()
    {
        if (!shownOfClass("NewSaleScreen"))
            return;
        QWidget* grid = shown(QStringLiteral("product-list"));
        if (!grid || grid->property("itemCount").toInt() == 0)
            return;
        QCoreApplication::processEvents();
        grid->window()->repaint();
        m_out[QStringLiteral("drawn_ms")] = sinceLaunchMs();
        m_out[QStringLiteral("cpu_at_drawn_ms")] = cpuMs();
        m_out[QStringLiteral("resident_at_counter_mb")] = statusMb("VmRSS");
        m_out[QStringLiteral("rows")] = grid->property("itemCount").toInt();
        auto* search = qobject_cast<QLineEdit*>(shown(QStringLiteral("recherche-produit")));
        if (!search)
            return fail(QStringLiteral("the counter has no search field"));
        search->setFocus();
        // A scanner's keys come together, then its Enter.
        for (const QChar c : std::as_const(m_scan))
            QTest::keyClick(search, c.toLatin1());
        QTest::keyClick(search, Qt::Key_Return);
        next(Step::cart);
    }

    void lookAtCart()
    {
        QWidget* line = shownOfClass("CartLineTile");
        if (!line)
            return;
        m_out[QStringLiteral("scan_ms")] = sinceLaunchMs();
        m_out[QStringLiteral("cpu_at_scan_ms")] = cpuMs();
        m_out[QStringLiteral("scanned")] = line->property("displayName").toString() == m_scanName;
        m_out[QStringLiteral("peak_at_scan_mb")] = statusMb("VmHWM");
        if (m_mode != QLatin1String("hour") && m_mode != QLatin1String("after-sale"))
            return finish();
        // The sales run as a cashier's sequence of their own; the look every 2 ms stops meanwhile.
        next(Step::end);
        m_timer.stop();
        QTimer::singleShot(0, this, [this] {
            if (m_mode == QLatin1String("hour"))
                runHour();
            else
                runScansAfterSales();
        });
    }

    void lookAtCatalogue()
    {
        QWidget* screen = shownOfClass("CatalogScreen");
        if (!screen)
            return;
        watchLoads(screen, "chargementTermine()");
        QWidget* list = shown(QStringLiteral("liste-produits"));
        if (!m_drawn) {
            if (!list || list->property("itemCount").toInt() == 0)
                return;
            QCoreApplication::processEvents();
            list->window()->repaint();
            m_out[QStringLiteral("drawn_ms")] = sinceLaunchMs();
            m_out[QStringLiteral("rows")] = list->property("itemCount").toInt();
            m_drawn = true;
            m_step.restart();
        }
        // Its load's end, or a while after the list drawn when that end came before it was watched.
        if ((loads() > 0 || m_step.elapsed() > 3'000) && !m_settling.isValid())
            m_settling.start();
        if (m_settling.isValid() && m_settling.elapsed() >= kSettleMs) {
            m_out[QStringLiteral("peak_mb")] = statusMb("VmHWM");
            finish();
        }
    }

    // The event loop turned until `ready` holds, what it deletes later deleted as the application's own loop
    // would; false past the step's ceiling. The interface thread sleeps between events as in the application's
    // own loop, woken every millisecond to look: a loop that never sleeps would have it compete for the CPU as no
    // application does.
    bool waitUntil(const std::function<bool()>& ready)
    {
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        look.start(1);
        QElapsedTimer waited;
        waited.start();
        while (!ready()) {
            if (waited.elapsed() > kStepCeilingMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // What the screens left running given a moment, then the memory resident now.
    double settledResidentMb()
    {
        QElapsedTimer quiet;
        quiet.start();
        waitUntil([&] { return quiet.elapsed() >= kSettleMs; });
        return statusMb("VmRSS");
    }

    int cartLines() const
    {
        QWidget* list = shown(QStringLiteral("cart-list"));
        if (!list)
            return 0;
        int lines = 0;
        for (QWidget* w : list->findChildren<QWidget*>())
            lines += w->isVisible() && qstrcmp(w->metaObject()->className(), "CartLineTile") == 0;
        return lines;
    }

    // `name` tapped once shown and enabled; the instant of the tap in `tappedNs` when asked.
    bool clickWhenShown(const QString& name, qint64* tappedNs = nullptr)
    {
        QWidget* w = nullptr;
        if (!waitUntil([&] {
                w = shown(name);
                return w && w->isEnabled();
            }))
            return false;
        if (tappedNs)
            *tappedNs = monotonicNs();
        click(w);
        return true;
    }

    // On the home, the counter closed: its "Nouvelle vente" tapped, as the cashier does for the next customer.
    bool openCounterFromTheHome()
    {
        if (shownOfClass("NewSaleScreen"))
            return false;
        QWidget* sale = shown(QStringLiteral("nouvelle-vente"));
        if (!sale || !sale->isEnabled())
            return false;
        click(sale);
        ++m_countersOpened;
        return true;
    }

    // The counter ready for the next customer: on screen with its products and an empty cart, opened again from
    // the home when the sale closed it.
    bool counterForNextCustomer()
    {
        bool opened = false;
        return waitUntil([&] {
            if (!opened)
                opened = openCounterFromTheHome();
            QWidget* grid = shown(QStringLiteral("product-list"));
            return shownOfClass("NewSaleScreen") && shown(QStringLiteral("recherche-produit")) && cartLines() == 0
                && grid && grid->property("itemCount").toInt() > 0;
        });
    }

    // A scanner's burst and its Enter, until its line is in the cart.
    bool scan(const QString& code)
    {
        auto* search = qobject_cast<QLineEdit*>(shown(QStringLiteral("recherche-produit")));
        if (!search)
            return false;
        const int before = cartLines();
        search->setFocus();
        for (const QChar c : code)
            QTest::keyClick(search, c.toLatin1());
        QTest::keyClick(search, Qt::Key_Return);
        return waitUntil([&] { return cartLines() == before + 1; });
    }

    // The scanner's burst of the first scan's code at `plannedNs`, the counter opened again from the home first
    // when the sale closed it: the wait from that instant until its line was drawn in the cart, in ms; none
    // when it never was.
    std::optional<double> scanAt(qint64 plannedNs)
    {
        bool opened = false;
        QLineEdit* search = nullptr;
        // The keys go where the cashier's scanner sends them once the counter is there to take them.
        if (!waitUntil([&] {
                if (!opened)
                    opened = openCounterFromTheHome();
                search = shownOfClass("NewSaleScreen")
                    ? qobject_cast<QLineEdit*>(shown(QStringLiteral("recherche-produit")))
                    : nullptr;
                return search && monotonicNs() >= plannedNs;
            }))
            return std::nullopt;
        const LineDrawn drawn(m_scanName);
        m_lateMs = std::max(m_lateMs, double(monotonicNs() - plannedNs) / 1e6);
        search->setFocus();
        for (const QChar c : std::as_const(m_scan))
            QTest::keyClick(search, c.toLatin1());
        QTest::keyClick(search, Qt::Key_Return);
        if (!waitUntil([&] { return drawn.ns().has_value(); }))
            return std::nullopt;
        return double(*drawn.ns() - plannedNs) / 1e6;
    }

    // A name typed a key at a time, its products found, then the search emptied.
    bool typeSearch(const QString& text)
    {
        auto* search = qobject_cast<QLineEdit*>(shown(QStringLiteral("recherche-produit")));
        QWidget* grid = shown(QStringLiteral("product-list"));
        if (!search || !grid)
            return false;
        const int all = grid->property("itemCount").toInt();
        search->setFocus();
        for (const QChar c : text) {
            // A key with its text, accented letters included, as the keyboard gives it.
            const auto key
                = c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(search, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(search, &release);
            QCoreApplication::processEvents();
        }
        if (!waitUntil([&] { return grid->property("itemCount").toInt() < all; }))
            return false;
        search->clear();
        return waitUntil([&] { return grid->property("itemCount").toInt() == all; });
    }

    // The cart paid in cash and its receipt closed with « Terminer »; the instant of that tap.
    std::optional<qint64> payAndClose()
    {
        qint64 closedNs = 0;
        if (!clickWhenShown(QStringLiteral("passer-au-paiement"))
            || !clickWhenShown(QStringLiteral("paiement-confirmer"))
            || !clickWhenShown(QStringLiteral("ticket-terminer"), &closedNs))
            return std::nullopt;
        return closedNs;
    }

    // The cart sold, then the counter ready for the next customer.
    bool sell()
    {
        if (!payAndClose())
            return false;
        m_soldAt.start();
        return counterForNextCustomer();
    }

    // A shop's hour at the counter: 30 sales of 1 to 40 lines, 300 scans in all, 50 searches typed between
    // them, one cart held then taken back and sold; the counter opened again for each customer when the last
    // sale closed it. Each customer steps up a moment after the last receipt: 3 s after it, what the sale freed
    // must be back with the system, the memory no more than before that customer's cart was filled.
    void runHour()
    {
        const QStringList codes = qEnvironmentVariable("ZELVORA_PROBE_CODES").split(QLatin1Char(','));
        const QStringList searches = qEnvironmentVariable("ZELVORA_PROBE_SEARCHES").split(QLatin1Char(','));
        // The first scan, already in the cart, is the first of the first sale.
        int scans = 1;
        int searched = 0;
        m_out[QStringLiteral("resident_at_first_scan_mb")] = settledResidentMb();
        const auto noteHundreds = [&] {
            if (scans % 100 == 0)
                m_out[QStringLiteral("resident_at_%1_scans_mb").arg(scans)] = settledResidentMb();
        };
        QList<int> sizes;
        for (int i = 0; i < 30; ++i)
            sizes.append(i == 12 ? 40 : 1 + (i * 7) % 16);
        int total = 0;
        for (int size : std::as_const(sizes))
            total += size;
        sizes.last() += 300 - total; // 300 scans in all
        // What each sale left held 3 s after it, beyond the memory before its cart was filled; the first
        // customer's cart began with the launch.
        double heldMost = -1e9;
        for (int sale = 0; sale < sizes.size(); ++sale) {
            const double before = settledResidentMb();
            if (sizes.at(sale) == 40)
                m_out[QStringLiteral("resident_before_40_line_cart_mb")] = before;
            for (int line = sale == 0 ? 1 : 0; line < sizes.at(sale); ++line) {
                if (scans >= codes.size())
                    return fail(QStringLiteral("fewer codes than scans"));
                if (!scan(codes.at(scans)))
                    return fail(QStringLiteral("scan %1 did not reach the cart").arg(scans));
                ++scans;
                noteHundreds();
            }
            if (sizes.at(sale) == 40)
                m_out[QStringLiteral("resident_with_40_lines_mb")] = settledResidentMb();
            if (sale == 5) {
                // This customer's cart is held while the next is served, then taken back.
                if (!clickWhenShown(QStringLiteral("mettre-en-attente"))
                    || !clickWhenShown(QStringLiteral("mettre-de-cote"))
                    || !waitUntil([&] { return cartLines() == 0; }))
                    return fail(QStringLiteral("the cart was not held"));
                m_heldLines = sizes.at(sale);
                continue;
            }
            if (!sell())
                return fail(QStringLiteral("sale %1 was not made").arg(sale + 1));
            if (m_heldLines > 0) {
                if (!clickWhenShown(QStringLiteral("paniers-en-attente-bouton")))
                    return fail(QStringLiteral("no held cart to take back"));
                QWidget* resume = nullptr;
                if (!waitUntil([&] {
                        QWidget* sheet = shown(QStringLiteral("paniers-en-attente"));
                        for (QWidget* w : sheet ? sheet->findChildren<QWidget*>() : QList<QWidget*>())
                            if (w->isVisible() && w->objectName().startsWith(QStringLiteral("reprendre-panier-")))
                                resume = w;
                        return resume != nullptr;
                    }))
                    return fail(QStringLiteral("the held cart is not listed"));
                click(resume);
                if (!waitUntil([&] { return cartLines() == m_heldLines; }) || !sell())
                    return fail(QStringLiteral("the held cart was not sold"));
                m_heldLines = 0;
            }
            if (sizes.at(sale) == 40)
                m_out[QStringLiteral("resident_after_40_line_sale_mb")] = settledResidentMb();
            waitUntil([&] { return m_soldAt.elapsed() >= kGivenBackMs; });
            const double after = statusMb("VmRSS");
            if (sizes.at(sale) == 40)
                m_out[QStringLiteral("resident_3_s_after_40_line_sale_mb")] = after;
            if (sale > 0)
                heldMost = std::max(heldMost, after - before);
            for (int k = 0; k < 2 && searched < 50 && searched < searches.size(); ++k) {
                if (!typeSearch(searches.at(searched)))
                    return fail(QStringLiteral("search %1 found nothing").arg(searched + 1));
                ++searched;
            }
        }
        m_out[QStringLiteral("held_3_s_after_sale_mb")] = heldMost;
        m_out[QStringLiteral("scans")] = scans;
        m_out[QStringLiteral("searches")] = searched;
        m_out[QStringLiteral("counters_opened")] = m_countersOpened;
        m_out[QStringLiteral("resident_at_end_mb")] = settledResidentMb();
        m_out[QStringLiteral("peak_mb")] = statusMb("VmHWM");
        m_out[QStringLiteral("c_library_heap_mb")] = cLibraryHeapMb();
        noteAllocator(m_out);
        finish();
    }

    // The next customer's first article scanned at each gap after « Terminer » on a sale of 40 lines, then of
    // 400: its wait from the instant planned until its line is drawn, the longest of the rounds for each gap.
    void runScansAfterSales()
    {
        const QStringList codes = qEnvironmentVariable("ZELVORA_PROBE_CODES").split(QLatin1Char(','));
        const int rounds = std::max(1, qEnvironmentVariableIntValue("ZELVORA_PROBE_ROUNDS"));
        int timed = 0;
        for (const int lines : { 40, 400 }) {
            if (codes.size() < lines - 1)
                return fail(QStringLiteral("fewer codes than a cart's lines"));
            for (int round = 0; round < rounds; ++round) {
                for (const int gapMs : kScanGapsMs) {
                    // The line the last timed scan put in the cart, then the others.
                    for (int line = cartLines(); line < lines; ++line)
                        if (!scan(codes.at(line - 1)))
                            return fail(QStringLiteral("a line of the %1-line cart did not reach it").arg(lines));
                    const std::optional<qint64> closedNs = payAndClose();
                    if (!closedNs)
                        return fail(QStringLiteral("the %1-line sale was not made").arg(lines));
                    const std::optional<double> waited = scanAt(*closedNs + qint64(gapMs) * 1'000'000);
                    if (!waited)
                        return fail(QStringLiteral("the scan %1 ms after a sale did not reach the cart").arg(gapMs));
                    const QString key = QStringLiteral("wait_at_%1_ms_after_%2_lines_ms").arg(gapMs).arg(lines);
                    m_out[key] = std::max(m_out.value(key).toDouble(), *waited);
                    ++timed;
                }
            }
        }
        m_out[QStringLiteral("timed_scans")] = timed;
        m_out[QStringLiteral("first_key_late_max_ms")] = m_lateMs;
        m_out[QStringLiteral("counters_opened")] = m_countersOpened;
        finish();
    }

    // Counts the screen's signal, known by its name, from now on.
    void watchLoads(QWidget* screen, const char* signal)
    {
        if (m_watched == screen)
            return;
        m_watched = screen;
        m_loads = std::make_unique<QSignalSpy>(screen, QByteArray("2" + QByteArray(signal)).constData());
    }
    int loads() const { return m_loads ? int(m_loads->count()) : 0; }

    void finish()
    {
        next(Step::end);
        m_timer.stop();
        const QByteArray line = "zelvora-probe " + QJsonDocument(m_out).toJson(QJsonDocument::Compact) + '\n';
        fwrite(line.constData(), 1, size_t(line.size()), stdout);
        fflush(stdout);
        QCoreApplication::exit(m_out.contains(QStringLiteral("error")) ? 1 : 0);
    }

    void fail(const QString& why)
    {
        m_out = QJsonObject { { QStringLiteral("error"), why } };
        finish();
    }

    QString m_mode;
    qint64 m_launchedNs = 0;
    QString m_shop;
    QString m_scan;
    QString m_scanName;
    QTimer m_timer;
    Step m_at = Step::shopList;
    QElapsedTimer m_step;
    QElapsedTimer m_settling;
    QJsonObject m_out;
    bool m_drawn = false;
    QPointer<QWidget> m_watched;
    std::unique_ptr<QSignalSpy> m_loads;
    int m_heldLines = 0;
    int m_countersOpened = 0;
    QElapsedTimer m_soldAt;
    // How late the scanner's first key after a sale was taken by the interface, at the most.
    double m_lateMs = 0;
};

void startProbe()
{
    if (qEnvironmentVariableIsEmpty("ZELVORA_PROBE") || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Started once the event loop runs: the application's own start comes first, as without the probe.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { new Probe(QCoreApplication::instance()); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
