/*
 * Turns a captured exception into text a test can compare.
 */
#include "test_tasks.h"

#include "platform/errors/app_errors.h"

#include <QString>

QString messageOf(const std::exception_ptr& failure)
{
    if (!failure)
        return QString();
    // The first matching handler wins, so AppError is tried before std::exception.
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("<unknown>");
    }
}
