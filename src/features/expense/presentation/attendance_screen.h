#pragma once

#include "features/expense/domain/attendance.h"
#include "features/expense/presentation/attendance_dialogs.h"
#include "features/expense/presentation/ecran_du_mois.h"

#include <optional>

class QPushButton;

// "Ma présence" (the signed-in user's own days, with the one button that starts or ends the day) or
// "Présence" (every employee's days, with corrections and additions).
class AttendanceScreen : public EcranDUnMois<MoisDePresence>
{
    Q_OBJECT
public:
    AttendanceScreen(ProviderContainer& container, Shop shop, bool mine, QWidget* parent = nullptr);

    // The open day of the panel, when the current month is shown.
    std::optional<JourneeDePresence> journeeOuverte() const;
    QList<JourneeDePresence> visibles() const;

    // The panel's button: starts the day, or ends the open one.
    QCoro::Task<> basculer();
    QCoro::Task<> ajouter();
    QCoro::Task<> corriger(JourneeDePresence jour);

protected:
    QCoro::Task<std::optional<MoisDePresence>> lireLeMoisEnCache(QString cle) override;
    QCoro::Task<MoisDePresence> lireLeMois(QString cle) override;
    QString echecDeChargement() const override;
    void remplirEnTete(QVBoxLayout* liste) override;
    void remplirContenu(QVBoxLayout* liste) override;
    QList<OptionFiltre> statutsDuFiltre() const override;
    QString libelleDuStatut() const override { return QStringLiteral("Journée"); }
    QList<OptionFiltre> employesDuFiltre() const override;
    bool chargerSansCopie() const override { return true; }

private:
    // What this user may see of a month read.
    QCoro::Task<MoisDePresence> pourCetEcran(MoisDePresence mois);
    QCoro::Task<QList<EmployePropose>> employesProposes();
    QWidget* carteDeTotal(const TotalPresence& total) const;
    QWidget* carteDeJour(const JourneeDePresence& jour);
};
