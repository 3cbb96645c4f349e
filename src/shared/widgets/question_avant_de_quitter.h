#pragma once

#include "shared/widgets/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

// What the question says, and the key of the button that leaves.
struct QuestionDeSortie
{
    QString titre = QStringLiteral("Quitter sans enregistrer ?");
    QString texte = QStringLiteral("Vos changements ne seront pas enregistrés.");
    QString rester = QStringLiteral("Rester");
    QString quitter = QStringLiteral("Quitter");
    QString cleQuitter = QStringLiteral("quitter-sans-enregistrer");
};

// Asks `question` over `screen`: true when the user chooses to leave.
QCoro::Task<bool> askBeforeLeaving(QWidget* screen, const QuestionDeSortie& question = {});

// The way back of a screen that loses what was typed when it closes: while it holds changes, the back action
// (Escape, the bar's back arrow) and the screen's own way back ask first, and the screen closes with nothing
// only when the user confirms. Without changes it closes at once.
class QuestionAvantDeQuitter : public RetientLeRetour
{
public:
    bool retenirLeRetour() final;

protected:
    explicit QuestionAvantDeQuitter(QWidget* ecran, QuestionDeSortie question = {});

    virtual bool aDesModifications() const = 0;
    // The screen's own way back (a "Retour" button): the same question, or the screen closes.
    void quitter();

private:
    QCoro::Task<> demander();

    QPointer<QWidget> m_ecran;
    QuestionDeSortie m_question;
    bool m_demandeEnCours = false;
};
