#pragma once

#include "features/expense/data/lecteur_du_personnel.h"
#include "features/expense/domain/payroll.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// The month's pay computed by the server and the payslips, kept on the device once read (the signed-in
// user's own list for that user only); the four payroll writes, which need the network.
class PayrollRepository : public LecteurDuPersonnel
{
public:
    PayrollRepository(ApiClient& api, SessionStore& session, Clock& clock = Clock::system(),
        DatabaseHelper& database = DatabaseHelper::instance());

    static const QString fichesNonGardees;
    static const QString ficheNonGardee;

    QCoro::Task<MoisDePaie> paie(QString organizationId, QString shopId, QString mois);
    QCoro::Task<std::optional<MoisDePaie>> paieEnCache(QString shopId, QString mois);
    QCoro::Task<QList<FicheDePaie>> mesFiches(QString shopId);
    QCoro::Task<std::optional<QList<FicheDePaie>>> mesFichesEnCache(QString shopId);
    // A paid payslip kept on the device is final: it is never asked for again.
    QCoro::Task<FicheDePaie> fiche(QString shopId, QString payslipId);
    QCoro::Task<std::optional<FicheDePaie>> ficheEnCache(QString payslipId);

    QCoro::Task<FicheDePaie> etablir(QString organizationId, QString employeeId, QString mois);
    QCoro::Task<FicheDePaie> payer(QString shopId, QString payslipId, QString method);
    QCoro::Task<> regler(
        QString employeeId, QString organizationId, std::optional<double> baseSalary, std::optional<double> rate);
    QCoro::Task<> rattacher(QString shopId, QString expenseId, QString employeeId);

private:
    static QString cleDuMois(const QString& shopId, const QString& mois);
    QCoro::Task<std::optional<QString>> cleDeMesFiches(QString shopId);
    QCoro::Task<> garderLaFiche(QString payslipId, QJsonObject fiche);
    static QList<FicheDePaie> fichesDe(const QJsonArray& liste);
};
