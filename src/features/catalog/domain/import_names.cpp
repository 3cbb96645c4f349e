#include "features/catalog/domain/import_names.h"

QString importNameKey(const QString& name)
{
    return normaliser(name).toLower();
}

QString normaliser(const QString& name)
{
    // QChar::isSpace covers every Unicode space separator, the no-break space included.
    return name.simplified();
}
