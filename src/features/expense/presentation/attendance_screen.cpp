/*
 * Draws a month of attendance in two forms chosen by m_mine: the user's own days under a panel
 * that starts or ends the day, or the employees' days with totals, corrections and additions.
 * Months read from the cache or through the repository pass through pourCetEcran before they go to
 * the base class; the drawing methods then work from m_moisCharge and the current filter. The
 * actions are coroutines started by button clicks. They write through the attendance repository,
 * then reload the month or move to another one, so no card is edited in place.
 */
#include "features/expense/presentation/attendance_screen.h"

#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/administration/data/administration_providers.h"
#include "features/administration/data/user_management_repository.h"
#include "features/expense/data/attendance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/presentation/initiale_du_nom.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The instant is moved to local time before its hour is taken: 08:30 UTC reads as 09:30 on a
// device at UTC+1.
QString heureDe(const QDateTime& instant)
{
    return heureEcrite(instant.toLocalTime().time());
}

// The date is taken after the move to local time, so a day begun at 23:30 UTC on 3 March is
// written 04/03 at UTC+1.
QString jourDe(const QDateTime& instant)
{
    return instant.toLocalTime().date().toString(QStringLiteral("dd/MM"));
}

// The row is returned without a parent; the layout that the caller adds it to gives it one, and
// with it an owner.
QWidget* rangeeDeChips(const QList<QPair<QString, QColor>>& chips)
{
    auto* rangee = new QWidget;
    auto* layout = new QHBoxLayout(rangee);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const auto& [texte, couleur] : chips)
        layout->addWidget(new StatusChip(texte, couleur));
    // The stretch takes the spare width, which keeps the chips together on the left.
    layout->addStretch();
    return rangee;
}

} // namespace

AttendanceScreen::AttendanceScreen(ProviderContainer& container, Shop shop, bool mine, QWidget* parent)
    : EcranDUnMois(container, std::move(shop), mine, QStringLiteral("attendance-screen"),
        mine ? QStringLiteral("Ma présence") : QStringLiteral("Présence"), parent)
{
    ajouterActionDuGerant(QStringLiteral("Ajouter une présence"), appIcon(AppIcon::personAdd, AppColors::onPrimary),
        QStringLiteral("presence-ajouter"), [this] { ajouter(); });
    // Called here and not left to the base constructor: while a base constructor runs, virtual
    // calls do not reach the overrides of this class.
    redessiner();
}

QString AttendanceScreen::echecDeChargement() const
{
    return QStringLiteral("Impossible de charger la présence. Réessayez.");
}

// Narrows a month to the signed-in user on the "mine" screen and returns it untouched on the
// other. Both reading methods end here, so the cached copy and the fresh month follow the same
// rule.
QCoro::Task<MoisDePresence> AttendanceScreen::pourCetEcran(MoisDePresence mois)
{
    const ScreenGuard guard(this);
    if (!m_mine)
        co_return mois;
    std::optional<QString> userId;
    try {
        auto reading = m_container.read(sessionStoreProvider).userId();
        userId = co_await guard(reading);
    } catch (const std::exception&) {
        // A session that cannot be read counts as having no user id. The month is then still
        // filtered, with an empty id, and is not returned whole.
        userId.reset();
    }
    co_return mois.pourLUtilisateur(userId.value_or(QString()));
}

// The key is taken by value because a coroutine outlives the call that started it; a reference
// could dangle after the first co_await. Inside, the parameter hides the method cle().
QCoro::Task<std::optional<MoisDePresence>> AttendanceScreen::lireLeMoisEnCache(QString cle)
{
    const ScreenGuard guard(this);
    auto lecture = m_container.read(attendanceRepositoryProvider).moisEnCache(m_shop.id, cle);
    const std::optional<MoisDePresence> lu = co_await guard(lecture);
    // No cached copy is passed on as nothing, which stays distinct from a cached month that holds
    // no days.
    if (!lu)
        co_return std::nullopt;
    auto filtering = pourCetEcran(*lu);
    co_return co_await guard(filtering);
}

// Unlike the cached read, this one has no "nothing" result: a failed read leaves as an exception
// for the caller to handle.
QCoro::Task<MoisDePresence> AttendanceScreen::lireLeMois(QString cle)
{
    const ScreenGuard guard(this);
    auto lecture = m_container.read(attendanceRepositoryProvider).mois(m_shop.id, cle);
    const MoisDePresence lu = co_await guard(lecture);
    auto filtering = pourCetEcran(lu);
    co_return co_await guard(filtering);
}

