/*
 * Shows the dialogs that add an attendance, correct one, or confirm the end of a short day, and
 * returns the answer to a waiting coroutine. DialogueDHeures holds the start and end hours and
 * their buttons; a picked hour goes through setDebut or setFin, then redessiner, which rewrites
 * the labels, rechecks the hours against the clock and enables or disables the confirm button. The
 * static demander methods store the value when that button is pressed, before the click closes the
 * dialog with true. Cancelling gives an empty result.
 */
#include "features/expense/presentation/attendance_dialogs.h"

#include "design/app_theme.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The year can be left out because the day picker goes back only 60 days, so a day and month name
// a single date.
QString jourEcrit(const QDate& jour)
{
    return jour.toString(QStringLiteral("dd/MM"));
}

// Made without text or parent: the dialog's constructor adds it to the content, and redessiner
// writes its label from the current value.
QPushButton* bouton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

QLabel* ligneDErreur(const QString& objectName)
{
    QLabel* label = styledLabel(QString(), TextRole::bodyMedium, AppColors::error);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// The limit also applies to the text passed in: QLineEdit cuts a longer existing note to 200
// characters.
QLineEdit* champNote(const QString& objectName, const QString& texte)
{
    auto* note = new QLineEdit(texte);
    note->setObjectName(objectName);
    note->setPlaceholderText(QStringLiteral("Note — optionnelle"));
    note->setMaxLength(200);
    return note;
}

// Shows `dialog` and gives what `lire` reads of it when it closes with true.
template <typename T, typename D>
QCoro::Task<std::optional<T>> montrerAttendanceDialogs(
    QWidget* context, D* dialog, std::shared_ptr<std::optional<T>> resultat)
{
    // The value is taken from the shared result, not from the dialog, so nothing here touches the
    // dialog once it has closed. No reply and a reply of false both give an empty result.
    auto montre = reponseDuDialogue(context, dialog);
    const std::optional<QVariant> reponse = co_await std::move(montre);
    if (!reponse || !reponse->toBool())
        co_return std::nullopt;
    co_return *resultat;
}

} // namespace

// The two buttons are created here, but each derived dialog places them in its own layout. The
// task returned by surHeure is dropped on purpose: a QCoro task starts at once and runs on without
// its handle.
DialogueDHeures::DialogueDHeures(
    const QString& title, const QString& nomDuDebut, const QString& nomDeLaFin, QWidget* parent)
    : AppDialog(title, parent), m_boutonDebut(bouton(nomDuDebut)), m_boutonFin(bouton(nomDeLaFin))
{
    connect(m_boutonDebut, &QPushButton::clicked, this, [this] { surHeure(true); });
    connect(m_boutonFin, &QPushButton::clicked, this, [this] { surHeure(false); });
}

// The hour is stored before redessiner runs, since the label and the error are both worked out
// from the stored fields.
void DialogueDHeures::setDebut(const QTime& debut)
{
    m_debut = debut;
    redessiner();
}

void DialogueDHeures::setFin(const QTime& fin)
{
    m_fin = fin;
    redessiner();
}

QCoro::Task<> DialogueDHeures::surHeure(bool debut)
{
    const ScreenGuard guard(this);
    // 18:00 is just where the picker opens when there is no end yet. It is not stored unless
    // chosen, so leaving the picker keeps the end empty.
    auto choix = ChoixDHeure::choisir(this, debut ? m_debut : m_fin.value_or(QTime(18, 0)));
    const std::optional<QTime> heure = co_await guard(choix);
    if (!heure)
        co_return;
    if (debut)
        setDebut(*heure);
    else
        setFin(*heure);
}

