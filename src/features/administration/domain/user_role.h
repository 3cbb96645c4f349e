#pragma once

#include "core/session/droits.h"

#include <QString>
#include <QStringList>

// The known role codes, in rank order: what the role choices offer.
const QStringList& roleCodes();

// The position of the role among the known ones; 3 for any other code.
int roleRank(const QString& role);

// The French label of the role; an unknown code is shown as itself.
QString roleLabel(const QString& role);
