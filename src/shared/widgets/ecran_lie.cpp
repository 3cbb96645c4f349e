/*
 * Finds a screen's factory by name in the menu's registry, builds the screen and pushes it on the
 * navigator around the calling widget. Both entry points go through the same helper and differ in
 * what they give back: a bool at once, or the value the screen closes with.
 */
#include "shared/widgets/ecran_lie.h"

#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"

namespace {

// The navigator of `depuis` and the screen made for it; neither when one of them is missing.
std::optional<std::pair<Navigator*, QWidget*>> ecranAPousser(
    ProviderContainer& container, QWidget* depuis, const QString& nom, const QVariantMap& argument)
{
    const auto fabrique = container.read(registreDuMenuProvider).ecranLie(nom);
    Navigator* navigator = Navigator::of(depuis);
    if (!fabrique || !navigator)
        return std::nullopt;
    // The factory runs only once a navigator is found, so no screen is built with nowhere to go.
    QWidget* screen = fabrique(container, argument);
    if (!screen)
        return std::nullopt;
    return std::make_pair(navigator, screen);
}

} // namespace

bool ouvrirLEcranLie(ProviderContainer& container, QWidget* depuis, const QString& nom, const QVariantMap& argument)
{
    const auto aPousser = ecranAPousser(container, depuis, nom, argument);
    if (!aPousser)
        return false;
    aPousser->first->push(aPousser->second);
    return true;
}

QCoro::Task<std::optional<QVariant>> empilerLEcranLie(
    ProviderContainer& container, QWidget* depuis, QString nom, QVariantMap argument)
{
    const auto aPousser = ecranAPousser(container, depuis, nom, argument);
    if (!aPousser)
        co_return std::nullopt;
    auto opening = aPousser->first->push(aPousser->second);
    co_return co_await std::move(opening);
}
