/*
 * Runs queued operations in passes, one at a time, and lets callers wait for the same one.
 * flushPending joins the pass in progress or starts one, while a send request also raises a flag
 * that makes a running pass turn again. The shared pass object carries the end and the failure to
 * its waiters.
 */
#include "features/expense/data/passe_d_envoi.h"

#include "core/time/bounded_wait.h"

#include <QCoroSignal>

PasseDEnvoi::PasseDEnvoi(std::function<QCoro::Task<>()> rejouer, std::function<void()> prevenir, Clock& clock)
    : m_rejouer(std::move(rejouer)), m_prevenir(std::move(prevenir)), m_clock(clock)
{
}

QCoro::Task<> PasseDEnvoi::flushPending()
{
    std::shared_ptr<PasseEnCours> passe = m_envoiEnCours;
    if (!passe) {
        passe = std::make_shared<PasseEnCours>();
        m_envoiEnCours = passe;
        rejouerJusquAuBout(passe);
    }
    // The turns may have run to their end without suspending; the signal is then already emitted,
    // and waiting for it would never finish.
    if (!passe->finie)
        co_await qCoro(passe.get(), &PasseEnCours::terminee);
    if (passe->echec)
        std::rethrow_exception(passe->echec);
}

QCoro::Task<> PasseDEnvoi::rejouerJusquAuBout(std::shared_ptr<PasseEnCours> passe)
{
    try {
        do {
            // Lowered before the turn, not after, so a request made during it still brings
            // another.
            m_aRenvoyer = false;
            auto tour = m_rejouer();
            co_await std::move(tour);
        } while (m_aRenvoyer);
    } catch (...) {
        passe->echec = std::current_exception();
    }
    // Released before the signal, so a waiter that wakes and sends again starts a new pass instead
    // of joining the ended one.
    if (m_envoiEnCours == passe)
        m_envoiEnCours.reset();
    passe->finie = true;
    emit passe->terminee();
}

void PasseDEnvoi::envoyerSansAttendre()
{
    // The pointer is a parameter because a coroutine keeps its parameters, while captures would
    // die with the temporary lambda.
    auto envoi = [](PasseDEnvoi* self) -> QCoro::Task<> {
        try {
            auto maintenant = self->envoyerMaintenant();
            co_await std::move(maintenant);
        } catch (...) {
        }
    }(this);
    if (m_gardien)
        m_gardien(std::move(envoi));
}

void PasseDEnvoi::confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien)
{
    m_gardien = std::move(gardien);
}

QCoro::Task<> PasseDEnvoi::envoyerMaintenant()
{
    if (m_envoiEnCours)
        m_aRenvoyer = true;
    // Held back so that m_prevenir is called after a failed pass too.
    std::exception_ptr echec;
    try {
        auto premiere = flushPending();
        co_await std::move(premiere);
        if (m_aRenvoyer) {
            auto seconde = flushPending();
            co_await std::move(seconde);
        }
    } catch (...) {
        echec = std::current_exception();
    }
    if (m_prevenir)
        m_prevenir();
    if (echec)
        std::rethrow_exception(echec);
}

QCoro::Task<> PasseDEnvoi::attendreLEnvoiEnCours()
{
    // With no pass running, flushPending would start one instead of only waiting.
    if (!m_envoiEnCours)
        co_return;
    try {
        auto attente = waitAtMost(flushPending(), attenteMaximaleMs, m_clock);
        co_await std::move(attente);
    } catch (...) {
    }
}

#include "moc_passe_d_envoi.cpp"