// Gives a day only while the loaded month is the current one in local time. Nothing is returned
// both when no day is open and when another month, or none, is loaded; the panel and basculer
// treat these cases alike.
std::optional<JourneeDePresence> AttendanceScreen::journeeOuverte() const
{
    const QDate aujourdhui = clockOf(m_container).now().toLocalTime().date();
    if (!m_moisCharge || cle() != moisDe(aujourdhui))
        return std::nullopt;
    return m_moisCharge->enCours();
}

// Keeps the order of the month's records. The employee and status filters add up: a day must pass
// both, and a filter that is not set lets every day through.
QList<JourneeDePresence> AttendanceScreen::visibles() const
{
    QList<JourneeDePresence> jours;
    if (!m_moisCharge)
        return jours;
    const FiltreHistorique& f = filtre();
    for (const JourneeDePresence& jour : m_moisCharge->records) {
        if (f.employe && jour.employeeId != *f.employe)
            continue;
        // The first three values test the state of the day, while "corrigee" tests a separate
        // flag. A finished day that was corrected is thus found under both "terminee" and
        // "corrigee". A value not listed here would hide nothing.
        if (f.statut) {
            const QString& s = *f.statut;
            if ((s == QLatin1String("terminee") && jour.etat != EtatPresence::terminee)
                || (s == QLatin1String("en-cours") && jour.etat != EtatPresence::enCours)
                || (s == QLatin1String("non-terminee") && jour.etat != EtatPresence::nonTerminee)
                || (s == QLatin1String("corrigee") && !jour.corrigee))
                continue;
        }
        jours.append(jour);
    }
    return jours;
}

// The first text of each pair is the key that visibles() compares, so a key changed here must be
// changed there too; the second is the label shown.
QList<OptionFiltre> AttendanceScreen::statutsDuFiltre() const
{
    return { { QStringLiteral("terminee"), QStringLiteral("Terminées") },
        { QStringLiteral("en-cours"), QStringLiteral("En cours") },
        { QStringLiteral("non-terminee"), QStringLiteral("Non terminées") },
        { QStringLiteral("corrigee"), QStringLiteral("Corrigées") } };
}

// The choices come from the month's totals, so they follow the loaded month. The user's own screen
// offers none, since it is about one person.
QList<OptionFiltre> AttendanceScreen::employesDuFiltre() const
{
    return m_mine || !m_moisCharge ? QList<OptionFiltre>() : employesDesLignes(m_moisCharge->totaux());
}

void AttendanceScreen::remplirEnTete(QVBoxLayout* liste)
{
    if (!m_mine)
        return;
    // Read once, so that the colours, icon, texts and button label of the panel all describe the
    // same state.
    const std::optional<JourneeDePresence> ouverte = journeeOuverte();
    auto* panneau = new QFrame;
    // The style sheet below selects by this name, which keeps the border and background on the
    // frame and off the widgets inside it. Renaming one without the other loses the style.
    panneau->setObjectName(QStringLiteral("presence-panneau"));
    panneau->setStyleSheet(ouverte ? QStringLiteral("#presence-panneau { background: #EDF3EE; border: 1px solid "
                                                    "#3D7A5C; border-radius: 12px; }")
                                   : QStringLiteral("#presence-panneau { background: white; border: 1px solid "
                                                    "#BDBDBD; border-radius: 12px; }"));
    auto* colonne = new QVBoxLayout(panneau);
    colonne->setContentsMargins(16, 16, 16, 16);
    auto* rangee = new QHBoxLayout;
    rangee->addWidget(new TuileAvatar(appIcon(ouverte ? AppIcon::clock : AppIcon::lightbulb, AppColors::primary), 40,
        AppColors::lightGreen, AppColors::primary));
    auto* textes = new QVBoxLayout;
    QLabel* titre = styledLabel(
        ouverte ? QStringLiteral("Journée en cours") : QStringLiteral("Prêt à commencer"), TextRole::titleMedium);
    titre->setObjectName(QStringLiteral("presence-titre"));
    QString ligne = QStringLiteral("Touchez quand vous arrivez.");
    if (ouverte) {
        ligne = QStringLiteral("En cours depuis ") + heureDe(ouverte->startedAt);
        // The day is open on this device but still waits to be sent.
        if (ouverte->enAttente)
            ligne += QStringLiteral(" · à transmettre");
    }
    QLabel* sousTitre = styledLabel(ligne, TextRole::bodyMedium, AppColors::neutralGrey);
    sousTitre->setObjectName(QStringLiteral("presence-ligne"));
    textes->addWidget(titre);
    textes->addWidget(sousTitre);
    rangee->addLayout(textes, 1);
    colonne->addLayout(rangee);
    auto* bouton = new QPushButton(appIcon(ouverte ? AppIcon::logout : AppIcon::clock, AppColors::onPrimary),
        ouverte ? QStringLiteral("Je termine") : QStringLiteral("Je commence"));
    bouton->setObjectName(QStringLiteral("presence-bouton"));
    bouton->setMinimumHeight(64);
    // The click does not carry the state drawn here: basculer looks up the open day again, so it
    // acts on what is loaded at that moment.
    connect(bouton, &QPushButton::clicked, this, [this] { basculer(); });
    colonne->addWidget(bouton);
    liste->addWidget(panneau);
}

