#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/premiers_pas.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

// What the device keeps of a shop's first steps: whether the owner put them aside, whether the shop has
// ever sold, whether every step was once done (then they never show again) and whether a till was opened
// here. Each change is kept in the device's preferences and announced by `change`.
class SuiviDesPremiersPas : public QObject
{
    Q_OBJECT
public:
    SuiviDesPremiersPas(ProviderContainer& container, QString shopId, QObject* parent = nullptr);

    QCoro::Task<> charger();
    // Records what a load of the dashboard shows: the first sale, and the end of the steps.
    QCoro::Task<> noter(ShopDashboard dashboard);
    QCoro::Task<> lireCaisseDejaOuverte();
    // Puts the steps aside (the resume button) or back (the card), and keeps the choice.
    QCoro::Task<> mettreDeCote(bool deCote);

    // The steps to show, none once done or before the choice is read.
    std::optional<QList<EtapePremiersPas>> etapes(const ShopDashboard& dashboard) const;
    bool deCote() const { return m_masques.value_or(false); }

signals:
    void change();

private:
    ProviderContainer& m_container;
    QString m_shopId;
    std::optional<bool> m_masques;
    bool m_aDejaVendu = false;
    bool m_termines = false;
    bool m_caisseDejaOuverte = false;
};
