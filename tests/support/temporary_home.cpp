/*
 * Redirects the process's home and settings folders through environment variables, changing
 * neither without a valid folder.
 */
#include "temporary_home.h"

#include <QFile>

bool TemporaryHome::enter()
{
    if (!m_dir.isValid())
        return false;
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config"))));
    return true;
}
