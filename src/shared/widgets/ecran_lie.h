#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class ProviderContainer;
class QWidget;

// Pushes over `depuis` the screen another feature registered as `nom` (see RegistreDuMenu::ecranLie), made
// from `argument`. Whether it was pushed: not when nothing is registered under that name, nothing was made
// or `depuis` is in no navigator.
bool ouvrirLEcranLie(ProviderContainer& container, QWidget* depuis, const QString& nom, const QVariantMap& argument);

// The same, awaited: the value the screen closed with, none when nothing was pushed. `depuis` may be gone
// when this ends: the caller checks its own screen again.
QCoro::Task<std::optional<QVariant>> empilerLEcranLie(
    ProviderContainer& container, QWidget* depuis, QString nom, QVariantMap argument);