// The same card serves both screens: with m_mine it shows a calendar icon and "Ce mois-ci",
// otherwise the initial and name of the employee.
QWidget* AttendanceScreen::carteDeTotal(const TotalPresence& total) const
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("presence-total"));
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(12);
    if (m_mine)
        rangee->addWidget(new TuileAvatar(appIcon(AppIcon::calendar, AppColors::primary), 40, AppColors::lightGreen,
                              AppColors::primary),
            0, Qt::AlignTop);
    else
        rangee->addWidget(
            new TuileAvatar(initialeDuNom(total.employeeName), 40, AppColors::lightGreen, AppColors::primary), 0,
            Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    textes->addWidget(styledLabel(m_mine ? QStringLiteral("Ce mois-ci") : total.employeeName, TextRole::titleMedium));
    QLabel* ligne = styledLabel(QString::number(total.jours) + QStringLiteral(" jour(s) · ")
            + dureeEnHeures(total.minutes) + QStringLiteral(" travaillées"),
        TextRole::bodyMedium);
    ligne->setObjectName(QStringLiteral("presence-total-ligne"));
    textes->addWidget(ligne);
    // Shown only when there is something to correct; a count of 0 leaves the card without a chip.
    if (total.nonTerminees > 0)
        textes->addWidget(rangeeDeChips(
            { { QString::number(total.nonTerminees) + QStringLiteral(" journée(s) non terminée(s) : à corriger"),
                AppColors::offline } }));
    rangee->addLayout(textes, 1);
    carte->body()->addLayout(rangee);
    return carte;
}

// Builds the card from the record alone: the left tile holds the day of the month, the middle the
// hours, chips and note, the right the duration when there is one.
QWidget* AttendanceScreen::carteDeJour(const JourneeDePresence& jour)
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("presence-jour-") + jour.id);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(12);
    // An unfinished day takes the warning colours in its tile, matching the chip added further
    // down.
    const bool aCorriger = jour.etat == EtatPresence::nonTerminee;
    rangee->addWidget(new TuileAvatar(QString::number(jour.startedAt.toLocalTime().date().day()), 40,
                          aCorriger ? AppColors::offlineBackground : AppColors::lightGreen,
                          aCorriger ? AppColors::offline : AppColors::primary),
        0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(4);
    QString titre = jourDe(jour.startedAt);
    if (!m_mine)
        titre += QStringLiteral(" · ") + jour.employeeName;
    textes->addWidget(styledLabel(titre, TextRole::titleMedium));
    // Both branches are wrapped in QString so that the conditional has one type, even where +
    // between strings yields a QStringBuilder expression. Without an end, the card says "depuis"
    // and the start hour.
    const QString heures = jour.endedAt
        ? QString(heureDe(jour.startedAt) + QStringLiteral(" → ") + heureDe(*jour.endedAt))
        : QString(QStringLiteral("depuis ") + heureDe(jour.startedAt));
    textes->addWidget(styledLabel(heures, TextRole::bodyMedium, AppColors::neutralGrey));
    // The chips can add up: a day that is both corrected and waiting to be sent carries two. When
    // none applies, no row is added, which avoids an empty gap.
    QList<QPair<QString, QColor>> chips;
    if (jour.etat == EtatPresence::enCours)
        chips.append({ QStringLiteral("En cours"), AppColors::primary });
    if (jour.etat == EtatPresence::nonTerminee)
        chips.append({ QStringLiteral("Non terminée : à corriger"), AppColors::offline });
    if (jour.corrigee)
        chips.append(
            { jour.correctedBy ? QStringLiteral("Corrigée par ") + *jour.correctedBy : QStringLiteral("Corrigée"),
                AppColors::filterBlue });
    if (jour.enAttente)
        chips.append({ QStringLiteral("À transmettre au serveur"), AppColors::offline });
    if (!chips.isEmpty())
        textes->addWidget(rangeeDeChips(chips));
    if (jour.note && !jour.note->isEmpty())
        textes->addWidget(styledLabel(*jour.note, TextRole::bodySmall));
    rangee->addLayout(textes, 1);
    // The duration is optional; without one the right side stays empty and does not show a zero.
    if (jour.minutes)
        rangee->addWidget(styledLabel(dureeEnHeures(*jour.minutes), TextRole::titleMedium), 0, Qt::AlignTop);
    carte->body()->addLayout(rangee);
    // Corrections are offered only on the employees' screen, and not for a day that still waits to
    // be sent to the server.
    if (!m_mine && !jour.enAttente) {
        auto* corriger = new QPushButton(QStringLiteral("Corriger"));
        corriger->setObjectName(QStringLiteral("corriger-") + jour.id);
        corriger->setProperty("variant", QStringLiteral("text"));
        // The day is captured by value because the click comes long after the list behind the
        // reference is gone. "this->" is needed since the local button has the same name as the
        // method.
        connect(corriger, &QPushButton::clicked, this, [this, jour] { this->corriger(jour); });
        carte->body()->addWidget(corriger, 0, Qt::AlignRight);
    }
    return carte;
}

