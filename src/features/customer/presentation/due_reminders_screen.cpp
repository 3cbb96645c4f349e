/*
 * Shows the credit sales to remind as cards under a total, and fills that list from two sources.
 * load() numbers each read through m_lecture, starts montrerLaCopie() for the phone's copy and
 * awaits the repository's answer; a result that is still admitted goes into the fields and is
 * drawn by render(). render() rebuilds the whole body, so a change to the fields shows only after
 * a new call to it. A card's reminder action comes back through onReminderRecorded(), which
 * changes the list in memory and renders again.
 */
#include "features/customer/presentation/due_reminders_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/domain/reminder_message.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/customer/presentation/reminder_actions.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QToolButton>

using customer_ui::texte;

DueRemindersScreen::DueRemindersScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("due-reminders-screen"));
    const customer_ui::CadreDEcran cadre
        = customer_ui::monterLeCadre(this, container, m_shop, QStringLiteral("Relances"));
    // render() uses both of these, so the frame must be built before its first call.
    m_refresh = cadre.refresh;
    m_bodyLayout = cadre.body;
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    render();
    // The first read waits for the event loop, which leaves the creator time to connect to
    // chargementTermine. With this as context, the timer does nothing if the screen is gone by
    // then.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> DueRemindersScreen::load()
{
    const ScreenGuard guard(this);
    // A second load() can start while the first is still waiting, since showing the phone's copy
    // enables the refresh button again. The number tells the two apart.
    const quint64 request = m_lecture.commencer();
    m_loading = true;
    m_error.reset();
    render();
    // Not awaited: the copy is read while the server is asked, and is shown only if it comes
    // first.
    montrerLaCopie(request);
    std::optional<CachedResult<QList<DueReminder>>> result;
    // A StateError brings its own message for the screen; other standard exceptions get the
    // offline text.
    std::optional<QString> failure;
    try {
        auto reading = m_container.read(customerRepositoryProvider).listDueReminders(m_shop.id);
        result = co_await guard(reading);
    } catch (const StateError& error) {
        failure = error.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("Hors ligne — impossible de charger les relances.");
    }
    // If read 2 began while read 1 was waiting, read 1 stops here: it leaves the fields to read 2
    // and sends no signal.
    if (!m_lecture.courante(request))
        co_return;
    if (result) {
        m_reminders = result->data;
        m_fromDevice = result->fromCache;
        m_dataTime = result->syncedAt.isValid() ? std::optional(result->syncedAt) : std::nullopt;
    }
    m_error = failure;
    m_lecture.repondue();
    m_loading = false;
    render();
    emit chargementTermine();
}

QCoro::Task<> DueRemindersScreen::montrerLaCopie(quint64 request)
{
    const ScreenGuard guard(this);
    // A failed cache read leaves kept without a value and is not reported, because load() still
    // awaits the repository. An empty copy is dropped too, so that the screen does not announce
    // that nothing is due before the answer is in.
    std::optional<QList<DueReminder>> kept;
    try {
        auto reading = m_container.read(customerRepositoryProvider).relancesEnCache(m_shop.id);
        kept = co_await guard(reading);
    } catch (const std::exception&) {
    }
    // The phone's copy never replaces the server's answer.
    if (!m_lecture.copieAdmise(request) || !kept || kept->isEmpty())
        co_return;
    m_reminders = *kept;
    // Ends the loading state although the server read is still running; its outcome will replace
    // this body.
    m_loading = false;
    render();
}

void DueRemindersScreen::onReminderRecorded(const DueReminder& reminder, const QString& channel)
{
    const QDateTime now = clockOf(m_container).now();
    // One customer may have several sales in the list, so the loop does not stop at the first
    // match.
    for (DueReminder& r : m_reminders)
        if (r.customerId == reminder.customerId)
            r = r.copyWithReminderTrace(now, channel);
    // The call comes from a card of the body being replaced; remplacerLeCorps() defers the
    // deletion, so that card outlives this call.
    render();
}

