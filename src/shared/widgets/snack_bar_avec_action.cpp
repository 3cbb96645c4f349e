/*
 * Packs a message, its button and a duration into one SnackBar.
 */
#include "shared/widgets/snack_bar_avec_action.h"

SnackBar snackBarAvecAction(
    const QString& content, const QString& actionLabel, std::function<void()> action, int durationMs)
{
    return SnackBar { content, actionLabel, std::move(action), durationMs };
}
