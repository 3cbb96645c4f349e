/*
 * Runs a change passed in as a function, keeps the exception if it throws one, then turns the
 * outcome into one snack bar and a bool.
 */
#include "features/shop/presentation/changement_en_ligne.h"

#include "core/network/offline_guard.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

QCoro::Task<bool> changementEnLigne(QWidget* screen, std::function<QCoro::Task<>()> changement, QString succes)
{
    const ScreenGuard guard(screen);
    std::exception_ptr failure;
    try {
        // `changement` is a by-value parameter, so what it captured lives in this coroutine's
        // frame until the task it started has ended.
        auto running = changement();
        co_await guard(running);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Without a navigator the result is false even when the change itself succeeded.
    Navigator* navigator = Navigator::of(screen);
    if (!navigator)
        co_return false;
    SnackBar snackBar;
    if (failure) {
        // The offline refusal's own text is not shown: this sentence says the same, and the server's words win.
        snackBar.message = serverMessageOr(failure,
            QStringLiteral("Impossible pour le moment. Vérifiez votre connexion, puis réessayez : ce changement a "
                           "besoin du réseau."));
        snackBar.error = true;
    } else {
        snackBar.message = succes;
    }
    navigator->showSnackBar(snackBar);
    co_return !failure;
}
