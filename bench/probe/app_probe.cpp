// Loaded into the application's own process (LD_PRELOAD) by bench_cold_start, it does what a shopkeeper does
// after a launch and notes when each thing was on screen: the shop chosen in the shop list, "Nouvelle vente" on
// the home, the counter drawn with its products, a scanner's burst until the product is in the cart; then, asked
// for, a sale paid in cash and the counter's reloads after it, or the catalogue from the home's menu. It reads the
// screens only through what Qt gives by name (object names, class names, properties, signals), never the
// application's own classes: the process is the application as the run command builds it.
//
// ZELVORA_PROBE            "counter", "sale", "hour" or "catalogue"; nothing happens without it
// ZELVORA_PROBE_LAUNCHED   the launch instant, CLOCK_MONOTONIC in ns, taken by the parent
// ZELVORA_PROBE_SHOP       the shop's id in the shop list
// ZELVORA_PROBE_SCAN       the code the scanner types, and ZELVORA_PROBE_SCAN_NAME the product it names
// ZELVORA_PROBE_CODES      for "hour": the codes of the hour's scans, comma-separated, each a product of its own
// ZELVORA_PROBE_SEARCHES   for "hour": the texts typed in the search, comma-separated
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
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Each step's ceiling: past it the run fails rather than waits for ever.
constexpr qint64 kStepCeilingMs = 120'000;
// What a change leaves running is given this long before memory is read.
constexpr qint64 kSettleMs = 500;
// Between one customer's receipt and the next one's first article.
constexpr qint64 kBetweenCustomersMs = 2'000;
// How long after a sale its freed memory must be back with the system.
constexpr qint64 kGivenBackMs = 3'000;
// The counter's reloads after a sale are over when none came for this long (what they leave running ends too).
constexpr qint64 kQuietMs = 2'000;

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
    enum class Step { shopList, home, counter, cart, payment, receipt, reloadedAfterSale, menu, catalogue, end };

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
                next(Step::counter);
            }
            return;
        case Step::counter:
            return lookAtCounter();
        case Step::cart:
            return lookAtCart();
        case Step::payment:
            if (QWidget* confirm = shown(QStringLiteral("paiement-confirmer")); confirm && confirm->isEnabled()) {
                click(confirm);
                next(Step::receipt);
            }
            return;
        case Step::receipt:
            if (QWidget* done = shown(QStringLiteral("ticket-terminer")); done && done->isEnabled()) {
                m_loadsAtSale = loads();
                click(done);
                next(Step::reloadedAfterSale);
            }
            return;
        case Step::reloadedAfterSale:
            // The reloads the sale brings (the sale recorded, its sending tried and the screens told), over once
            // none has come for a while: the memory the counter then holds.
            if (loads() != m_loadsSeen) {
                m_loadsSeen = loads();
                m_quiet.start();
            }
            if (loads() > m_loadsAtSale && !shownOfClass("CartLineTile") && m_quiet.elapsed() >= kQuietMs) {
                m_out[QStringLiteral("reloads_after_sale")] = loads() - m_loadsAtSale;
                m_out[QStringLiteral("peak_mb")] = statusMb("VmHWM");
                m_out[QStringLiteral("resident_mb")] = statusMb("VmRSS");
                finish();
            }
            return;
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
        QWidget* screen = shownOfClass("NewSaleScreen");
        if (!screen)
            return;
        watchLoads(screen, "productsLoaded()");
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
        if (m_mode == QLatin1String("hour")) {
            // The hour runs as a cashier's sequence of its own; the look every 2 ms stops meanwhile.
            next(Step::end);
            m_timer.stop();
            QTimer::singleShot(0, this, [this] { runHour(); });
            return;
        }
        if (m_mode != QLatin1String("sale"))
            return finish();
        QWidget* pay = shown(QStringLiteral("passer-au-paiement"));
        if (!pay)
            return fail(QStringLiteral("no way to the payment"));
        click(pay);
        next(Step::payment);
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
    // would; false past the step's ceiling.
    bool waitUntil(const std::function<bool()>& ready)
    {
        QElapsedTimer waited;
        waited.start();
        while (!ready()) {
            if (waited.elapsed() > kStepCeilingMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // What the screens left running given a moment, then the memory resident now.
    double settledResidentMb() { return residentAfterMs(kSettleMs); }
    double residentAfterMs(qint64 ms)
    {
        QElapsedTimer quiet;
        quiet.start();
        waitUntil([&] { return quiet.elapsed() >= ms; });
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

    bool clickWhenShown(const QString& name)
    {
        QWidget* w = nullptr;
        if (!waitUntil([&] {
                w = shown(name);
                return w && w->isEnabled();
            }))
            return false;
        click(w);
        return true;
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

    // The cart paid in cash and its receipt closed: the counter stays open for the next customer, as a
    // cashier leaves it, and the next one steps up a moment later.
    bool sell()
    {
        if (!clickWhenShown(QStringLiteral("passer-au-paiement"))
            || !clickWhenShown(QStringLiteral("paiement-confirmer"))
            || !clickWhenShown(QStringLiteral("ticket-terminer")))
            return false;
        if (!waitUntil([&] {
                QWidget* grid = shown(QStringLiteral("product-list"));
                return shownOfClass("NewSaleScreen") && cartLines() == 0 && grid
                    && grid->property("itemCount").toInt() > 0;
            }))
            return false;
        m_soldAt.start();
        return true;
    }

    // The next customer steps up a moment after the last receipt.
    void nextCustomer()
    {
        waitUntil([&] { return m_soldAt.elapsed() >= kBetweenCustomersMs; });
    }

    // A shop's hour at the counter: 30 sales of 1 to 40 lines, 300 scans in all, 50 searches typed between
    // them, one cart held then taken back and sold, the counter left open between sales.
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
        for (int sale = 0; sale < sizes.size(); ++sale) {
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
            if (sale == 12) {
                m_out[QStringLiteral("resident_after_40_line_sale_mb")] = settledResidentMb();
                // What the sale freed is back with the system a few seconds after it.
                waitUntil([&] { return m_soldAt.elapsed() >= kGivenBackMs; });
                m_out[QStringLiteral("resident_3_s_after_40_line_sale_mb")] = statusMb("VmRSS");
            }
            nextCustomer();
            for (int k = 0; k < 2 && searched < 50 && searched < searches.size(); ++k) {
                if (!typeSearch(searches.at(searched)))
                    return fail(QStringLiteral("search %1 found nothing").arg(searched + 1));
                ++searched;
            }
        }
        m_out[QStringLiteral("scans")] = scans;
        m_out[QStringLiteral("searches")] = searched;
        m_out[QStringLiteral("resident_at_end_mb")] = settledResidentMb();
        m_out[QStringLiteral("peak_mb")] = statusMb("VmHWM");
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
    int m_loadsAtSale = 0;
    int m_loadsSeen = -1;
    QElapsedTimer m_quiet;
    int m_heldLines = 0;
    QElapsedTimer m_soldAt;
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