// Needs a loaded month: m_moisCharge is dereferenced without a test.
void AttendanceScreen::remplirContenu(QVBoxLayout* liste)
{
    const FiltreHistorique& f = filtre();
    // Totals follow the employee filter but not the status filter. With "Corrigées" chosen, an
    // employee's card still counts the whole month while the days below are reduced.
    for (const TotalPresence& total : m_moisCharge->totaux()) {
        if (!f.employe || total.employeeId == *f.employe)
            liste->addWidget(carteDeTotal(total));
    }
    const QList<JourneeDePresence> jours = visibles();
    // Passes the number of days left by the filter and the number in the month. The text for a
    // month without days is left empty here, because that case gets its own icon, title and advice
    // just below.
    ajouterFiltreEtVide(liste, int(jours.size()), int(m_moisCharge->records.size()), QString(),
        QStringLiteral("Aucune journée ne correspond à ce filtre."));
    if (m_moisCharge->records.isEmpty()) {
        liste->addWidget(new TuileAvatar(appIcon(AppIcon::clock, AppColors::neutralGrey), 48, Qt::transparent,
                             AppColors::neutralGrey),
            0, Qt::AlignCenter);
        QLabel* titre = styledLabel(QStringLiteral("Aucune présence ce mois-ci"), TextRole::titleMedium);
        titre->setObjectName(QStringLiteral("presence-vide"));
        titre->setAlignment(Qt::AlignCenter);
        liste->addWidget(titre);
        QLabel* aide = styledLabel(m_mine
                ? QStringLiteral("Touchez « Je commence » en arrivant et « Je termine » en partant.")
                : QStringLiteral("Chaque employé touche « Je commence » puis « Je termine » depuis Plus → Ma présence. "
                                 "S’il a oublié, utilisez « Ajouter une présence »."),
            TextRole::bodyMedium, AppColors::neutralGrey);
        aide->setAlignment(Qt::AlignCenter);
        liste->addWidget(aide);
    }
    for (const JourneeDePresence& jour : jours)
        liste->addWidget(carteDeJour(jour));
}

// Starts a day when none is open, otherwise ends the open one, asking first if it is short. The
// open day is looked up before the first wait, so the day asked about is the day that is ended.
QCoro::Task<> AttendanceScreen::basculer()
{
    const ScreenGuard guard(this);
    AttendanceRepository& depot = m_container.read(attendanceRepositoryProvider);
    const std::optional<JourneeDePresence> ouverte = journeeOuverte();
    try {
        if (!ouverte) {
            auto starting = depot.commencer(m_shop.id);
            co_await guard(starting);
        } else {
            const QDateTime maintenant = clockOf(m_container).now();
            if (journeeTropCourte(ouverte->startedAt, maintenant)) {
                // Whole minutes, rounded down: a day begun 2 h 5 min 30 s ago gives 7530 s, and
                // 7530 / 60 is 125.
                auto question = confirmerUneJourneeCourte(this, int(ouverte->startedAt.secsTo(maintenant) / 60));
                const bool oui = co_await guard(question);
                // A refusal leaves the method at once: nothing was written, so nothing is
                // reloaded.
                if (!oui)
                    co_return;
            }
            auto ending = depot.terminer(m_shop.id, ouverte->id);
            co_await guard(ending);
        }
    } catch (const std::exception&) {
        // Storing is local; nothing to show beyond what the next read brings.
    }
    // The date is read again because the question or the write may have lasted past midnight. If
    // the screen shows March in April, journeeOuverte() gave nothing and a day was started; the
    // screen then moves to April, where that day belongs.
    const QDate aujourdhui = clockOf(m_container).now().toLocalTime().date();
    if (cle() != moisDe(aujourdhui))
        montrerLeMois(aujourdhui);
    else
        charger();
}

