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
