#pragma once

#include "features/shop/presentation/shop_settings_screen.h"

#include <QList>
#include <functional>

// "Délais d'annulation et de retour": how long after a sale it can be cancelled and items taken back.
class ShopSaleWindowsScreen : public ShopSettingsScreen
{
    Q_OBJECT
public:
    ShopSaleWindowsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    int annulation() const { return m_annulation; }
    int retour() const { return m_retour; }

    // The days offered up to `bound`, plus `current` when outside, ascending.
    static QList<int> choixDeJours(int bound, int current);
    // "Le jour même", "Jusqu'au lendemain", "Jusqu'à n jours après".
    static QString libelleDeJours(int days);

protected:
    void submit() override;
    bool formulaireModifie() const override;

private:
    QWidget* bloc(const QString& objectName, const QString& title, const QString& explanation, int bound, int value,
        std::function<void(int)> setValue);

    int m_annulation;
    int m_retour;
};
