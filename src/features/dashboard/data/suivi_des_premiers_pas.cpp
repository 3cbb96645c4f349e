/*
 * Keeps a shop's first-steps state in memory and mirrors it in the device's preferences. charger
 * fills the flags from storage, and until the put-aside choice is set etapes gives nothing to
 * show. noter then compares each loaded dashboard with those flags and records the first sale or
 * the end of the steps, while lireCaisseDejaOuverte supplies the till flag that both noter and
 * etapes feed into the list. The work runs in coroutines that can outlive the object, so a
 * QPointer is tested before members are written after a wait.
 */
#include "features/dashboard/data/suivi_des_premiers_pas.h"

#include "core/local_db/device_preferences.h"
#include "core/providers/core_providers.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/cash_session_repository.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/data/sales_repository.h"

#include <QPointer>

SuiviDesPremiersPas::SuiviDesPremiersPas(ProviderContainer& container, QString shopId, QObject* parent)
    : QObject(parent), m_container(container), m_shopId(std::move(shopId))
{
}

QCoro::Task<> SuiviDesPremiersPas::charger()
{
    QPointer<SuiviDesPremiersPas> self(this);
    DevicePreferences& prefs = m_container.read(devicePreferencesProvider);
    try {
        // Three local values are filled before a member changes, so a failed read leaves m_masques
        // unset. A key never written reads as 0, meaning no.
        const int masques = co_await prefs.readInt(DevicePreferences::premiersPasMasquesKey(m_shopId), 0);
        const int vendu = co_await prefs.readInt(DevicePreferences::aDejaVenduKey(m_shopId), 0);
        const int termines = co_await prefs.readInt(DevicePreferences::premiersPasTerminesKey(m_shopId), 0);
        if (!self)
            co_return;
        m_masques = masques == 1;
        m_aDejaVendu = vendu == 1;
        m_termines = termines == 1;
        emit change();
    } catch (...) {
        // the card stays hidden while this screen lives
    }
}

QCoro::Task<> SuiviDesPremiersPas::noter(ShopDashboard dashboard)
{
    QPointer<SuiviDesPremiersPas> self(this);
    if (m_termines)
        co_return;
    try {
        // The cached sales are read only when neither the flag nor the dashboard already proves a
        // sale. A missing cache counts as no sale.
        bool vendu = m_aDejaVendu || boutiqueAVendu(dashboard);
        if (!vendu) {
            auto reading = m_container.read(salesRepositoryProvider).ventesEnCache(m_shopId);
            const std::optional<QList<Sale>> cached = co_await std::move(reading);
            vendu = cached && !cached->isEmpty();
            if (!self)
                co_return;
        }
        DevicePreferences& prefs = m_container.read(devicePreferencesProvider);
        if (vendu && !m_aDejaVendu) {
            co_await prefs.writeInt(DevicePreferences::aDejaVenduKey(m_shopId), 1);
            if (!self)
                co_return;
            // Set only after the write succeeded: if it throws, the flag stays false and a later
            // call tries again.
            m_aDejaVendu = true;
            emit change();
        }
        if (!premiersPasAAfficher(etapesDePremiersPas(dashboard, vendu, m_caisseDejaOuverte))) {
            co_await prefs.writeInt(DevicePreferences::premiersPasTerminesKey(m_shopId), 1);
            if (!self)
                co_return;
            m_termines = true;
            emit change();
        }
    } catch (...) {
        // recorded again at a later load
    }
}

QCoro::Task<> SuiviDesPremiersPas::lireCaisseDejaOuverte()
{
    QPointer<SuiviDesPremiersPas> self(this);
    try {
        auto reading = m_container.read(cashSessionRepositoryProvider).localSessions(m_shopId);
        const QList<CashSession> sessions = co_await std::move(reading);
        // The pointer is tested first so that the flag of a destroyed object is not read. The
        // signal goes out only when the answer differs from the one held.
        if (self && !sessions.isEmpty() != m_caisseDejaOuverte) {
            m_caisseDejaOuverte = !sessions.isEmpty();
            emit change();
        }
    } catch (...) {
    }
}

QCoro::Task<> SuiviDesPremiersPas::mettreDeCote(bool deCote)
{
    // Changed and announced before the write, so the screen need not wait for storage. No member
    // is used after the wait, hence no QPointer here.
    m_masques = deCote;
    emit change();
    try {
        co_await m_container.read(devicePreferencesProvider)
            .writeInt(DevicePreferences::premiersPasMasquesKey(m_shopId), deCote ? 1 : 0);
    } catch (...) {
        // shown as chosen for now; the choice is not kept
    }
}

std::optional<QList<EtapePremiersPas>> SuiviDesPremiersPas::etapes(const ShopDashboard& dashboard) const
{
    // Only the presence of m_masques is tested, not its value: steps put aside are still returned,
    // and the caller has to ask deCote.
    if (m_termines || !m_masques.has_value())
        return std::nullopt;
    const QList<EtapePremiersPas> etapes = etapesDePremiersPas(dashboard, m_aDejaVendu, m_caisseDejaOuverte);
    if (!premiersPasAAfficher(etapes))
        return std::nullopt;
    return etapes;
}

#include "moc_suivi_des_premiers_pas.cpp"
