#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class FormActionBar;
class LoadingFilledButton;

// "Délais d'annulation et de retour": how long after a sale it can be cancelled and items taken back.
// Closes with the Shop the server returned; closing without saving gives nothing.
class ShopSaleWindowsScreen : public QWidget
{
    Q_OBJECT
public:
    ShopSaleWindowsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    int annulation() const { return m_annulation; }
    int retour() const { return m_retour; }
    bool isSaving() const { return m_saving; }

    // The days offered up to `bound`, plus `current` when outside, ascending.
    static QList<int> choixDeJours(int bound, int current);
    // "Le jour même", "Jusqu'au lendemain", "Jusqu'à n jours après".
    static QString libelleDeJours(int days);

signals:
    // A save attempt ended, whatever its outcome.
    void enregistrementTermine();

private:
    QWidget* bloc(const QString& objectName, const QString& title, const QString& explanation, int bound, int value,
        std::function<void(int)> setValue);
    QCoro::Task<> submit();

    ProviderContainer& m_container;
    Shop m_shop;
    int m_annulation;
    int m_retour;
    LoadingFilledButton* m_save;
    FormActionBar* m_actions;
    bool m_saving = false;
};
