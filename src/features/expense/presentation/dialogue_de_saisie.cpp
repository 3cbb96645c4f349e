/*
 * Asks for one or more texts in a dialog and gives them back as a list once they are accepted. The
 * constructor turns each field description into a label, a line edit and an optional suffix and
 * help, keeping the edits in m_champs; textes reads them in that order. Confirming runs the
 * caller's check, emits confirme and closes through the navigator, and demander awaits that
 * answer.
 */
#include "features/expense/presentation/dialogue_de_saisie.h"
#include "design/app_theme.h"

#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

} // namespace

DialogueASaisir::DialogueASaisir(const DialogueDeSaisie& definition, QWidget* parent)
    : AppDialog(definition.titre, parent)
{
    setObjectName(QStringLiteral("dialogue-de-saisie"));
    setMaximumWidth(560);
    if (!definition.texte.isEmpty()) {
        QLabel* texte = styledLabel(definition.texte, TextRole::bodyMedium);
        texte->setWordWrap(true);
        content()->addWidget(texte);
    }
    for (const ChampDeDialogue& champ : definition.champs) {
        content()->addWidget(styledLabel(champ.libelle, TextRole::labelLarge));
        auto* rangee = new QHBoxLayout;
        auto* edit = new QLineEdit(champ.initial);
        edit->setObjectName(champ.cle);
        edit->setAccessibleName(champ.libelle);
        if (champ.longueurMax > 0)
            edit->setMaxLength(champ.longueurMax);
        if (champ.decimal)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        rangee->addWidget(edit, 1);
        if (!champ.suffixe.isEmpty())
            rangee->addWidget(styledLabel(champ.suffixe, TextRole::bodyMedium, AppColors::neutralGrey));
        content()->addLayout(rangee);
        if (!champ.aide.isEmpty()) {
            QLabel* aide = styledLabel(champ.aide, TextRole::bodySmall, AppColors::neutralGrey);
            aide->setWordWrap(true);
            // Three lines of text plus 2 pixels: with a line spacing of 16, the cap is 16 * 3 + 2
            // = 50.
            aide->setMaximumHeight(aide->fontMetrics().lineSpacing() * 3 + 2);
            content()->addWidget(aide);
        }
        m_champs.append(edit);
    }
    QPushButton* non = addButton(definition.non);
    non->setObjectName(QStringLiteral("saisie-annuler"));
    QPushButton* oui = addButton(definition.oui, true);
    oui->setObjectName(definition.cleOui);
    connect(non, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, QVariant());
    });
    // The callback is copied because the button is clicked after the constructor has returned,
    // when the definition it came from may be gone.
    const std::function<bool(const QStringList&)> accepte = definition.accepte;
    connect(oui, &QPushButton::clicked, this, [this, accepte] {
        const QStringList lus = textes();
        // An empty callback accepts everything; a refusal leaves the dialog open for the user to
        // correct the texts.
        if (accepte && !accepte(lus))
            return;
        emit confirme();
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, lus);
    });
    if (!m_champs.isEmpty()) {
        QLineEdit* premier = m_champs.first();
        // Focus is set on a later turn of the event loop, after the constructor has returned; with
        // the field as context, the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, premier, [premier] { premier->setFocus(); });
    }
}

QStringList DialogueASaisir::textes() const
{
    QStringList lus;
    for (const QLineEdit* champ : m_champs)
        lus.append(champ->text());
    return lus;
}

QCoro::Task<std::optional<QStringList>> DialogueASaisir::demander(QWidget* context, DialogueDeSaisie definition)
{
    auto ouverture = dialogAnswerAs<QStringList>(context, new DialogueASaisir(definition));
    co_return co_await std::move(ouverture);
}

#include "moc_dialogue_de_saisie.cpp"
