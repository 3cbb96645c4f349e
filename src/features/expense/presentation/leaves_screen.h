#pragma once

#include "features/expense/domain/leave.h"
#include "features/expense/presentation/ecran_du_mois.h"

#include <functional>
#include <optional>

// "Congés" (the shop's year: balances, requests to answer, leave entered, allowances and cancellations) or
// "Mes congés" (the signed-in user's year: proposals and withdrawals of waiting requests).
class LeavesScreen : public EcranDUnMois<AnneeDeConges>
{
    Q_OBJECT
public:
    LeavesScreen(ProviderContainer& container, Shop shop, bool mine, std::optional<QString> employeeId = std::nullopt,
        QWidget* parent = nullptr);

    const std::optional<AnneeDeConges>& anneeChargee() const { return m_moisCharge; }
    const QList<DemandeDeConge>& demandes() const { return m_demandes; }
    bool estOccupe() const override { return m_occupe; }
    // The employee cards under the filter; the figures are never filtered.
    QList<CongesDUnEmploye> visibles() const;
    // "07/03", or "07/03 → 09/03".
    static QString periode(const Conge& conge);

    QCoro::Task<> accepter(DemandeDeConge demande);
    QCoro::Task<> refuser(DemandeDeConge demande);
    QCoro::Task<> reglerLeDroit(CongesDUnEmploye employe);
    QCoro::Task<> poser(CongesDUnEmploye employe);
    QCoro::Task<> proposer();
    QCoro::Task<> annuler(CongesDUnEmploye employe, Conge conge);
    QCoro::Task<> retirer(Conge conge);

signals:
    // An action ended, whatever its outcome.
    void actionTerminee();

protected:
    QCoro::Task<std::optional<AnneeDeConges>> lireLeMoisEnCache(QString cle) override;
    QCoro::Task<AnneeDeConges> lireLeMois(QString cle) override;
    QString echecDeChargement() const override;
    void remplirContenu(QVBoxLayout* liste) override;
    QList<OptionFiltre> statutsDuFiltre() const override;
    QString libelleDuStatut() const override { return QStringLiteral("Congés"); }
    QList<OptionFiltre> employesDuFiltre() const override;
    bool relitAuTick() const override { return false; }

private:
    struct Saisie
    {
        QDate debut;
        QDate fin;
        double jours = 0;
        QString note;
    };

    QCoro::Task<> chargerLesDemandes();
    QWidget* carteDesDemandes();
    QWidget* carte(const CongesDUnEmploye& employe);
    QWidget* rangee(const CongesDUnEmploye& employe, const Conge& conge);
    // The range, then the days and note; none when cancelled or refused by the check (already said).
    QCoro::Task<std::optional<Saisie>> saisirUnConge(QString aide, QString valider, QString titre);
    // Runs one action: busy from here to the reload's end; the fallback text on failure.
    QCoro::Task<> agir(std::function<QCoro::Task<>()> appel, QString repli, QString avis = {});
    void dire(const std::exception& error, const QString& repli);

    QList<DemandeDeConge> m_demandes;
    bool m_occupe = false;
};
