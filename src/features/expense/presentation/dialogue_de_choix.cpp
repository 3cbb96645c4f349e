/*
 * Asks a question with one radio button per option and gives back the value of the one picked. The
 * constructor lays out the question, the options, the note and the two buttons; demander shows the
 * dialog and awaits its answer. The answer travels through the navigator: a string when confirmed,
 * an empty variant when cancelled.
 */
#include "features/expense/presentation/dialogue_de_choix.h"

#include "design/app_style.h"
#include "design/app_theme.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DialogueAChoisir::DialogueAChoisir(const DialogueDeChoix& definition, QWidget* parent)
    : AppDialog(definition.titre, parent)
{
    setObjectName(QStringLiteral("dialogue-de-choix"));
    QLabel* question = styledLabel(definition.question, TextRole::bodyMedium);
    question->setWordWrap(true);
    content()->addWidget(question);
    auto* groupe = new QButtonGroup(this);
    for (const ChoixPropose& choix : definition.choix) {
        auto* bouton = new QRadioButton(literalButtonText(choix.titre));
        bouton->setObjectName(choix.cle);
        // The value rides on the button itself, so the confirm handler reads it back without a
        // table from button to choice.
        bouton->setProperty("valeur", choix.valeur);
        groupe->addButton(bouton);
        content()->addWidget(bouton);
    }
    QLabel* note = styledLabel(definition.note, TextRole::bodySmall, AppColors::neutralGrey);
    note->setWordWrap(true);
    content()->addWidget(note);
    QPushButton* non = addButton(QStringLiteral("Annuler"));
    QPushButton* oui = addButton(definition.oui, true);
    oui->setObjectName(definition.cleOui);
    oui->setEnabled(false);
    // One toggle is enough to enable the button: an exclusive group keeps a radio checked after
    // the first pick, so it need not be disabled again.
    connect(groupe, &QButtonGroup::buttonToggled, oui, [oui] { oui->setEnabled(true); });
    connect(non, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, QVariant());
    });
    connect(oui, &QPushButton::clicked, this, [this, groupe] {
        QAbstractButton* choisi = groupe->checkedButton();
        if (!choisi)
            return;
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, choisi->property("valeur").toString());
    });
}

QCoro::Task<std::optional<QString>> DialogueAChoisir::demander(QWidget* context, DialogueDeChoix definition)
{
    auto ouverture = dialogAnswerAs<QString>(context, new DialogueAChoisir(definition));
    co_return co_await std::move(ouverture);
}

#include "moc_dialogue_de_choix.cpp"
