#pragma once

#include "features/expense/data/depot_du_personnel.h"
#include "features/expense/domain/attendance.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

struct PendingOperation;

// Staff clocking in and out (queued, sent at once when online), the month of a shop with this device's
// unsent operations drawn on top, and the managers' corrections and additions (online only).
// A month is kept on the device for the signed-in user only, so that a shared device never shows it to another.
class AttendanceRepository : public DepotDuPersonnel
{
public:
    // Makes its own queue when none is given.
    AttendanceRepository(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
        SyncQueueService* queue = nullptr, Clock& clock = Clock::system(),
        DatabaseHelper& database = DatabaseHelper::instance());

    static const QString typeDebut;
    static const QString typeFin;

    static QString moisDe(const QDate& jour) { return ::moisDe(jour); }

    // The server's month (after the running pass, at most 8 s), else the kept one; the queue drawn on top.
    QCoro::Task<MoisDePresence> mois(QString shopId, QString cle);
    // The kept month with the queue drawn on top, or none; never fails.
    QCoro::Task<std::optional<MoisDePresence>> moisEnCache(QString shopId, QString cle);
    // Queue a clock-in or a clock-out and start sending; return once stored.
    QCoro::Task<> commencer(QString shopId);
    QCoro::Task<> terminer(QString shopId, QString id);
    QCoro::Task<> corriger(
        QDateTime debut, std::optional<QDateTime> fin, QString id, std::optional<QString> note, QString shopId);
    QCoro::Task<> ajouter(
        QDateTime debut, QString employeeId, std::optional<QDateTime> fin, std::optional<QString> note, QString shopId);

protected:
    QStringList typesEnvoyes() const override;
    QCoro::Task<> envoyer(PendingOperation operation) override;

private:
    QCoro::Task<std::optional<QString>> cleDuCache(QString shopId, QString cle);
    QCoro::Task<MoisDePresence> superposer(QString shopId, MoisDePresence mois);
    QCoro::Task<> memoriser(QString shopId, QJsonObject jour);
    QCoro::Task<> memoriserSansEchec(QString shopId, QJsonValue jour);
};
