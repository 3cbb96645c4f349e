#pragma once

#include "features/expense/data/depot_du_personnel.h"
#include "features/expense/domain/salary_advance.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

struct PendingOperation;

// Salary advances: given offline first (queued, sent at once when online), read a month at a time in the
// shop's view or the signed-in user's own view, cancelled online. The own view is kept on the device for
// the signed-in user only.
class SalaryAdvanceRepository : public DepotDuPersonnel
{
public:
    // Makes its own queue when none is given.
    SalaryAdvanceRepository(ApiClient& api, SessionStore& session, std::function<void()> prevenirLesEcrans,
        SyncQueueService* queue = nullptr, Clock& clock = Clock::system(),
        DatabaseHelper& database = DatabaseHelper::instance());

    static const QString typeVersee;

    // The server's month (after the running pass, at most 8 s), else the kept one; in the shop's view the
    // queued advances drawn in.
    QCoro::Task<MoisDAvances> mois(QString shopId, QString cle, bool mine);
    // The kept month (queued advances drawn in for the shop's view), or none; never fails.
    QCoro::Task<std::optional<MoisDAvances>> moisEnCache(QString shopId, QString cle, bool mine);
    // Queues the advance and starts sending; a failure to store reaches the caller.
    QCoro::Task<> verser(QString shopId, QString employeeId, QString employeeName, double amount, QString paymentMethod,
        std::optional<QString> note);
    QCoro::Task<> annuler(QString shopId, QString advanceId);

protected:
    QStringList typesEnvoyes() const override;
    QCoro::Task<> envoyer(PendingOperation operation) override;

private:
    QCoro::Task<std::optional<QString>> cleDuCache(QString shopId, QString cle, bool mine);
    QCoro::Task<MoisDAvances> superposer(QString shopId, QJsonObject brut, MoisDAvances mois);
    QCoro::Task<> memoriserLAvanceAcceptee(QString shopId, QJsonObject avance);
};