// The confirm button stays disabled until an employee is picked and the hours pass erreurDHeures.
// Each combo entry carries the employee id as its data, so two people with the same name remain
// distinct.
DialogueAjoutDePresence::DialogueAjoutDePresence(QList<EmployePropose> employes, Clock& clock, QWidget* parent)
    : DialogueDHeures(
        QStringLiteral("Ajouter une présence"), QStringLiteral("ajout-debut"), QStringLiteral("ajout-fin"), parent),
      m_employes(std::move(employes)),
      m_clock(clock),
      m_employe(new QComboBox),
      m_boutonJour(bouton(QStringLiteral("ajout-jour"))),
      m_enCours(new QCheckBox(QStringLiteral("Journée encore en cours (pas de fin)"))),
      m_erreur(ligneDErreur(QStringLiteral("ajout-erreur"))),
      m_note(champNote(QStringLiteral("ajout-note"), QString()))
{
    setObjectName(QStringLiteral("ajout-presence"));
    setMaximumWidth(560);
    m_employe->setObjectName(QStringLiteral("ajout-employe"));
    m_employe->setPlaceholderText(QStringLiteral("Employé"));
    for (const EmployePropose& employe : std::as_const(m_employes))
        m_employe->addItem(employe.nom, employe.id);
    // No one is selected at the start, so an attendance cannot go to the first employee of the
    // list by default.
    m_employe->setCurrentIndex(-1);
    m_enCours->setObjectName(QStringLiteral("ajout-en-cours"));
    content()->addWidget(styledLabel(QStringLiteral("Employé"), TextRole::labelLarge));
    content()->addWidget(m_employe);
    for (QWidget* w :
        { static_cast<QWidget*>(m_boutonJour), static_cast<QWidget*>(m_boutonDebut), static_cast<QWidget*>(m_boutonFin),
            static_cast<QWidget*>(m_enCours), static_cast<QWidget*>(m_erreur), static_cast<QWidget*>(m_note) })
        content()->addWidget(w);
    QPushButton* annuler = addButton(QStringLiteral("Annuler"));
    annuler->setObjectName(QStringLiteral("ajout-annuler"));
    m_valider = addButton(QStringLiteral("Ajouter"), true);
    m_valider->setObjectName(QStringLiteral("ajout-valider"));
    connect(annuler, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this, false); });
    // The value is checked again at the click because the clock has moved on since the last
    // redraw; if it no longer holds, the dialog stays open.
    connect(m_valider, &QPushButton::clicked, this, [this] {
        if (valeur())
            Navigator::of(this)->close(this, true);
    });
    connect(m_employe, &QComboBox::currentIndexChanged, this, [this] { redessiner(); });
    connect(m_enCours, &QCheckBox::toggled, this, [this] { redessiner(); });
    connect(m_boutonJour, &QPushButton::clicked, this, [this] { surJour(); });
    // Opens on today. This must stay after the creation of m_valider, because choisirJour ends in
    // redessiner, which uses that button.
    choisirJour(m_clock.now().toLocalTime().date());
}

// Changing the day replaces any hours already picked with the defaults for that day. The fields
// are set directly: going through setDebut would redraw with the new start and the old end.
void DialogueAjoutDePresence::choisirJour(const QDate& jour)
{
    m_jour = jour;
    const HeuresProposees heures = heuresParDefaut(jour, m_clock.now());
    m_debut = heures.debut;
    m_fin = heures.fin;
    m_enCours->setChecked(false);
    redessiner();
}

QCoro::Task<> DialogueAjoutDePresence::surJour()
{
    const ScreenGuard guard(this);
    const QDateTime maintenant = m_clock.now().toLocalTime();
    // 5184000 seconds are 60 days of 86400, so on 2 March 2026 the picker runs from 1 January to 2
    // March. Both limits come from one reading of the clock.
    auto choix = ChoixDuJour::choisir(this, m_jour, maintenant.addSecs(-5184000).date(), maintenant.date());
    const std::optional<QDate> jour = co_await guard(choix);
    if (jour)
        choisirJour(*jour);
}

// A day in progress is sent without an end, while m_fin keeps its hour, so unticking the box
// brings it back.
BornesDeJournee DialogueAjoutDePresence::bornes() const
{
    return heuresDeLaJournee(m_jour, m_debut, m_enCours->isChecked() ? std::nullopt : m_fin);
}

