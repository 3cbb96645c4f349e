#pragma once

#include "features/expense/data/lecteur_du_personnel.h"
#include "features/expense/domain/leave.h"

#include <QCoroTask>
#include <optional>

// A year of leave of the shop or of the signed-in user (kept on the device once read, the own year for
// that user only), the requests waiting for the owner, and the seven leave actions, each online only.
class LeaveRepository : public LecteurDuPersonnel
{
public:
    LeaveRepository(ApiClient& api, SessionStore& session, Clock& clock = Clock::system(),
        DatabaseHelper& database = DatabaseHelper::instance());

    static const QString anneeNonGardee;

    // The server's year; on any failure to read it, the kept one, else the "not kept" state error.
    QCoro::Task<AnneeDeConges> annee(QString organizationId, QString shopId, int year, bool mine);
    // The kept year, or none; never fails.
    QCoro::Task<std::optional<AnneeDeConges>> anneeEnCache(QString shopId, int year, bool mine);
    // The requests waiting for an answer: the server's, else the kept ones, else none; never fails.
    QCoro::Task<QList<DemandeDeConge>> demandes(QString organizationId, QString shopId);
    QCoro::Task<std::optional<QList<DemandeDeConge>>> demandesEnCache(QString shopId);

    QCoro::Task<> accepter(QString organizationId, QString shopId, QString leaveId);
    // The trimmed reason is sent only when something is left of it.
    QCoro::Task<> refuser(QString organizationId, QString shopId, QString leaveId, QString reason);
    QCoro::Task<> reglerLeDroit(QString employeeId, QString organizationId, double days);
    QCoro::Task<> poser(QDate debut, QString employeeId, QDate fin, QString note, QString organizationId, double days);
    QCoro::Task<> proposer(QDate debut, QDate fin, QString note, QString shopId, double days);
    QCoro::Task<> annuler(QString organizationId, QString leaveId);
    QCoro::Task<> retirer(QString shopId, QString leaveId, int year);

private:
    QCoro::Task<std::optional<QString>> cle(QString shopId, int year, bool mine);
    static QString cleDemandes(const QString& shopId);
    // "Impossible de " + the action's words + " sans connexion." when offline.
    QCoro::Task<> exigerPour(QString action);
    QCoro::Task<> oublierMonAnnee(QString shopId, int year);
};
