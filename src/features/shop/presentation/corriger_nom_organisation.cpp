#include "features/shop/presentation/corriger_nom_organisation.h"

#include "features/shop/data/shop_repository.h"
#include "features/shop/presentation/changement_en_ligne.h"
#include "shared/widgets/rename_dialog.h"

#include <QPointer>

QCoro::Task<> corrigerNomOrganisation(QWidget* screen, ShopRepository& shops, QString currentName,
    QString organizationId, std::function<void()> recharger)
{
    QPointer<QWidget> guard(screen);
    auto asking = RenameDialog::show(screen, currentName, QStringLiteral("Nom de votre commerce"));
    const std::optional<QString> newName = co_await std::move(asking);
    if (!newName || *newName == currentName || !guard)
        co_return;
    ShopRepository* repository = &shops;
    const QString name = *newName;
    auto changing = changementEnLigne(
        guard,
        [repository, organizationId, name]() -> QCoro::Task<> {
            auto renaming = repository->renameOrganization(organizationId, name);
            co_await std::move(renaming);
        },
        QStringLiteral("Votre commerce s'appelle maintenant « ") + name + QStringLiteral(" »."));
    const bool done = co_await std::move(changing);
    if (done && recharger)
        recharger();
}
