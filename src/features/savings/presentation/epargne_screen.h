#pragma once

#include "core/providers/provider_container.h"
#include "features/savings/domain/vue_epargne.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QPushButton;
class QVBoxLayout;
class RelectureAutomatique;

// "Mes cotisations": the money the owner keeps at outside institutions, per institution, and the latest
// movements, with the entry of new ones and the cancel of a movement of the day.
class EpargneScreen : public QWidget
{
    Q_OBJECT
public:
    EpargneScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const std::optional<VueEpargne>& vueAffichee() const { return m_vue; }
    bool isLoading() const { return m_loading; }
    RelectureAutomatique* relecture() const { return m_relecture; }

signals:
    void chargementTermine();
    void relectureTerminee();
    // A cancel attempt ended (declined, refused or done and reloaded).
    void annulationTerminee();

private:
    QCoro::Task<> charger();
    QCoro::Task<> relireDepuisLeTelephone();
    QCoro::Task<> enregistrer(
        SensEpargne sens = SensEpargne::cotisation, std::optional<QString> institution = {}, bool reprise = false);
    QCoro::Task<> annuler(MouvementEpargne mouvement);
    QWidget* contenu();
    QWidget* carteInstitution(const SoldeInstitution& solde);
    QWidget* tuile(const MouvementEpargne& mouvement);
    bool estDuJour(const QDateTime& instant) const;
    void showSnackBar(const QString& message);
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<VueEpargne> m_vue;
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_chargementEnCours = false;
    bool m_serveurARepondu = false;
    // From the confirmation until the reload after it: a movement is never cancelled twice.
    bool m_annulationEnCours = false;
    RelectureAutomatique* m_relecture;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
    PositionDeDefilement m_position;
};