// Applies the same two conditions as the confirm button in redessiner; change them together.
std::optional<AjoutDePresence> DialogueAjoutDePresence::valeur() const
{
    const BornesDeJournee b = bornes();
    if (m_employe->currentIndex() < 0 || erreurDHeures(b.debut, b.fin, m_clock.now()))
        return std::nullopt;
    return AjoutDePresence { m_employe->currentData().toString(), b, m_note->text() };
}

void DialogueAjoutDePresence::redessiner()
{
    const bool aujourdhui = m_jour == m_clock.now().toLocalTime().date();
    // A day in progress can only be today. The box can be left ticked on a past day if midnight
    // goes by while the dialog is open. Unticking it fires toggled and so runs redessiner once
    // more inside this call; that inner run finds the box clear and goes no deeper.
    if (!aujourdhui && m_enCours->isChecked())
        m_enCours->setChecked(false);
    m_enCours->setVisible(aujourdhui);
    m_boutonJour->setText(QStringLiteral("Jour : ") + jourEcrit(m_jour));
    m_boutonDebut->setText(QStringLiteral("Début : ") + heureEcrite(m_debut));
    m_boutonFin->setText(QStringLiteral("Fin : ") + heureEcrite(m_fin.value_or(QTime())));
    m_boutonFin->setVisible(!m_enCours->isChecked());
    const BornesDeJournee b = bornes();
    const std::optional<QString> erreur = erreurDHeures(b.debut, b.fin, m_clock.now());
    m_erreur->setText(erreur.value_or(QString()));
    m_erreur->setVisible(erreur.has_value());
    m_valider->setEnabled(m_employe->currentIndex() >= 0 && !erreur);
}

QCoro::Task<std::optional<AjoutDePresence>> DialogueAjoutDePresence::demander(
    QWidget* context, QList<EmployePropose> employes, Clock& clock)
{
    auto* dialog = new DialogueAjoutDePresence(std::move(employes), clock);
    // Shared by the button's handler and this coroutine. Qt emits pressed before clicked, so the
    // value is already stored when the click handler closes the dialog.
    auto resultat = std::make_shared<std::optional<AjoutDePresence>>();
    QObject::connect(
        dialog->m_valider, &QPushButton::pressed, dialog, [dialog, resultat] { *resultat = dialog->valeur(); });
    co_return co_await montrerAttendanceDialogs<AjoutDePresence>(context, dialog, resultat);
}

// The title reads jour before it is moved into m_jour, as the base class is built first. After
// that the note must come from m_jour, which therefore has to be declared before m_note.
DialogueCorrection::DialogueCorrection(JourneeDePresence jour, Clock& clock, QWidget* parent)
    : DialogueDHeures(QStringLiteral("Corriger ") + jour.employeeName, QStringLiteral("corriger-debut"),
        QStringLiteral("corriger-fin"), parent),
      m_jour(std::move(jour)),
      m_clock(clock),
      m_erreur(ligneDErreur(QStringLiteral("corriger-erreur"))),
      m_note(champNote(QStringLiteral("corriger-note"), m_jour.note.value_or(QString())))
{
    setObjectName(QStringLiteral("correction-presence"));
    setMaximumWidth(560);
    // Seconds are dropped: a start at 08:12:47 becomes 08:12, and saving without a change sends
    // 08:12. A day not yet ended leaves m_fin empty, shown as "à indiquer".
    m_debut = QTime(m_jour.startedAt.time().hour(), m_jour.startedAt.time().minute());
    if (m_jour.endedAt)
        m_fin = QTime(m_jour.endedAt->time().hour(), m_jour.endedAt->time().minute());
    for (QWidget* w : { static_cast<QWidget*>(m_boutonDebut), static_cast<QWidget*>(m_boutonFin),
             static_cast<QWidget*>(m_erreur), static_cast<QWidget*>(m_note) })
        content()->addWidget(w);
    QPushButton* annuler = addButton(QStringLiteral("Annuler"));
    annuler->setObjectName(QStringLiteral("corriger-annuler"));
    m_valider = addButton(QStringLiteral("Enregistrer"), true);
    m_valider->setObjectName(QStringLiteral("corriger-valider"));
    connect(annuler, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this, false); });
    // Unlike the add dialog, this closes without a second check and relies on the button being
    // disabled while there is an error.
    connect(m_valider, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this, true); });
    redessiner();
}

