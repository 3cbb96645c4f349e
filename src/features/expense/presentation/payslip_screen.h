#pragma once

#include "core/providers/provider_container.h"
#include "features/expense/domain/payroll.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AppBar;
class QVBoxLayout;

// One payslip shown as a document: paid from the payroll (not from the employee's own list), redone while
// not paid, saved as a PDF.
class PayslipScreen : public QWidget
{
    Q_OBJECT
public:
    PayslipScreen(ProviderContainer& container, Shop shop, QString payslipId, bool mine, QWidget* parent = nullptr);

    const std::optional<FicheDePaie>& fiche() const { return m_fiche; }
    bool estOccupe() const { return m_occupe; }
    bool estEnChargement() const { return m_chargement; }

    QCoro::Task<> charger();
    QCoro::Task<> payer();
    QCoro::Task<> refaire();
    QCoro::Task<> partager();

    // "fiche-de-paie-2025-03-Awa-Diallo.pdf": runs of white space become one "-".
    static QString nomDuFichier(const FicheDePaie& fiche);

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> changerFiche(QCoro::Task<FicheDePaie> envoi, QString echec);
    void redessiner();
    QWidget* document();
    void dire(const QString& message, int duree = 4000);

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_payslipId;
    bool m_mine;
    std::optional<FicheDePaie> m_fiche;
    std::optional<QString> m_message;
    bool m_chargement = true;
    bool m_occupe = false;
    AppBar* m_barre;
    QWidget* m_corps;
    QWidget* m_contenu = nullptr;
};

// "Mes fiches de paie": the signed-in user's payslips in the shop, filtered by year.
class MyPayslipsScreen : public QWidget
{
    Q_OBJECT
public:
    MyPayslipsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const std::optional<QList<FicheDePaie>>& fiches() const { return m_fiches; }
    QList<FicheDePaie> visibles() const;
    QCoro::Task<> charger();
    // The years of the loaded payslips, latest first.
    QStringList annees() const;
    void setAnnee(std::optional<QString> annee);

signals:
    void chargementTermine();

private:
    QCoro::Task<> filtrer();
    void redessiner();

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<QList<FicheDePaie>> m_fiches;
    std::optional<QString> m_annee;
    std::optional<QString> m_message;
    bool m_chargement = true;
    QWidget* m_corps;
    QWidget* m_contenu = nullptr;
    class HistoryFilterButton* m_boutonFiltre;
};
