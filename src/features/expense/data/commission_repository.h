#pragma once

#include "features/expense/data/lecteur_du_personnel.h"
#include "features/expense/domain/commission.h"

#include <QCoroTask>
#include <optional>

// The month's commissions computed by the server, for the shop or the signed-in employee, kept on the device
// once read (the own view for the signed-in user only); an employee's rate set online.
class CommissionRepository : public LecteurDuPersonnel
{
public:
    CommissionRepository(ApiClient& api, SessionStore& session, Clock& clock = Clock::system(),
        DatabaseHelper& database = DatabaseHelper::instance());

    // The server's month; on any failure to read it, the kept one, else the "not kept" state error.
    QCoro::Task<MoisDeCommissions> mois(bool mine, QString cle, QString organizationId, QString shopId);
    // The kept month, or none; never fails.
    QCoro::Task<std::optional<MoisDeCommissions>> moisEnCache(QString shopId, QString cle, bool mine);
    // Sets the rate from the current month on; refused offline.
    QCoro::Task<> changerLeTaux(QString employeeId, QString organizationId, double rate);

private:
    QCoro::Task<std::optional<QString>> cleDuCache(QString shopId, QString cle, bool mine);
};
