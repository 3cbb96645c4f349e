/*
 * Rethrows a stored failure to learn its type, and lets only a StateError's own message through to
 * the reader.
 */
#include "platform/errors/message_d_etat.h"

#include "platform/errors/app_errors.h"

QString messageDEtatOu(const std::exception_ptr& failure, const QString& fallback)
{
    // std::rethrow_exception must not be given a null pointer, so no failure is answered here.
    if (!failure)
        return fallback;
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        return error.message();
    } catch (...) {
        return fallback;
    }
}
