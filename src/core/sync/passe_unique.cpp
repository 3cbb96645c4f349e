/*
 * Runs at most one pass at a time, with m_enCours both marking the running pass and carrying the
 * promise that the other callers wait on. lancer holds the loop; lancerPuisPrevenir and
 * lancerSansAttendre wrap it, and attendreLaFin only watches its end.
 */
#include "core/sync/passe_unique.h"

#include "core/time/bounded_wait.h"

#include <QCoroFuture>
#include <QFuture>
#include <exception>

QCoro::Task<> PasseUnique::lancer(std::function<QCoro::Task<>()> tour)
{
    if (m_enCours) {
        // Callers arriving during the same turn share a single extra turn, since this is a flag
        // and not a count.
        m_aRefaire = true;
        QFuture<void> enCours = m_enCours->future();
        co_await enCours;
        co_return;
    }
    auto fin = std::make_shared<QPromise<void>>();
    fin->start();
    m_enCours = fin;
    std::exception_ptr echec;
    do {
        m_aRefaire = false;
        try {
            auto passe = tour();
            co_await std::move(passe);
        } catch (...) {
            // A failure ends the loop even when another turn was asked for.
            echec = std::current_exception();
        }
    } while (m_aRefaire && !echec);
    // The state is cleared before finish(), so that code resumed by the end of the pass finds
    // enCours() false and can start a new one.
    m_enCours.reset();
    m_aRefaire = false;
    fin->finish();
    if (echec)
        std::rethrow_exception(echec);
}

QCoro::Task<> PasseUnique::lancerPuisPrevenir(std::function<QCoro::Task<>()> tour, std::function<void()> prevenir)
{
    std::exception_ptr echec;
    try {
        auto passe = lancer(std::move(tour));
        co_await std::move(passe);
    } catch (...) {
        echec = std::current_exception();
    }
    if (prevenir)
        prevenir();
    if (echec)
        std::rethrow_exception(echec);
}

void PasseUnique::lancerSansAttendre(std::function<QCoro::Task<>()> tour, std::function<void()> prevenir)
{
    auto envoi = [](PasseUnique* self, std::function<QCoro::Task<>()> t, std::function<void()> p) -> QCoro::Task<> {
        try {
            auto passe = self->lancerPuisPrevenir(std::move(t), std::move(p));
            co_await std::move(passe);
        } catch (...) {
        }
    }(this, std::move(tour), std::move(prevenir));
    if (m_gardien)
        m_gardien(std::move(envoi));
}

QCoro::Task<> PasseUnique::attendreLaFin(Clock& clock, int ms)
{
    if (!m_enCours)
        co_return;
    // The future is a parameter, not a capture: the coroutine keeps its parameters, whereas
    // captures would go with the temporary lambda.
    auto finDeLaPasse = [](QFuture<void> fin) -> QCoro::Task<> { co_await fin; }(m_enCours->future());
    try {
        auto attente = waitAtMost(std::move(finDeLaPasse), ms, clock);
        co_await std::move(attente);
    } catch (...) {
    }
}
