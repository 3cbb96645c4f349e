#pragma once

#include "shared/widgets/navigator.h"

#include <QString>
#include <QVariant>
#include <exception>
#include <optional>

class FormActionBar;
class LoadingFilledButton;

// A form's save is over: its button free again and, when it failed, the server's message (else `repli`) under
// the form.
void finDEnvoi(
    LoadingFilledButton* bouton, FormActionBar* barre, const std::exception_ptr& echec, const QString& repli);

// Closes the route of `ecran` with the record it saved, when there is one.
template <class T> void fermerAvecLaFiche(QWidget* ecran, const std::optional<T>& fiche)
{
    if (!fiche)
        return;
    if (Navigator* navigator = Navigator::of(ecran))
        navigator->close(ecran, QVariant::fromValue(*fiche));
}
