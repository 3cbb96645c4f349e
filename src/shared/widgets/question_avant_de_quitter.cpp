/*
 * Puts a confirmation between a request to go back and the closing of the screen. Both ways back
 * go through retenirLeRetour, which starts the demander coroutine when there are changes; the
 * coroutine waits for the answer and closes the screen itself. The m_demandeEnCours flag keeps a
 * second question from opening meanwhile.
 */
#include "shared/widgets/question_avant_de_quitter.h"

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/screen_guard.h"

QCoro::Task<bool> askBeforeLeaving(QWidget* screen, const QuestionDeSortie& question)
{
    return confirmerDansDialogue(
        screen, question.titre, question.texte, question.rester, question.quitter, question.cleQuitter);
}

QuestionAvantDeQuitter::QuestionAvantDeQuitter(QWidget* ecran, QuestionDeSortie question)
    : m_ecran(ecran), m_question(std::move(question))
{
}

bool QuestionAvantDeQuitter::retenirLeRetour()
{
    if (!aDesModifications())
        return false;
    // A second Escape while the question is open leaves it to the question.
    if (!m_demandeEnCours)
        demander();
    return true;
}

void QuestionAvantDeQuitter::quitter()
{
    if (retenirLeRetour())
        return;
    if (Navigator* navigator = Navigator::of(m_ecran))
        navigator->close(m_ecran);
}

QCoro::Task<> QuestionAvantDeQuitter::demander()
{
    // This object is the screen's own: it goes with it.
    const ScreenGuard guard(m_ecran);
    QWidget* ecran = m_ecran;
    m_demandeEnCours = true;
    auto demande = askBeforeLeaving(ecran, m_question);
    // If the screen goes while the question is open, the guard throws here, so the flag below,
    // gone with it, is not touched.
    const bool quitter = co_await guard(demande);
    m_demandeEnCours = false;
    if (quitter)
        if (Navigator* navigator = Navigator::of(ecran))
            navigator->close(ecran);
}
