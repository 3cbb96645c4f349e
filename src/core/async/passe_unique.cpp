/*
 * Runs asynchronous passes one at a time and shares the end, result and failure of each among its
 * callers. Every way of launching leads to passer, which attaches the call to the pass in
 * m_enCours or puts a new one there. Waiters hold their own pointer to the pass, so its outcome
 * outlives m_enCours.
 */
#include "core/async/passe_unique.h"

#include "core/time/bounded_wait.h"

#include <QCoroFuture>
#include <QFuture>
#include <exception>

struct PasseUnique::Passe
{
    // Finished after a failure too, without an exception: the failure travels in echec.
    QPromise<void> fin;
    bool aRefaire = false;
    Resultat resultat;
    std::exception_ptr echec;
};

QCoro::Task<PasseUnique::Resultat> PasseUnique::passer(std::function<QCoro::Task<Resultat>()> tour, IfRunning mode)
{
    const std::shared_ptr<Passe> precedente = m_enCours;
    if (precedente && mode != IfRunning::RunAfter) {
        if (mode == IfRunning::Drop)
            co_return Resultat {};
        if (mode == IfRunning::RunAgainOnce)
            precedente->aRefaire = true;
        QFuture<void> fin = precedente->fin.future();
        co_await fin;
        if (mode == IfRunning::Join && precedente->echec)
            std::rethrow_exception(precedente->echec);
        // A copy: QCoro moves from a non-const lvalue given to co_return, and the other callers share it.
        Resultat partage = precedente->resultat;
        co_return partage;
    }
    auto passe = std::make_shared<Passe>();
    passe->fin.start();
    // Set before waiting for the previous pass, so that a call arriving meanwhile attaches to this
    // one.
    m_enCours = passe;
    if (precedente) {
        QFuture<void> finDeLaPrecedente = precedente->fin.future();
        co_await finDeLaPrecedente;
    }
    do {
        // Cleared before the turn, so a request made during it is kept; three such requests still
        // give one extra turn.
        passe->aRefaire = false;
        try {
            auto unTour = tour();
            passe->resultat = co_await std::move(unTour);
        } catch (...) {
            // Held until the state below is cleaned up; it also ends the loop, even if another
            // turn was asked for.
            passe->echec = std::current_exception();
        }
    } while (passe->aRefaire && !passe->echec);
    // A RunAfter call may have put its own pass here meanwhile, which must stay.
    if (m_enCours == passe)
        m_enCours.reset();
    passe->fin.finish();
    if (passe->echec)
        std::rethrow_exception(passe->echec);
    Resultat resultat = passe->resultat;
    co_return resultat;
}

QCoro::Task<> PasseUnique::lancer(std::function<QCoro::Task<>()> tour, IfRunning mode)
{
    std::function<QCoro::Task<Resultat>()> tourGarde = [tour = std::move(tour)]() -> QCoro::Task<Resultat> {
        auto passe = tour();
        co_await std::move(passe);
        co_return Resultat {};
    };
    auto passe = passer(std::move(tourGarde), mode);
    co_await std::move(passe);
}

QFuture<void> PasseUnique::fin() const
{
    return m_enCours->fin.future();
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
    // Parameters are copied into the coroutine's frame, whereas captures would go with this
    // temporary lambda. self stays a bare pointer, so the object must outlive the pass.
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
    // Waits on the future of the end, so a time-out gives up the wait and leaves the pass running.
    auto finDeLaPasse = [](QFuture<void> fin) -> QCoro::Task<> { co_await fin; }(m_enCours->fin.future());
    try {
        auto attente = waitAtMost(std::move(finDeLaPasse), ms, clock);
        co_await std::move(attente);
    } catch (...) {
    }
}
