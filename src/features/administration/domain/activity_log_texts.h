#pragma once

#include "features/administration/domain/activity_log_entry.h"

#include <QString>

// The French label of an action of the activity log; an unknown code is shown as it is.
QString activityLogActionLabel(const QString& action);

// Who acted on whom: "Par " and the actor alone when there is no target or the actor acted on himself.
QString activityLogWhoLine(const ActivityLogEntry& entry);
