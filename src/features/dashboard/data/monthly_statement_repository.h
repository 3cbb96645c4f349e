#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "features/dashboard/domain/monthly_statement.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SessionStore;

// The result of a list read: the months, and whether they come from the device's copy.
struct BilansMensuelsLus
{
    QList<MonthlyStatementSummary> bilans;
    bool depuisLaCopie = false;
};

// The result of one month's read. No statement and not from the copy: the server has none for the month;
// no statement from the copy: the device has none while the server cannot be reached.
struct BilanMensuelLu
{
    std::optional<MonthlyStatement> bilan;
    bool depuisLaCopie = false;
    // The server's statement did not read: `bilan` is the copy kept on the device.
    bool illisible = false;
};

// A shop's monthly statements. A statement never changes, so every answer is kept on the device, for the
// owner who read it, and is what the screens show that owner when the server cannot be reached.
class MonthlyStatementRepository
{
public:
    MonthlyStatementRepository(ApiClient& api, SessionStore& session,
        DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    ~MonthlyStatementRepository();
    MonthlyStatementRepository(const MonthlyStatementRepository&) = delete;
    MonthlyStatementRepository& operator=(const MonthlyStatementRepository&) = delete;

    static QString cleDeLaListe(const QString& shopId);
    static QString cleDuMois(const QString& shopId, const QString& month);

    // An error answer (404 included) or an answer that does not decode goes to the caller.
    QCoro::Task<BilansMensuelsLus> liste(QString shopId);
    // The device's copy alone; never fails (an unreadable copy is an empty list).
    QCoro::Task<QList<MonthlyStatementSummary>> listeEnCache(QString shopId);
    // A 404 means no statement for the month; other error answers go to the caller.
    QCoro::Task<BilanMensuelLu> duMois(QString shopId, QString month);

private:
    QCoro::Task<> garderListe(QString shopId, QList<MonthlyStatementSummary> bilans);
    QCoro::Task<std::optional<MonthlyStatement>> bilanEnCache(QString cle);
    QCoro::Task<> garderBilan(MonthlyStatement bilan);

    ApiClient& m_api;
    EntitySnapshotCache m_cache;
    std::unique_ptr<ConnectivityService> m_connectivity;
};
