#include "features/shop/presentation/corriger_nom_organisation.h"

#include "core/network/offline_guard.h"
#include "features/shop/data/shop_repository.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/rename_dialog.h"

#include <QPointer>

namespace {

void montrer(QWidget* screen, const QString& message, bool error)
{
    if (Navigator* navigator = Navigator::of(screen)) {
        SnackBar snackBar;
        snackBar.message = message;
        snackBar.error = error;
        navigator->showSnackBar(snackBar);
    }
}

} // namespace

QCoro::Task<> corrigerNomOrganisation(QWidget* screen, ShopRepository& shops, QString currentName,
    QString organizationId, std::function<void()> recharger)
{
    QPointer<QWidget> guard(screen);
    auto asking = RenameDialog::show(screen, currentName, QStringLiteral("Nom de votre commerce"));
    const std::optional<QString> newName = co_await std::move(asking);
    if (!newName || *newName == currentName)
        co_return;

    std::exception_ptr failure;
    try {
        auto renaming = shops.renameOrganization(organizationId, *newName);
        co_await std::move(renaming);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        // The offline refusal's own text is not shown: this sentence says the same, and the server's words win.
        montrer(guard,
            serverMessageOr(failure,
                QStringLiteral("Impossible pour le moment. Vérifiez votre connexion, puis réessayez : ce changement a "
                               "besoin du réseau.")),
            true);
        co_return;
    }
    montrer(guard, QStringLiteral("Votre commerce s'appelle maintenant « ") + *newName + QStringLiteral(" »."), false);
    if (recharger)
        recharger();
}
