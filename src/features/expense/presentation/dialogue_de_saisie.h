#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;

// One text field of a typing dialog.
struct ChampDeDialogue
{
    QString libelle;
    QString cle; // the field's object name
    QString initial;
    QString aide; // up to three lines under the field
    QString suffixe;
    int longueurMax = 0; // 0: no limit
    bool decimal = false; // a numeric keyboard that allows decimals
};

// A dialog of one or more text fields: a title, an optional text above the fields, "no" and "yes" buttons.
struct DialogueDeSaisie
{
    QString titre;
    QString texte;
    QList<ChampDeDialogue> champs;
    QString non;
    QString oui;
    QString cleOui;
    // Whether "yes" closes the dialog with these texts; when it does not, the dialog stays open.
    std::function<bool(const QStringList&)> accepte;
};

class DialogueASaisir : public AppDialog
{
    Q_OBJECT
public:
    explicit DialogueASaisir(const DialogueDeSaisie& definition, QWidget* parent = nullptr);

    QStringList textes() const;

    // Shows the dialog over `context`; the texts typed when confirmed, or nothing.
    static QCoro::Task<std::optional<QStringList>> demander(QWidget* context, DialogueDeSaisie definition);

signals:
    void confirme();

private:
    QList<QLineEdit*> m_champs;
};
