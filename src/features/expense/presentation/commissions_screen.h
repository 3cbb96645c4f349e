#pragma once

#include "features/expense/domain/commission.h"
#include "features/expense/presentation/ecran_du_mois.h"

#include <optional>

// "Commissions" (the shop's month, where the owner sets each employee's rate for the current month) or
// "Ma commission" (the signed-in employee's own row).
class CommissionsScreen : public EcranDUnMois<MoisDeCommissions>
{
    Q_OBJECT
public:
    CommissionsScreen(ProviderContainer& container, Shop shop, bool mine, QWidget* parent = nullptr);

    QList<LigneCommission> visibles() const;

    QCoro::Task<> regler(LigneCommission ligne);
    // The rate typed in the dialog, when it is a number from 0 to 100.
    static std::optional<double> tauxLu(const QString& texte);

protected:
    QCoro::Task<std::optional<MoisDeCommissions>> lireLeMoisEnCache(QString cle) override;
    QCoro::Task<MoisDeCommissions> lireLeMois(QString cle) override;
    QString echecDeChargement() const override;
    void remplirContenu(QVBoxLayout* liste) override;
    QList<OptionFiltre> statutsDuFiltre() const override;
    QList<OptionFiltre> employesDuFiltre() const override;
    bool relitAuTick() const override { return false; }

private:
    QWidget* carte(const LigneCommission& ligne, const QString& currency);
};
