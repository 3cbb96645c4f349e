/*
 * Carries a local database failure with the engine's text and code, and turns a caught exception
 * into one line for the log.
 */
#include "core/local_db/database_error.h"

DatabaseError::DatabaseError(QString message, QString detail, QString nativeCode)
    : StateError(std::move(message)), m_detail(std::move(detail)), m_nativeCode(std::move(nativeCode))
{
}

bool DatabaseError::isCorruptFile() const
{
    // SQLITE_CORRUPT and SQLITE_NOTADB.
    return m_nativeCode == QLatin1String("11") || m_nativeCode == QLatin1String("26");
}

QString texteDeJournal(const std::exception_ptr& failure)
{
    // Rethrowing recovers the type held by the pointer. The first matching handler wins, so
    // DatabaseError stays ahead of the more general ones to keep its detail.
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error.message() + QStringLiteral(" (") + error.detail() + QLatin1Char(')');
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}
