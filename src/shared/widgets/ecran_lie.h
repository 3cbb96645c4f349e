#pragma once

#include <QString>
#include <QVariantMap>

class ProviderContainer;
class QWidget;

// Pushes over `depuis` the screen another feature registered as `nom` (see RegistreDuMenu::ecranLie), made
// from `argument`. Whether it was pushed: not when nothing is registered under that name, nothing was made
// or `depuis` is in no navigator.
bool ouvrirLEcranLie(ProviderContainer& container, QWidget* depuis, const QString& nom, const QVariantMap& argument);