// The day comes from the recorded start, so a correction changes the hours but not the date.
// Bounds are returned even when they are wrong; redessiner uses them to find the error.
CorrectionDePresence DialogueCorrection::valeur() const
{
    return { heuresDeLaJournee(m_jour.startedAt.date(), m_debut, m_fin), m_note->text() };
}

void DialogueCorrection::redessiner()
{
    m_boutonDebut->setText(QStringLiteral("Début : ") + heureEcrite(m_debut));
    m_boutonFin->setText(m_fin ? QStringLiteral("Fin : ") + heureEcrite(*m_fin) : QStringLiteral("Fin : à indiquer"));
    const BornesDeJournee b = valeur().bornes;
    const std::optional<QString> erreur = erreurDHeures(b.debut, b.fin, m_clock.now());
    m_erreur->setText(erreur.value_or(QString()));
    m_erreur->setVisible(erreur.has_value());
    m_valider->setEnabled(!erreur);
}

QCoro::Task<std::optional<CorrectionDePresence>> DialogueCorrection::demander(
    QWidget* context, JourneeDePresence jour, Clock& clock)
{
    auto* dialog = new DialogueCorrection(std::move(jour), clock);
    auto resultat = std::make_shared<std::optional<CorrectionDePresence>>();
    QObject::connect(
        dialog->m_valider, &QPushButton::pressed, dialog, [dialog, resultat] { *resultat = dialog->valeur(); });
    co_return co_await montrerAttendanceDialogs<CorrectionDePresence>(context, dialog, resultat);
}

// Returns true only for an explicit yes. It makes no comparison itself: it asks whatever the value
// of minutes is.
QCoro::Task<bool> confirmerUneJourneeCourte(QWidget* context, int minutes)
{
    // Looked up before the dialog is created, so the early return leaves no dialog without an
    // owner. Without a navigator the answer is no.
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return false;
    auto* dialog = new AppDialog(QStringLiteral("Votre journée n’est pas encore terminée"));
    dialog->setObjectName(QStringLiteral("journee-courte"));
    dialog->setMaximumWidth(560);
    // A negative duration is shown as zero. The 300 is in minutes, five hours, and serves only for
    // the wording.
    QLabel* texte = styledLabel(QStringLiteral("Vous avez commencé il y a ") + dureeEnHeures(std::max(0, minutes))
            + QStringLiteral(". Une journée dure au moins ") + dureeEnHeures(300)
            + QStringLiteral(". Voulez-vous vraiment terminer maintenant ?"),
        TextRole::bodyMedium);
    texte->setObjectName(QStringLiteral("journee-courte-texte"));
    texte->setWordWrap(true);
    dialog->content()->addWidget(texte);
    QPushButton* non = dialog->addButton(QStringLiteral("Continuer ma journée"));
    non->setObjectName(QStringLiteral("continuer-ma-journee"));
    QPushButton* oui = dialog->addButton(QStringLiteral("Oui, terminer"), true);
    oui->setObjectName(QStringLiteral("terminer-quand-meme"));
    QObject::connect(non, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    QObject::connect(oui, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto montre = navigator->showDialog(dialog);
    const QVariant reponse = co_await std::move(montre);
    // A dialog closed without an answer gives an invalid QVariant, which counts as a no.
    co_return reponse.isValid() && reponse.toBool();
}

#include "moc_attendance_dialogs.cpp"
