#pragma once

#include "core/providers/provider_container.h"
#include "features/savings/domain/vue_epargne.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AppBar;
class AppErrorText;
class QCheckBox;
class QLabel;
class QPushButton;
class LoadingFilledButton;
class TextFormField;

// One contribution, withdrawal or opening balance ("reprise") at an institution. Closes with true once the
// entry is queued.
class EnregistrerEpargneScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int longueurMaxDuNom = 60;
    static constexpr int longueurMaxDeLaNote = 200;

    EnregistrerEpargneScreen(ProviderContainer& container, Shop shop, std::optional<VueEpargne> vue,
        SensEpargne sens = SensEpargne::cotisation, std::optional<QString> institution = {}, bool reprise = false,
        QWidget* parent = nullptr);

    // The typed amount: white space removed, commas read as points; none when it is not a number.
    static std::optional<double> montantSaisi(const QString& text);
    // The first failed check in order, or none: name (already trimmed and collapsed), amount, then a
    // withdrawal above what is placed (`place`, written with `currency`).
    static std::optional<QString> erreurDeSaisie(
        const QString& nom, std::optional<double> montant, SensEpargne sens, double place, const QString& currency);

    SensEpargne sens() const { return m_sens; }

private:
    void choisirSens(SensEpargne sens);
    void proposerLeMontantHabituel(const QString& institution);
    double place(const QString& institution) const;
    QCoro::Task<> valider();
    void refresh();

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<VueEpargne> m_vue;
    SensEpargne m_sens;
    bool m_reprise;
    bool m_saving = false;
    AppBar* m_bar;
    QLabel* m_aide = nullptr;
    TextFormField* m_institution;
    QLabel* m_compteurNom;
    TextFormField* m_montant;
    QCheckBox* m_caisse = nullptr;
    QLabel* m_sousTitreCaisse = nullptr;
    TextFormField* m_note;
    QLabel* m_compteurNote;
    AppErrorText* m_erreur;
    LoadingFilledButton* m_valider;
};
