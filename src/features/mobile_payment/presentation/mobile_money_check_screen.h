#pragma once

#include "core/providers/provider_container.h"
#include "features/mobile_payment/domain/pointage_mobile_money.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class SelecteurDePeriode;

// "Pointage Mobile Money": one day's sales paid by mobile money, each marked received, not received or
// unsure against the operator's messages; the gap between what was expected and what is confirmed.
class MobileMoneyCheckScreen : public QWidget
{
    Q_OBJECT
public:
    MobileMoneyCheckScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    const std::optional<JourneePointage>& journee() const { return m_journee; }
    QDate jourChoisi() const { return m_jour; }
    bool enChargement() const { return m_chargement; }
    // The colour of the gap card: "rouge", "ambre" or "vert".
    static QString couleurDeLEcart(const JourneePointage& journee);

signals:
    void chargementTermine();
    void marqueEnregistree();

private:
    QCoro::Task<> charger();
    QCoro::Task<> relireDepuisLeTelephone();
    QCoro::Task<> marquer(VentePointable vente, StatutPointage statut);
    void changerDeJour(int pas);
    void render();
    QWidget* construireJournee(const JourneePointage& journee);
    QWidget* construireVente(const VentePointable& vente, const QString& currency);

    ProviderContainer& m_container;
    Shop m_shop;
    QDate m_jour;
    std::optional<JourneePointage> m_journee;
    std::optional<QString> m_erreur;
    bool m_chargement = true;
    bool m_serveurARepondu = false;

    SelecteurDePeriode* m_selecteur;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    PositionDeDefilement m_position;
};
