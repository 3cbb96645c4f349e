/*
 * Frees the button whatever the outcome; a null `echec` leaves the bar's present message as it is.
 */
#include "shared/widgets/fin_d_envoi.h"

#include "core/network/offline_guard.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"

void finDEnvoi(LoadingFilledButton* bouton, FormActionBar* barre, const std::exception_ptr& echec, const QString& repli)
{
    bouton->setLoading(false);
    if (echec)
        barre->setErrorMessage(serverMessageOr(echec, repli));
}
