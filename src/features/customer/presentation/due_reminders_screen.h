#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/domain/credit_records.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QToolButton;
class QVBoxLayout;

// "Relances": the shop's credit sales due or overdue, to remind each customer by call, SMS or WhatsApp.
class DueRemindersScreen : public QWidget
{
    Q_OBJECT
public:
    DueRemindersScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const QList<DueReminder>& reminders() const { return m_reminders; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    QCoro::Task<> load();
    // Marks every reminder of that customer as reminded now, on screen only.
    void onReminderRecorded(const DueReminder& reminder, const QString& channel);

    // "Relancé aujourd'hui · SMS (3 fois)"; none for a customer never reminded.
    static std::optional<QString> traceLabel(const DueReminder& reminder, const QDateTime& now);

signals:
    void chargementTermine();

private:
    QCoro::Task<> montrerLaCopie(quint64 request);
    QCoro::Task<> openCustomer(DueReminder reminder);
    void render();
    QWidget* banner() const;
    QWidget* summary() const;
    QWidget* card(const DueReminder& reminder);

    ProviderContainer& m_container;
    Shop m_shop;
    QList<DueReminder> m_reminders;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromDevice = false;
    std::optional<QDateTime> m_dataTime;
    customer_ui::LectureEnDeuxTemps m_lecture;
    QToolButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
