#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/expense/domain/recurring_expense.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <optional>

class ApiClient;
class Clock;

// A shop's recurring expenses: the list read through the snapshot cache, and five changes that need the
// network, each of which forgets the list's snapshot once the server accepted it.
class RecurringExpenseRepository
{
public:
    RecurringExpenseRepository(ApiClient& api, Clock& clock);

    QCoro::Task<QList<RecurringExpense>> list(QString shopId);
    QCoro::Task<RecurringExpense> create(QString shopId, QString category, double amount, int dayOfMonth,
        std::optional<QString> paymentMethod, QString note);
    QCoro::Task<RecurringExpense> update(QString shopId, QString ruleId, QString category, double amount,
        int dayOfMonth, std::optional<QString> paymentMethod, QString note);
    QCoro::Task<RecurringExpense> setActive(QString shopId, QString ruleId, bool active);
    QCoro::Task<> remove(QString shopId, QString ruleId);

    static QString cle(const QString& shopId);

private:
    QCoro::Task<RecurringExpense> ecrit(
        QString shopId, QString action, QString method, QString path, std::optional<QJsonValue> body);

    ApiClient& m_api;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
};
