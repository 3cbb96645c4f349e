/*
 * Chains the rename dialog, the call to the repository and the reload of the screen, stopping at
 * the first step that gives no reason to go on.
 */
#include "features/shop/presentation/corriger_nom_organisation.h"

#include "features/shop/data/shop_repository.h"
#include "features/shop/presentation/changement_en_ligne.h"
#include "shared/widgets/rename_dialog.h"
#include "shared/widgets/screen_guard.h"

QCoro::Task<> corrigerNomOrganisation(QWidget* screen, ShopRepository& shops, QString currentName,
    QString organizationId, std::function<void()> recharger)
{
    const ScreenGuard guard(screen);
    auto asking = RenameDialog::show(screen, currentName, QStringLiteral("Nom de votre commerce"));
    const std::optional<QString> newName = co_await guard(asking);
    // The comparison is exact, so a name that differs only by its case is still sent.
    if (!newName || *newName == currentName)
        co_return;
    ShopRepository* repository = &shops;
    const QString name = *newName;
    // The lambda is itself a coroutine and reads its captures while it runs. changementEnLigne
    // holds it until its task has ended.
    auto changing = changementEnLigne(
        screen,
        [repository, organizationId, name]() -> QCoro::Task<> {
            auto renaming = repository->renameOrganization(organizationId, name);
            co_await std::move(renaming);
        },
        QStringLiteral("Votre commerce s'appelle maintenant « ") + name + QStringLiteral(" »."));
    const bool done = co_await guard(changing);
    if (done && recharger)
        recharger();
}