std::optional<QString> DueRemindersScreen::traceLabel(const DueReminder& reminder, const QDateTime& now)
{
    if (!reminder.lastRemindedAt)
        return std::nullopt;
    // The date is taken in local time: 23:30 UTC falls on the next day at UTC+1. Three reminders,
    // the last on an earlier day by WHATSAPP, give "Relancé le ... · WhatsApp (3 fois)"; an
    // unknown channel adds nothing, and a count of 1 is not shown.
    QString text = QStringLiteral("Relancé ")
        + (reminder.remindedToday(now) ? QStringLiteral("aujourd'hui")
                                       : QStringLiteral("le ") + formatDate(reminder.lastRemindedAt->toLocalTime()));
    const QString channel = reminder.lastReminderChannel.value_or(QString());
    if (channel == QLatin1String("CALL"))
        text += QStringLiteral(" · appel");
    else if (channel == QLatin1String("SMS"))
        text += QStringLiteral(" · SMS");
    else if (channel == QLatin1String("WHATSAPP"))
        text += QStringLiteral(" · WhatsApp");
    if (reminder.remindersSent >= 2)
        text += QStringLiteral(" (") + QString::number(reminder.remindersSent) + QStringLiteral(" fois)");
    return text;
}

// The reminder is taken by value because m_reminders may be replaced while the customer's file is
// open.
QCoro::Task<> DueRemindersScreen::openCustomer(DueReminder reminder)
{
    const ScreenGuard guard(this);
    auto opening = customer_ui::ouvrirLaFiche(m_container, this, m_shop,
        customer_ui::clientMinimal(
            reminder.customerId, m_shop.id, reminder.customerName, reminder.customerPhone, clockOf(m_container).now()));
    co_await guard(opening);
}

void DueRemindersScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (QWidget* top = banner())
        layout->addWidget(top);
    // The first case that holds wins: a running read hides an older error, and an error hides the
    // reminders still in memory.
    if (m_loading) {
        layout->addWidget(customer_ui::indicateurDeChargement(), 1);
    } else if (m_error) {
        layout->addWidget(customer_ui::messageCentre(*m_error, QStringLiteral("erreur-relances")), 1);
    } else if (m_reminders.isEmpty()) {
        layout->addWidget(
            customer_ui::messageCentre(QStringLiteral("Aucune relance en attente."), QStringLiteral("aucune-relance")),
            1);
    } else {
        ListeEnColonnes::Options options;
        options.header = summary();
        options.padding = QMargins(16, 8, 16, 16);
        options.spacing = 8;
        options.minColumn = 440;
        // The lambda reads m_reminders by position, so a change to the list must be followed by
        // render(), which builds a new widget.
        auto* list = new ListeEnColonnes(
            int(m_reminders.size()), [this](int index) { return card(m_reminders.at(index)); }, options);
        list->setObjectName(QStringLiteral("liste-relances"));
        layout->addWidget(list, 1);
    }
    customer_ui::remplacerLeCorps(m_bodyLayout, m_body, body);
}

QWidget* DueRemindersScreen::banner() const
{
    if (!m_fromDevice || m_loading)
        return nullptr;
    // A row without a due date marks a list drawn from the phone's customers; one such row is
    // enough for the offline notice, which takes precedence over the age of the data.
    const bool local = std::any_of(
        m_reminders.cbegin(), m_reminders.cend(), [](const DueReminder& r) { return !r.dueDate.has_value(); });
    if (local) {
        auto* notice = new QFrame;
        notice->setObjectName(QStringLiteral("relances-locales"));
        notice->setStyleSheet(
            QStringLiteral("#relances-locales { background: %1; }").arg(AppColors::offlineBackground.name()));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(16, 10, 16, 10);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::cloudOff, AppColors::offline).pixmap(20, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(texte(QStringLiteral("Hors ligne : voici vos clients en retard d’après la dernière liste de ce "
                                            "téléphone. Les dates d’échéance reviendront avec le réseau. Vous pouvez "
                                            "quand même les appeler ou leur écrire.")),
            1);
        return notice;
    }
    if (m_dataTime)
        return new StaleDataBanner(*m_dataTime);
    return nullptr;
}

