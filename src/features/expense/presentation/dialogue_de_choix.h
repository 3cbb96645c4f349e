#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// One choice of a choice dialog: the value it closes with, its title and its object name.
struct ChoixPropose
{
    QString valeur;
    QString titre;
    QString cle;
};

// A question, one radio choice per option (none chosen at first), a grey note; the confirm button is enabled
// once a choice is made.
struct DialogueDeChoix
{
    QString titre;
    QString question;
    QList<ChoixPropose> choix;
    QString note;
    QString oui;
    QString cleOui;
};

class DialogueAChoisir : public AppDialog
{
    Q_OBJECT
public:
    explicit DialogueAChoisir(const DialogueDeChoix& definition, QWidget* parent = nullptr);

    // The chosen value, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> demander(QWidget* context, DialogueDeChoix definition);
};
