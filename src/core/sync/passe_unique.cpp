#include "core/sync/passe_unique.h"

#include <QCoroFuture>
#include <QFuture>
#include <exception>

QCoro::Task<> PasseUnique::lancer(std::function<QCoro::Task<>()> tour)
{
    if (m_enCours) {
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
            echec = std::current_exception();
        }
    } while (m_aRefaire && !echec);
    m_enCours.reset();
    m_aRefaire = false;
    fin->finish();
    if (echec)
        std::rethrow_exception(echec);
}
