/*
 * Builds a record's form with a name, a phone and any fields a subclass adds, then runs its save.
 * Pressing the button validates, awaits the subclass's `enregistrer` and either closes the route
 * with the result or shows the error and stays open. The saving flag and the button's loading
 * state cover the whole wait.
 */
#include "shared/widgets/formulaire_de_fiche.h"

#include "core/formatting/phone_formatter.h"
#include "core/network/offline_guard.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

FormulaireDeFiche::FormulaireDeFiche(const TextesDeFormulaire& textes, QWidget* parent)
    : QWidget(parent), m_failureText(textes.echec), m_form(new Form)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(textes.titre));

    m_fields = new QVBoxLayout(m_form);
    m_fields->setContentsMargins(24, 16, 24, 16);
    m_fields->setSpacing(16);
    m_name = new TextFormField(textes.nom);
    m_name->setObjectName(textes.cleNom);
    // An empty string means valid to the field; a name made only of spaces is refused.
    m_name->setValidator([](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString();
    });
    m_fields->addWidget(m_name);
    m_phone = new TextFormField(QStringLiteral("Téléphone"));
    m_phone->setObjectName(textes.cleTelephone);
    m_phone->edit()->setPlaceholderText(QStringLiteral("Ex. 6 90 12 34 56"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // `validatePhone` gives no value when it finds nothing wrong, which becomes the empty string
    // the field expects.
    m_phone->setValidator([](const QString& text) { return validatePhone(text, true).value_or(QString()); });
    m_fields->addWidget(m_phone);
    // The stretch keeps the fields at the top and must stay the last item, since `ajouterChamp`
    // inserts just before it.
    m_fields->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    m_button = new LoadingFilledButton(
        textes.bouton, [this] { submit(); }, 20);
    m_button->setObjectName(textes.cleBouton);
    m_actions = new FormActionBar(m_button);
    layout->addWidget(m_actions);
}

void FormulaireDeFiche::ajouterChamp(QWidget* champ)
{
    // Before the closing stretch.
    m_fields->insertWidget(m_fields->count() - 1, champ);
}

void FormulaireDeFiche::remplir(const QString& name, const QString& phone)
{
    m_name->setText(name);
    // Written as every screen writes a number; read back to its digits when saved.
    m_phone->setText(formatPhoneForDisplay(phone));
}

// Trimmed as in the validator, so a name that passed validation is not empty here.
QString FormulaireDeFiche::nomSaisi() const
{
    return m_name->text().trimmed();
}

QString FormulaireDeFiche::telephoneSaisi() const
{
    return normalizePhoneDigits(m_phone->text());
}

QCoro::Task<> FormulaireDeFiche::submit()
{
    // A second press during a save ends here, before validating again; an invalid form ends here
    // too, with its first wrong field scrolled into view.
    if (m_saving || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    m_saving = true;
    m_button->setLoading(true);
    // Clears the error of an earlier attempt, so that it does not stay under the form during this
    // one.
    m_actions->setErrorMessage(QString());

    std::optional<QVariant> saved;
    std::exception_ptr failure;
    try {
        auto saving = enregistrer();
        saved = co_await guard(saving);
    } catch (const std::exception&) {
        // The exception is kept and handled after the block, so success and failure share the same
        // reset of the flag and button.
        failure = std::current_exception();
    }
    m_saving = false;
    m_button->setLoading(false);
    if (failure)
        m_actions->setErrorMessage(serverMessageOr(failure, m_failureText));
    // Emitted after success and failure alike, once the form is usable again and before the route
    // closes.
    emit enregistrementTermine();
    // After a failure `saved` is still empty, so the form stays open with what was typed.
    if (saved) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, *saved);
    }
}

#include "moc_formulaire_de_fiche.cpp"
