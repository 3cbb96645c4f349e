#pragma once

#include "features/expense/domain/payroll.h"
#include "features/expense/presentation/ecran_du_mois.h"

#include <optional>

// "Paie": the owner's month of pay for one shop, each employee's live figures and payslip, and the payroll
// actions (establish or redo, open and pay, compensation, leave, attaching a salary expense).
class PayrollScreen : public EcranDUnMois<MoisDePaie>
{
    Q_OBJECT
public:
    PayrollScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const std::optional<QString>& occupe() const { return m_occupe; }
    bool estOccupe() const override { return m_occupe.has_value(); }
    QList<LigneDePaie> visibles() const;

    QCoro::Task<> etablir(LigneDePaie ligne);
    QCoro::Task<> ouvrirLaFiche(QString payslipId);
    QCoro::Task<> regler(LigneDePaie ligne);
    QCoro::Task<> rattacher(SalaireSansEmploye depense);

    // "a-arreter", "arretee" or "payee".
    static QString statutDeLaLigne(const LigneDePaie& ligne);
    // The warning that an established payslip must be redone, or none.
    static std::optional<QString> avertissement(const LigneDePaie& ligne);
    // A number typed in the compensation dialog; empty or unreadable gives none.
    static std::optional<double> lireSaisie(const QString& texte);
    // The commission's label on a card: "Commission (2,50 %)", or "Commission" without a rate.
    static QString libelleDeCommission(double rate);

signals:
    // An action ended, whatever its outcome.
    void actionTerminee();

protected:
    QCoro::Task<std::optional<MoisDePaie>> lireLeMoisEnCache(QString cle) override;
    QCoro::Task<MoisDePaie> lireLeMois(QString cle) override;
    QString echecDeChargement() const override;
    void remplirContenu(QVBoxLayout* liste) override;
    QList<OptionFiltre> statutsDuFiltre() const override;
    QString libelleDuStatut() const override { return QStringLiteral("Fiche"); }
    QList<OptionFiltre> employesDuFiltre() const override;
    bool relitAuTick() const override { return false; }

private:
    QWidget* sansEmploye(const MoisDePaie& mois);
    QWidget* tuile(const LigneDePaie& ligne, const QString& currency);
    void occuper(std::optional<QString> id);
    void signaler(const std::exception& error, const QString& repli);
    // Keeps the card of `id` busy while `envoyer`'s request runs and the month is read again; a failure shows
    // its message, or `repli`.
    QCoro::Task<> envoyerPuisRelire(QString id, std::function<QCoro::Task<>()> envoyer, QString repli);
    QString devise() const;

    std::optional<QString> m_occupe;
};
