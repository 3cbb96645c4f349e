#pragma once

#include "features/administration/domain/app_user.h"
#include "features/expense/domain/salary_advance.h"
#include "features/expense/presentation/ecran_du_mois.h"

#include <optional>

class DropdownFormField;
class Form;
class FormActionBar;
class LoadingFilledButton;
class QLabel;
class QVBoxLayout;
class TextFormField;

// "Mes avances" (the signed-in user's own advances) or "Avances sur salaire" (the shop's, where the owner
// gives and cancels advances).
class SalaryAdvancesScreen : public EcranDUnMois<MoisDAvances>
{
    Q_OBJECT
public:
    SalaryAdvancesScreen(ProviderContainer& container, Shop shop, bool mine, QWidget* parent = nullptr);

    QList<AvanceSurSalaire> visibles() const;

    QCoro::Task<> verser();
    QCoro::Task<> annuler(AvanceSurSalaire avance);

protected:
    QCoro::Task<std::optional<MoisDAvances>> lireLeMoisEnCache(QString cle) override;
    QCoro::Task<MoisDAvances> lireLeMois(QString cle) override;
    QString echecDeChargement() const override;
    void remplirContenu(QVBoxLayout* liste) override;
    QList<OptionFiltre> statutsDuFiltre() const override;
    QList<OptionFiltre> employesDuFiltre() const override;

private:
    QWidget* tuile(const AvanceSurSalaire& avance);
};

// "Nouvelle avance": an employee, an amount, where the money comes from and a note.
class GiveSalaryAdvanceScreen : public QWidget
{
    Q_OBJECT
public:
    GiveSalaryAdvanceScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QCoro::Task<> verser();
    // The proposed employees, none while loading.
    const std::optional<QList<AppUser>>& employes() const { return m_employes; }

    // The amount typed, or none when it is not a finite number above zero.
    static std::optional<double> montantLu(const QString& texte);

signals:
    void employesCharges();

private:
    QCoro::Task<> chargerLesEmployes();
    void redessinerEmployes();

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<QList<AppUser>> m_employes;
    std::optional<QString> m_erreurDeChargement;
    Form* m_form;
    QVBoxLayout* m_zoneEmploye;
    DropdownFormField* m_employe = nullptr;
    TextFormField* m_montant;
    DropdownFormField* m_mode;
    TextFormField* m_note;
    LoadingFilledButton* m_bouton;
    FormActionBar* m_barre;
};
