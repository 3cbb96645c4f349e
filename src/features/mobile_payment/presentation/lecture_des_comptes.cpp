/*
 * Wraps the repository's reads so that a failure reaches the caller as an empty optional or a
 * false flag instead of an exception.
 */
#include "features/mobile_payment/presentation/lecture_des_comptes.h"

#include "features/mobile_payment/data/mobile_payment_repository.h"

QCoro::Task<std::optional<QList<MobilePaymentAccount>>> comptesDeLAppareil(
    MobilePaymentRepository& repository, QString shopId)
{
    try {
        auto lecture = repository.comptesEnCache(shopId);
        co_return co_await std::move(lecture);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<ComptesDuServeur> comptesDuServeur(MobilePaymentRepository& repository, QString shopId)
{
    ComptesDuServeur reponse;
    try {
        auto rafraichissement = repository.rafraichir(shopId);
        reponse.comptes = co_await std::move(rafraichissement);
    } catch (...) {
        reponse.comptes.reset();
    }
    // Asked even after a failed refresh; the two attempts are caught apart, so a failure in one
    // leaves the other's result in place.
    try {
        auto question = repository.enLigne();
        reponse.enLigne = co_await std::move(question);
    } catch (...) {
        reponse.enLigne = false;
    }
    co_return reponse;
}
