/*
 * Opens the phone, SMS or WhatsApp application for a reminder, then records the reminder and tells
 * the owner of the buttons. A call goes straight to launchAndTrace(), while a written reminder
 * first has its text completed from the payment accounts kept on the device. The row can be
 * destroyed during a wait, so the waits go through ScreenGuard and values needed afterwards are
 * copied beforehand. Failing to read the accounts does not stop a reminder, and failing to record
 * one does not undo it.
 */
#include "features/customer/presentation/reminder_actions.h"

#include "core/sharing/link_launching.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/domain/reminder_message.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/data/mobile_payment_repository.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// The accounts read now serve the next reminder; a failure only leaves the kept ones.
QCoro::Task<> rafraichirLesComptes(MobilePaymentRepository& accounts, QString shopId)
{
    // Nobody awaits the outcome, so every exception ends here. shopId is a copy because this task
    // can run on after its caller has returned.
    try {
        auto refreshing = accounts.rafraichir(shopId);
        co_await std::move(refreshing);
    } catch (...) {
    }
}

} // namespace

ReminderActions::ReminderActions(ProviderContainer& container, ReminderTarget target,
    std::function<void(const QString&)> onReminderRecorded, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_target(std::move(target)),
      m_onReminderRecorded(std::move(onReminderRecorded))
{
    setObjectName(QStringLiteral("relance-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_target.compact ? 0 : 8);
    m_call = bouton(int(AppIcon::call), QStringLiteral("Appeler"), QStringLiteral("Appeler ") + m_target.customerName,
        QStringLiteral("relance-appel"));
    connect(m_call, &QAbstractButton::clicked, this, [this] { appeler(); });
    row->addWidget(m_call);
    m_sms = bouton(int(AppIcon::sms), QStringLiteral("SMS"), QStringLiteral("Envoyer un SMS de relance"),
        QStringLiteral("relance-sms"));
    connect(m_sms, &QAbstractButton::clicked, this, [this] { relancerParEcrit(QStringLiteral("SMS")); });
    row->addWidget(m_sms);
    // The button exists only if a link can be built from this phone and message; otherwise
    // m_whatsApp stays null, and users of whatsAppButton() must test it.
    if (whatsAppUriPour(m_target.phone, m_target.message)) {
        m_whatsApp = bouton(int(AppIcon::chat), QStringLiteral("WhatsApp"), QStringLiteral("Relancer sur WhatsApp"),
            QStringLiteral("relance-whatsapp"));
        connect(m_whatsApp, &QAbstractButton::clicked, this, [this] { relancerParEcrit(QStringLiteral("WHATSAPP")); });
        row->addWidget(m_whatsApp);
    }
    if (!m_target.compact)
        row->addStretch(1);
}

// icon is an AppIcon passed as an int, which keeps the enum out of the header. The label is used
// only by the wide form.
QAbstractButton* ReminderActions::bouton(int icon, const QString& label, const QString& tooltip, const QString& name)
{
    QAbstractButton* button = nullptr;
    if (m_target.compact) {
        auto* tool = new QToolButton;
        tool->setIcon(appIcon(AppIcon(icon), AppColors::primary));
        tool->setAutoRaise(true);
        tool->setIconSize(QSize(22, 22));
        tool->setMinimumSize(40, 40);
        button = tool;
    } else {
        auto* push = new QPushButton(appIcon(AppIcon(icon), AppColors::primary, 20), label);
        push->setProperty("variant", QStringLiteral("outlined"));
        button = push;
    }
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // Compact buttons carry no text, so this name is what a screen reader can announce.
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A call carries no text, so the payment accounts are not read.
QCoro::Task<> ReminderActions::appeler()
{
    const ScreenGuard guard(this);
    auto launching = launchAndTrace(reminderCallUri(m_target.phone), QStringLiteral("CALL"));
    co_await guard(launching);
}

// Any channel other than "SMS" takes the WhatsApp path. channel is held by value, since it is
// still needed after the wait.
QCoro::Task<> ReminderActions::relancerParEcrit(QString channel)
{
    const ScreenGuard guard(this);
    auto preparing = messageAvecOuPayer();
    const QString text = co_await guard(preparing);
    if (channel == QLatin1String("SMS")) {
        auto launching = launchAndTrace(reminderSmsUri(m_target.phone, text), channel);
        co_await guard(launching);
        co_return;
    }
    // Built again because the text may have gained the payment line since the constructor tested
    // the plain message.
    const std::optional<QUrl> link = whatsAppUriPour(m_target.phone, text);
    if (!link) {
        // launchAndTrace() normally emits this signal, but it is not reached on this path.
        emit actionTerminee();
        co_return;
    }
    auto launching = launchAndTrace(*link, channel);
    co_await guard(launching);
}

QCoro::Task<QString> ReminderActions::messageAvecOuPayer()
{
    const ScreenGuard guard(this);
    // Copied before the wait, which the actions may not outlive; a copy too because QCoro moves from what
    // co_return names, which would empty the message for the next send.
    ProviderContainer& container = m_container;
    const QString shopId = m_target.shopId;
    const QString message = m_target.message;
    try {
        MobilePaymentRepository& accounts = container.read(mobilePaymentRepositoryProvider);
        auto reading = accounts.comptesEnCache(shopId);
        const QList<MobilePaymentAccount> kept = co_await guard(reading);
        // Started only once the kept accounts are read, and not awaited, so the message does not
        // wait for the refresh.
        container.enArrierePlan(rafraichirLesComptes(accounts, shopId));
        co_return message + lignePaiementPourRelance(kept);
    } catch (const std::exception&) {
        // Without the accounts the reminder still goes out, only without its payment line.
        co_return message;
    }
}

QCoro::Task<> ReminderActions::launchAndTrace(QUrl link, QString channel)
{
    const ScreenGuard guard(this);
    // Stays false both when open() refuses and when it throws, so the two cases share the message
    // below and neither records a reminder.
    bool opened = false;
    try {
        opened = m_container.read(linkLauncherProvider).open(link);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Relance non lancée (") + channel + QStringLiteral(") : ")
                + QString::fromUtf8(error.what());
    }
    if (!opened) {
        // Without a navigator around the row the message is skipped, but the action still ends
        // normally.
        if (Navigator* navigator = Navigator::of(this))
            navigator->showSnackBar({ channel == QLatin1String("WHATSAPP")
                    ? QStringLiteral("WhatsApp ne semble pas installé sur cet appareil.")
                    : QStringLiteral("Impossible d'ouvrir l'application Téléphone/SMS sur cet appareil."),
                {}, {}, 4000 });
        emit actionTerminee();
        co_return;
    }
    CustomerRepository& customers = m_container.read(customerRepositoryProvider);
    bool recorded = false;
    try {
        auto recording = customers.recordReminder(channel, m_target.customerId, m_target.saleId, m_target.shopId);
        co_await guard(recording);
        recorded = true;
    } catch (const std::exception& error) {
        // The application is already open, so a failed recording is only logged. recorded stays
        // false and the owner is not told, so its screen does not show a reminder that was not
        // stored.
        qDebug().noquote() << QStringLiteral("Trace de relance non enregistrée : ") + QString::fromUtf8(error.what());
    }
    // A copy: the screen may rebuild the row, and this object with it, from inside the callback.
    const auto told = m_onReminderRecorded;
    if (recorded && told)
        told(channel);
    // The callback may have destroyed this object, so the guard is asked before any member or
    // signal is used again.
    if (guard.alive())
        emit actionTerminee();
}

#include "moc_reminder_actions.cpp"
