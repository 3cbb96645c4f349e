#pragma once

#include "shared/widgets/navigator.h"

// A snack bar with one action button, dismissed after `durationMs` even though it has an action.
SnackBar snackBarAvecAction(
    const QString& content, const QString& actionLabel, std::function<void()> action, int durationMs = 6000);
