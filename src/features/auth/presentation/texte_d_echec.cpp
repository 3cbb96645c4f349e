/*
 * Turns a captured exception into the sentence to display, by rethrowing it and sorting it by
 * type, then by HTTP status.
 */
#include "features/auth/presentation/texte_d_echec.h"

#include "core/network/http_error.h"
#include "core/network/offline_guard.h"

namespace {

bool panneDuServeur(int status)
{
    return status == 408 || status == 429 || status >= 500;
}

} // namespace

QString texteDEchec(const std::exception_ptr& failure, const TextesDEchec& textes)
{
    // Rethrowing a null exception_ptr is undefined, so this case leaves first.
    if (!failure)
        return textes.autre;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        if (!error.hasResponse())
            return serveurInjoignable;
        // With the flag set, 503 falls back to `autre` and 404 to `refus`; without it, both fall
        // back to `refus`.
        const bool refus = !(textes.panneNEstPasUnRefus && panneDuServeur(error.status()));
        return serverMessageOr(error, refus ? textes.refus : textes.autre);
    } catch (...) {
        return textes.autre;
    }
}