// Offers the active users of the organization who are not owners, sorted by name without regard to
// case. Only a failed read leads to the fallback; a list that was read but is empty is returned
// empty.
QCoro::Task<QList<EmployePropose>> AttendanceScreen::employesProposes()
{
    const ScreenGuard guard(this);
    QList<EmployePropose> proposes;
    try {
        auto lecture = m_container.read(userManagementRepositoryProvider).listUsers(m_shop.organizationId);
        const QList<AppUser> users = co_await guard(lecture);
        for (const AppUser& user : users) {
            if (user.active && !estProprietaire(user.role))
                proposes.append({ user.id, user.displayIdentity() });
        }
        std::sort(proposes.begin(), proposes.end(),
            [](const EmployePropose& a, const EmployePropose& b) { return a.nom.toLower() < b.nom.toLower(); });
        co_return proposes;
    } catch (const std::exception&) {
        // The fallback below uses the list's size as the index of each new entry and must not mix
        // with entries of the failed attempt.
        proposes.clear();
    }
    // Without the list, the employees of the month's days, each named by their last day.
    if (!m_moisCharge)
        co_return proposes;
    // Maps an employee id to its place in the list, so each employee appears once. For records of
    // A, B, then A again, the list is A, B, and the third record only renames entry 0. The order
    // is that of first appearance, not alphabetical.
    QHash<QString, int> position;
    for (const JourneeDePresence& jour : m_moisCharge->records) {
        if (jour.employeeId.isEmpty())
            continue;
        if (!position.contains(jour.employeeId)) {
            position.insert(jour.employeeId, int(proposes.size()));
            proposes.append({ jour.employeeId, jour.employeeName });
        } else {
            proposes[position.value(jour.employeeId)].nom = jour.employeeName;
        }
    }
    co_return proposes;
}

// Runs in three waits: the employee list, the dialog, then the write. A cancelled dialog or a
// failed write ends it with the screen's month unchanged.
QCoro::Task<> AttendanceScreen::ajouter()
{
    const ScreenGuard guard(this);
    auto lecture = employesProposes();
    const QList<EmployePropose> employes = co_await guard(lecture);
    if (employes.isEmpty()) {
        afficherMessage(QStringLiteral("Aucun employé à choisir. Connectez-vous pour charger la liste, ou ajoutez un "
                                       "employé dans Administration."));
        co_return;
    }
    auto dialogue = DialogueAjoutDePresence::demander(this, employes, clockOf(m_container));
    const std::optional<AjoutDePresence> ajout = co_await guard(dialogue);
    if (!ajout)
        co_return;
    // The failure comes back as a value to test, so no try block is needed. In this call the
    // employee id stands between the start and the end.
    auto envoi = failureOfAction(
        m_container.read(attendanceRepositoryProvider)
            .ajouter(ajout->bornes.debut, ajout->employeeId, ajout->bornes.fin, ajout->note, m_shop.id));
    const std::exception_ptr echec = (co_await guard(envoi)).failure;
    if (echec) {
        afficherMessage(messageOuRepli(echec, QStringLiteral("La présence n’a pas pu être ajoutée.")));
        co_return;
    }
    // Moves to the month of the added day, which may not be the one shown: a day added for 28
    // March while April is displayed brings up March.
    montrerLeMois(ajout->bornes.debut.date());
}

// The day is a copy held by the coroutine, so its id stays valid for the write even if the month
// is reloaded while the dialog is open.
QCoro::Task<> AttendanceScreen::corriger(JourneeDePresence jour)
{
    const ScreenGuard guard(this);
    auto dialogue = DialogueCorrection::demander(this, jour, clockOf(m_container));
    const std::optional<CorrectionDePresence> correction = co_await guard(dialogue);
    if (!correction)
        co_return;
    auto envoi = failureOfAction(
        m_container.read(attendanceRepositoryProvider)
            .corriger(correction->bornes.debut, correction->bornes.fin, jour.id, correction->note, m_shop.id));
    const std::exception_ptr echec = (co_await guard(envoi)).failure;
    // After a failure the cards stay as they were and only the message appears; after a success
    // the same month is read again.
    if (echec)
        afficherMessage(messageOuRepli(echec, QStringLiteral("La correction n’a pas pu être enregistrée.")));
    else
        charger();
}

#include "moc_attendance_screen.cpp"