QWidget* DueRemindersScreen::summary() const
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("resume-relances"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 8);
    QSet<QString> currencies;
    for (const DueReminder& r : m_reminders)
        currencies.insert(r.currency);
    // Amounts in different currencies have no common total, so the panel is then left out and only
    // the empty holder remains.
    if (currencies.size() != 1)
        return holder;
    // Sales are added up but customers counted once: A with 5000 overdue and 2000 not yet due, and
    // B with 3000 not yet due, give 10000 and "2 client(s), dont 1 en retard".
    double total = 0;
    QSet<QString> customers;
    QSet<QString> late;
    for (const DueReminder& r : m_reminders) {
        total += r.amountDue;
        customers.insert(r.customerId);
        if (r.overdue)
            late.insert(r.customerId);
    }
    QString line = QString::number(customers.size()) + QStringLiteral(" client(s)");
    if (!late.isEmpty())
        line += QStringLiteral(", dont ") + QString::number(late.size()) + QStringLiteral(" en retard");
    auto* panel = new PanneauSolde(
        QStringLiteral("À relancer"), formatMoneyForDocument(total, m_reminders.first().currency), true, line);
    panel->setObjectName(QStringLiteral("a-relancer"));
    layout->addWidget(panel);
    return holder;
}

QWidget* DueRemindersScreen::card(const DueReminder& reminder)
{
    // The closures hold a guarded pointer and their own copy of the reminder: the screen may be
    // gone when they run, and the reference passed in points into a list that load() replaces.
    QPointer<DueRemindersScreen> self(this);
    auto* card = new CarteATaper([self, reminder] {
        if (self)
            self->openCustomer(reminder);
    });
    card->setObjectName(QStringLiteral("relance-") + reminder.customerId + QLatin1Char('-') + reminder.saleId);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const QColor color = reminder.overdue ? AppColors::error : AppColors::warning;
    QColor tint = color;
    tint.setAlphaF(0.12f);
    row->addWidget(
        new TuileAvatar(appIcon(reminder.overdue ? AppIcon::warning : AppIcon::calendar, color), 40, tint, color), 0,
        Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = styledLabel(reminder.customerName, TextRole::titleSmall);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    QString line = formatPhoneForDisplay(reminder.customerPhone) + QStringLiteral(" · ")
        + formatMoneyForDocument(reminder.amountDue, reminder.currency) + QLatin1Char(' ');
    // Without a due date the row is called late whatever its overdue flag says; that flag still
    // sets the icon and colour.
    if (!reminder.dueDate)
        line += QStringLiteral("· en retard");
    else
        line += QStringLiteral("· échéance : ") + formatDate(*reminder.dueDate)
            + (reminder.overdue ? QStringLiteral(" (en retard)") : QString());
    QLabel* details = texte(line, AppColors::onSurfaceVariant, true);
    details->setObjectName(QStringLiteral("ligne-relance"));
    texts->addWidget(details);
    const QDateTime now = clockOf(m_container).now();
    if (const std::optional<QString> trace = traceLabel(reminder, now)) {
        QLabel* traced
            = texte(*trace, reminder.remindedToday(now) ? AppColors::warning : AppColors::onSurfaceVariant, true);
        traced->setObjectName(QStringLiteral("trace-relance"));
        texts->addWidget(traced);
    }
    row->addLayout(texts, 1);
    // A row with an empty saleId passes no sale at all rather than an empty identifier.
    ReminderTarget target { m_shop.id, reminder.customerId, reminder.customerName, reminder.customerPhone,
        buildReminderMessage(reminder.customerName, reminder.amountDue, reminder.currency, reminder.dueDate),
        reminder.saleId.isEmpty() ? std::nullopt : std::optional(reminder.saleId), true };
    row->addWidget(new ReminderActions(m_container, target,
                       [self, reminder](const QString& channel) {
                           if (self)
                               self->onReminderRecorded(reminder, channel);
                       }),
        0, Qt::AlignVCenter);
    card->body()->addLayout(row);
    return card;
}

#include "moc_due_reminders_screen.cpp"
