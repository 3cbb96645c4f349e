/*
 * Shows a year of leaves, either for the employees of a shop or for the user alone (m_mine), and
 * carries out the actions on them. The year read by lireLeMois is filtered by visibles() and drawn
 * by remplirContenu(), which makes one card per employee and one row per leave. The buttons start
 * coroutines that first ask what they need in a dialog, then hand their request to agir(). It
 * disables the buttons through m_occupe, sends, reloads and redraws. Despite the names taken from
 * the base class, the period here is a year, not a month.
 */
#include "features/expense/presentation/leaves_screen.h"
#include "design/app_theme.h"
#include "features/expense/presentation/initiale_du_nom.h"

#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "features/expense/data/leave_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/presentation/dialogue_de_saisie.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns the label it was given, so that the call can be wrapped around styledLabel() inside an
// addWidget().
QLabel* grasLeaves(QLabel* label)
{
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    return label;
}

// The year is left out, so a leave across New Year reads "28/12 → 03/01".
QString jourMois(const QDate& jour)
{
    return jour.toString(QStringLiteral("dd/MM"));
}

// The allowance as the dialog starts with it: "18", "1.5".
QString droitEcrit(double jours)
{
    // QString::number ignores the locale, so a half day is written with a point whatever the
    // user's language.
    return jours == std::trunc(jours) ? QString::number(qint64(jours)) : QString::number(jours, 'f', 1);
}

// `cle` becomes the object name; callers pass !m_occupe as `actif`, so a redraw during a request
// gives disabled buttons.
QPushButton* boutonLeaves(const QString& texte, const QString& cle, bool actif)
{
    auto* b = new QPushButton(texte);
    b->setObjectName(cle);
    b->setProperty("variant", QStringLiteral("text"));
    b->setEnabled(actif);
    return b;
}

} // namespace

LeavesScreen::LeavesScreen(
    ProviderContainer& container, Shop shop, bool mine, std::optional<QString> employeeId, QWidget* parent)
    : EcranDUnMois(container, std::move(shop), mine, QStringLiteral("leaves-screen"),
        mine ? QStringLiteral("Mes congés") : QStringLiteral("Congés"), parent, Periode::annee)
{
    // Opens the screen on one employee, with no status chosen. It is set before the drawing below,
    // so that the first one already follows it.
    if (employeeId)
        setFiltre(FiltreHistorique { employeeId, std::nullopt });
    // Called here, once this class's overrides are in effect: a virtual call made from the base's
    // constructor would not reach them.
    redessiner();
}

QString LeavesScreen::echecDeChargement() const
{
    return QStringLiteral("Impossible de charger les congés. Réessayez.");
}

// The key is the year written as a text: "2024" asks the repository for 2024.
QCoro::Task<std::optional<AnneeDeConges>> LeavesScreen::lireLeMoisEnCache(QString cle)
{
    return m_container.read(leaveRepositoryProvider).anneeEnCache(m_shop.id, cle.toInt(), m_mine);
}

// The year is what the caller waits for. The requests to validate, needed only in the shop's view,
// are started beside it and not awaited: they neither delay the year nor make it fail, and they
// draw themselves when they arrive.
QCoro::Task<AnneeDeConges> LeavesScreen::lireLeMois(QString cle)
{
    if (!m_mine)
        chargerLesDemandes();
    return m_container.read(leaveRepositoryProvider).annee(m_shop.organizationId, m_shop.id, cle.toInt(), m_mine);
}

// On failure the requests already shown stay as they are and nothing is reported; m_demandes is
// replaced only after a complete read.
QCoro::Task<> LeavesScreen::chargerLesDemandes()
{
    const ScreenGuard guard(this);
    try {
        auto lecture = m_container.read(leaveRepositoryProvider).demandes(m_shop.organizationId, m_shop.id);
        const QList<DemandeDeConge> lues = co_await guard(lecture);
        m_demandes = lues;
        redessiner();
    } catch (const std::exception&) {
    }
}

// Gives filtered copies of the loaded employees and leaves m_moisCharge intact, so that another
// filter can start again from the full year. Empty as long as nothing is loaded.
QList<CongesDUnEmploye> LeavesScreen::visibles() const
{
    QList<CongesDUnEmploye> cartes;
    if (!m_moisCharge)
        return cartes;
    const FiltreHistorique& f = filtre();
    const QString statut = f.statut.value_or(QString());
    for (const CongesDUnEmploye& employe : m_moisCharge->employees) {
        // The employee filter removes whole cards, whereas the status filter below removes only
        // rows. With "refuse", an employee who has one leave taken and one refused keeps a single
        // row, but the allowance, the days taken and the balance still cover the whole year.
        if (f.employe && employe.employeeId != *f.employe)
            continue;
        CongesDUnEmploye copie = employe;
        copie.leaves.clear();
        for (const Conge& conge : employe.leaves) {
            // These keys are the ones given by statutsDuFiltre() and must change together with
            // them: without a status, or with one not listed here, every leave is kept.
            const bool garde = statut == QLatin1String("pris") ? conge.estPris()
                : statut == QLatin1String("attente")           ? conge.estEnAttente()
                : statut == QLatin1String("refuse")            ? conge.estRefuse()
                : statut == QLatin1String("annule")            ? conge.cancelled
                                                               : true;
            if (garde)
                copie.leaves.append(conge);
        }
        cartes.append(copie);
    }
    return cartes;
}

// One day is written once, "05/03"; several days give "05/03 → 08/03".
QString LeavesScreen::periode(const Conge& conge)
{
    if (conge.endDate == conge.startDate)
        return jourMois(conge.startDate);
    return jourMois(conge.startDate) + QStringLiteral(" → ") + jourMois(conge.endDate);
}

QList<OptionFiltre> LeavesScreen::statutsDuFiltre() const
{
    return { { QStringLiteral("pris"), QStringLiteral("Pris") },
        { QStringLiteral("attente"), QStringLiteral("En attente") },
        { QStringLiteral("refuse"), QStringLiteral("Refusés") },
        { QStringLiteral("annule"), QStringLiteral("Annulés") } };
}

// No choice is offered in the user's own view, nor before the year is loaded.
QList<OptionFiltre> LeavesScreen::employesDuFiltre() const
{
    return m_mine || !m_moisCharge ? QList<OptionFiltre>() : employesDesLignes(m_moisCharge->employees);
}

// Needs a loaded year: m_moisCharge is read below without a test. The order is the rule of the
// count, the requests to answer, the filter, then the cards.
void LeavesScreen::remplirContenu(QVBoxLayout* liste)
{
    QLabel* regle
        = styledLabel(QStringLiteral("Le droit annuel moins les jours pris depuis janvier : c’est ce que la "
                                     "fiche de paie affiche. Un congé compte sur le mois de son premier jour."),
            TextRole::bodySmall, AppColors::neutralGrey);
    regle->setWordWrap(true);
    liste->addWidget(regle);
    if (!m_mine && !m_demandes.isEmpty())
        liste->addWidget(carteDesDemandes());
    const QList<CongesDUnEmploye> cartes = visibles();
    // The number of cards after the filter and the number of employees before it go together with
    // two messages, one for a shop without employees and one for a filter that matches none.
    ajouterFiltreEtVide(liste, int(cartes.size()), int(m_moisCharge->employees.size()),
        QStringLiteral("Aucun employé. Ajoutez-en dans Administration."),
        QStringLiteral("Aucun employé ne correspond à ce filtre."));
    for (const CongesDUnEmploye& employe : cartes)
        liste->addWidget(carte(employe));
}

// Lists the requests waiting for an answer, each with its two buttons. It is added only when there
// is at least one.
QWidget* LeavesScreen::carteDesDemandes()
{
    auto* cadre = new QFrame;
    cadre->setObjectName(QStringLiteral("conges-demandes"));
    // A plain frame paints its palette's Window colour only with this flag; without it the
    // background set below would not show.
    cadre->setAutoFillBackground(true);
    QPalette fond = cadre->palette();
    fond.setColor(QPalette::Window, AppColors::offlineBackground);
    cadre->setPalette(fond);
    auto* corps = new QVBoxLayout(cadre);
    corps->setContentsMargins(16, 12, 16, 12);
    corps->addWidget(grasLeaves(
        styledLabel(QStringLiteral("Demandes à valider (") + QString::number(m_demandes.size()) + QLatin1Char(')'),
            TextRole::titleMedium)));
    corps->addWidget(styledLabel(QStringLiteral("Tant que vous n’avez pas répondu, ces jours ne comptent pas."),
        TextRole::bodySmall, AppColors::neutralGrey));
    // as_const keeps the loop from detaching the list, that is from copying it when its data is
    // shared.
    for (const DemandeDeConge& demande : std::as_const(m_demandes)) {
        auto* trait = new QFrame;
        trait->setFrameShape(QFrame::HLine);
        corps->addWidget(trait);
        corps->addWidget(grasLeaves(styledLabel(demande.employeeName, TextRole::bodyLarge)));
        corps->addWidget(styledLabel(
            periode(demande.leave) + QStringLiteral(" · ") + joursEcrits(demande.leave.days), TextRole::bodyMedium));
        if (demande.leave.note && !demande.leave.note->isEmpty())
            corps->addWidget(styledLabel(*demande.leave.note, TextRole::bodySmall, AppColors::neutralGrey));
        auto* boutons = new QHBoxLayout;
        boutons->addStretch();
        QPushButton* non
            = boutonLeaves(QStringLiteral("Refuser"), QStringLiteral("conge-refuser-") + demande.leave.id, !m_occupe);
        // The request is captured by value, since chargerLesDemandes() may replace the list before
        // the click.
        connect(non, &QPushButton::clicked, this, [this, demande] { refuser(demande); });
        QPushButton* oui
            = boutonLeaves(QStringLiteral("Accepter"), QStringLiteral("conge-accepter-") + demande.leave.id, !m_occupe);
        connect(oui, &QPushButton::clicked, this, [this, demande] { accepter(demande); });
        boutons->addWidget(non);
        boutons->addWidget(oui);
        corps->addLayout(boutons);
    }
    return cadre;
}

// One employee's card: the name, the year's three figures, a row per leave and the actions open to
// whoever is looking. It receives the copy made by visibles(), so its rows follow the status
// filter.
QWidget* LeavesScreen::carte(const CongesDUnEmploye& employe)
{
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("conges-") + employe.employeeId);
    QVBoxLayout* corps = carte->body();
    auto* tete = new QHBoxLayout;
    tete->setSpacing(12);
    tete->addWidget(new TuileAvatar(initialeDuNom(employe.employeeName), 40));
    tete->addWidget(
        grasLeaves(styledLabel(m_mine ? QStringLiteral("Mes congés") : employe.employeeName, TextRole::titleMedium)),
        1);
    corps->addLayout(tete);
    auto* chiffres = new QHBoxLayout;
    chiffres->addWidget(
        new StatusChip(QStringLiteral("Droit ") + joursEcrits(employe.annualDays), AppColors::filterBlue));
    chiffres->addWidget(new StatusChip(QStringLiteral("Pris ") + joursEcrits(employe.takenInYear), AppColors::offline));
    // A negative balance is shown as a positive overrun: -2 gives "Dépassé de" with 2 days in the
    // error colour, and 0 still reads as "Reste".
    auto* reste = employe.remaining < 0
        ? new StatusChip(QStringLiteral("Dépassé de ") + joursEcrits(-employe.remaining), AppColors::error)
        : new StatusChip(QStringLiteral("Reste ") + joursEcrits(employe.remaining), AppColors::success);
    reste->setObjectName(QStringLiteral("conge-reste-") + employe.employeeId);
    chiffres->addWidget(reste);
    chiffres->addStretch();
    corps->addLayout(chiffres);
    if (employe.leaves.isEmpty())
        corps->addWidget(
            styledLabel(QStringLiteral("Aucun congé cette année."), TextRole::bodyMedium, AppColors::neutralGrey));
    for (const Conge& conge : employe.leaves)
        corps->addWidget(rangee(employe, conge));
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    // In their own view users can only propose; in the shop's view a leave is recorded directly
    // and the allowance can be set.
    if (m_mine) {
        QPushButton* b = boutonLeaves(QStringLiteral("Proposer un congé"), QStringLiteral("conge-proposer"), !m_occupe);
        connect(b, &QPushButton::clicked, this, [this] { proposer(); });
        actions->addWidget(b);
    } else {
        // Recording a leave is offered only while the current year is displayed. The allowance
        // stays available for the other years, as its request carries no year.
        if (estLaPeriodeCourante()) {
            QPushButton* b = boutonLeaves(
                QStringLiteral("Poser un congé"), QStringLiteral("conge-poser-") + employe.employeeId, !m_occupe);
            connect(b, &QPushButton::clicked, this, [this, employe] { poser(employe); });
            actions->addWidget(b);
        }
        QPushButton* b = boutonLeaves(
            QStringLiteral("Droit annuel"), QStringLiteral("conge-droit-") + employe.employeeId, !m_occupe);
        connect(b, &QPushButton::clicked, this, [this, employe] { reglerLeDroit(employe); });
        actions->addWidget(b);
    }
    corps->addLayout(actions);
    return carte;
}

// One leave: its dates with the note and any answer on the left, its state or its number of days
// on the right, then the cross when it can be withdrawn or cancelled.
QWidget* LeavesScreen::rangee(const CongesDUnEmploye& employe, const Conge& conge)
{
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("conge-") + conge.id);
    auto* rang = new QHBoxLayout(ligne);
    rang->setContentsMargins(0, 4, 0, 4);
    auto* textes = new QVBoxLayout;
    QLabel* quand = styledLabel(periode(conge), TextRole::bodyLarge);
    QFont fonte = quand->font();
    fonte.setWeight(QFont::DemiBold);
    fonte.setStrikeOut(conge.cancelled);
    quand->setFont(fonte);
    textes->addWidget(quand);
    if (conge.note && !conge.note->isEmpty())
        textes->addWidget(styledLabel(*conge.note, TextRole::bodySmall, AppColors::neutralGrey));
    // The reason is shown only for a refusal, and only when one was written.
    if (conge.estRefuse() && conge.decisionNote && !conge.decisionNote->isEmpty()) {
        QLabel* motif
            = styledLabel(QStringLiteral("Réponse : ") + *conge.decisionNote, TextRole::bodySmall, AppColors::error);
        motif->setObjectName(QStringLiteral("conge-motif-") + conge.id);
        textes->addWidget(motif);
    }
    rang->addLayout(textes, 1);
    // Cancelled comes first, so a leave that is also refused or pending still reads "Annulé". The
    // days appear only when none of the three states applies.
    if (conge.cancelled)
        rang->addWidget(new StatusChip(QStringLiteral("Annulé"), AppColors::error));
    else if (conge.estRefuse())
        rang->addWidget(new StatusChip(QStringLiteral("Refusé"), AppColors::error));
    else if (conge.status == QLatin1String("PENDING"))
        rang->addWidget(new StatusChip(QStringLiteral("En attente"), AppColors::offline));
    else
        rang->addWidget(grasLeaves(styledLabel(joursEcrits(conge.days), TextRole::bodyLarge)));
    // The two can never both be true, as one needs m_mine and the other its opposite. Testing
    // `retirable` alone is therefore enough below to choose the name, the tooltip and the action.
    const bool retirable = m_mine && conge.estEnAttente();
    const bool annulable = !m_mine && conge.estPris();
    if (retirable || annulable) {
        auto* croix = new QToolButton;
        croix->setIcon(appIcon(AppIcon::close, AppColors::neutralGrey));
        croix->setAutoRaise(true);
        croix->setEnabled(!m_occupe);
        croix->setObjectName(
            (retirable ? QStringLiteral("conge-retirer-") : QStringLiteral("conge-annuler-")) + conge.id);
        croix->setToolTip(retirable ? QStringLiteral("Retirer ma demande") : QStringLiteral("Annuler ce congé"));
        if (retirable)
            connect(croix, &QToolButton::clicked, this, [this, conge] { retirer(conge); });
        else
            connect(croix, &QToolButton::clicked, this, [this, employe, conge] { annuler(employe, conge); });
        rang->addWidget(croix);
    }
    return ligne;
}

void LeavesScreen::dire(const std::exception& error, const QString& repli)
{
    afficherMessage(messageOuRepli(error, repli));
}

// The common path of the actions that change something. `appel` builds the request and is a
// parameter by value, so it lives in the coroutine until the request ends. `repli` is the text for
// a failure without a usable message, and `avis` the text for a success, silent when empty.
QCoro::Task<> LeavesScreen::agir(std::function<QCoro::Task<>()> appel, QString repli, QString avis)
{
    const ScreenGuard guard(this);
    // Set before the redraw, because the buttons read m_occupe only when they are built.
    m_occupe = true;
    redessiner();
    // Only the text of the failure is kept, so that the reload stays outside the try and its
    // errors are not reported as a failure of the action.
    std::optional<QString> echec;
    try {
        auto envoi = appel();
        co_await guard(envoi);
    } catch (const std::exception& error) {
        echec = messageOuRepli(error, repli);
    }
    if (echec)
        afficherMessage(*echec);
    // Only a success reloads the year; after a failure the figures on screen are left as they are.
    if (!echec) {
        if (!avis.isEmpty())
            afficherMessage(avis);
        auto relecture = charger();
        co_await guard(relecture);
    }
    // Released after the reload, so that the buttons come back together with the new figures and a
    // second action does not start from the old ones.
    m_occupe = false;
    redessiner();
    // Sent after a success and after a handled failure alike: it tells that the action ended, not
    // that it worked.
    emit actionTerminee();
}

// Asks for the dates, then for the number of days and a note. The result is empty when either
// dialog is dismissed or when the number is refused, in which case the reason has already been
// shown; callers only have to stop.
QCoro::Task<std::optional<LeavesScreen::Saisie>> LeavesScreen::saisirUnConge(
    QString aide, QString valider, QString titre)
{
    const ScreenGuard guard(this);
    // The range runs from the start of last year to the end of next year: in 2025, from 01/01/2024
    // to 31/12/2026.
    const int annee = clockOf(m_container).now().toLocalTime().date().year();
    auto choix = DateRangePicker::choisir(this, QDate(annee - 1, 1, 1), QDate(annee + 1, 12, 31), std::nullopt);
    const std::optional<PlageDeDates> plage = co_await guard(choix);
    if (!plage)
        co_return std::nullopt;
    DialogueDeSaisie dialogue;
    dialogue.titre = titre;
    dialogue.texte = QStringLiteral("Du ") + jourMois(plage->first) + QStringLiteral(" au ") + jourMois(plage->second);
    ChampDeDialogue jours;
    jours.libelle = QStringLiteral("Nombre de jours");
    jours.cle = QStringLiteral("conge-jours");
    // Only a proposal computed from the two dates: the user can correct it, and it is the number
    // typed in the field that is sent.
    jours.initial = QString::number(qint64(joursOuvresProposes(plage->first, plage->second)));
    jours.aide = aide;
    jours.suffixe = QStringLiteral("jours");
    jours.decimal = true;
    ChampDeDialogue note;
    note.libelle = QStringLiteral("Note — optionnelle");
    note.cle = QStringLiteral("conge-note");
    note.longueurMax = 200;
    // The answers come back in this order: below, value(0) is read as the days and value(1) as the
    // note.
    dialogue.champs = { jours, note };
    dialogue.non = QStringLiteral("Annuler");
    dialogue.oui = valider;
    dialogue.cleOui = QStringLiteral("conge-valider");
    auto ouverture = DialogueASaisir::demander(this, dialogue);
    const std::optional<QStringList> saisi = co_await guard(ouverture);
    if (!saisi)
        co_return std::nullopt;
    // The typed text becomes a number only through this check. Without a value, `erreur` holds the
    // message for the user and nothing is sent.
    const NombreVerifie lu = joursDeCongeSaisis(saisi->value(0));
    if (!lu.valeur) {
        afficherMessage(lu.erreur);
        co_return std::nullopt;
    }
    co_return Saisie { plage->first, plage->second, *lu.valeur, saisi->value(1) };
}

// Sent at once, without a confirmation. The identifiers are copied into the request, so it does
// not depend on the card that started it, which agir() redraws.
QCoro::Task<> LeavesScreen::accepter(DemandeDeConge demande)
{
    const ScreenGuard guard(this);
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString org = m_shop.organizationId;
    const QString shop = m_shop.id;
    const QString id = demande.leave.id;
    auto action = agir([&depot, org, shop, id] { return depot.accepter(org, shop, id); },
        QStringLiteral("La demande n’a pas pu être acceptée."));
    co_await guard(action);
}

// The dialog is both the confirmation and the place for the reason. Dismissing it keeps the
// request, whereas confirming with an empty field refuses it with an empty reason.
QCoro::Task<> LeavesScreen::refuser(DemandeDeConge demande)
{
    const ScreenGuard guard(this);
    DialogueDeSaisie dialogue;
    dialogue.titre = QStringLiteral("Refuser la demande de ") + demande.employeeName + QStringLiteral(" ?");
    ChampDeDialogue motif;
    motif.libelle = QStringLiteral("Pourquoi ? — optionnel");
    motif.cle = QStringLiteral("conge-motif");
    motif.aide = QStringLiteral("Il lira votre réponse.");
    motif.longueurMax = 200;
    dialogue.champs = { motif };
    dialogue.non = QStringLiteral("Garder la demande");
    dialogue.oui = QStringLiteral("Refuser");
    dialogue.cleOui = QStringLiteral("conge-refuser-confirmer");
    auto ouverture = DialogueASaisir::demander(this, dialogue);
    const std::optional<QStringList> saisi = co_await guard(ouverture);
    if (!saisi)
        co_return;
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString org = m_shop.organizationId;
    const QString shop = m_shop.id;
    const QString id = demande.leave.id;
    const QString raison = saisi->value(0);
    auto action = agir([&depot, org, shop, id, raison] { return depot.refuser(org, shop, id, raison); },
        QStringLiteral("La demande n’a pas pu être refusée."));
    co_await guard(action);
}

// Changes an employee's yearly allowance. The field starts with the present value, and the answer
// goes through droitAnnuelSaisi before it is sent.
QCoro::Task<> LeavesScreen::reglerLeDroit(CongesDUnEmploye employe)
{
    const ScreenGuard guard(this);
    DialogueDeSaisie dialogue;
    dialogue.titre = QStringLiteral("Droit annuel de ") + employe.employeeName;
    ChampDeDialogue droit;
    droit.libelle = QStringLiteral("Jours de congés par an");
    droit.cle = QStringLiteral("conge-droit");
    droit.initial = droitEcrit(employe.annualDays);
    droit.aide = QStringLiteral("18 jours par défaut (1,5 jour par mois). Au demi-jour près.");
    droit.suffixe = QStringLiteral("jours");
    droit.decimal = true;
    dialogue.champs = { droit };
    dialogue.non = QStringLiteral("Annuler");
    dialogue.oui = QStringLiteral("Enregistrer");
    dialogue.cleOui = QStringLiteral("conge-droit-valider");
    auto ouverture = DialogueASaisir::demander(this, dialogue);
    const std::optional<QStringList> saisi = co_await guard(ouverture);
    if (!saisi)
        co_return;
    const NombreVerifie lu = droitAnnuelSaisi(saisi->value(0));
    if (!lu.valeur) {
        afficherMessage(lu.erreur);
        co_return;
    }
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString org = m_shop.organizationId;
    const QString id = employe.employeeId;
    const double jours = *lu.valeur;
    // The employee comes before the organisation here, while accepter, refuser and annuler take
    // the organisation first. Both are QString, so swapping them would compile without a warning.
    auto action = agir([&depot, org, id, jours] { return depot.reglerLeDroit(id, org, jours); },
        QStringLiteral("Le droit n’a pas pu être enregistré."));
    co_await guard(action);
}

// Records a leave directly for an employee; proposer() uses the same dialogs but sends a request
// that still has to be answered.
QCoro::Task<> LeavesScreen::poser(CongesDUnEmploye employe)
{
    const ScreenGuard guard(this);
    auto saisie = saisirUnConge(QStringLiteral("Proposé sans les dimanches : corrigez-le (jours fériés, dimanche "
                                               "travaillé). Au demi-jour près."),
        QStringLiteral("Enregistrer"), QStringLiteral("Congé de ") + employe.employeeName);
    const std::optional<Saisie> s = co_await guard(saisie);
    if (!s)
        co_return;
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString org = m_shop.organizationId;
    const QString id = employe.employeeId;
    const Saisie conge = *s;
    // The argument order is particular to this call: the identifier stands between the two dates,
    // and the organisation comes after the note.
    auto action = agir(
        [&depot, org, id, conge] { return depot.poser(conge.debut, id, conge.fin, conge.note, org, conge.jours); },
        QStringLiteral("Le congé n’a pas pu être enregistré."));
    co_await guard(action);
}

// Sends the user's own request. It passes the shop and no employee, and is the one action here
// that gives agir() a success message, since the leave still waits for an answer.
QCoro::Task<> LeavesScreen::proposer()
{
    const ScreenGuard guard(this);
    auto saisie
        = saisirUnConge(QStringLiteral("Proposé sans les dimanches : corrigez-le au besoin. Le propriétaire "
                                       "valide ou refuse ; tant qu’il n’a pas répondu, ces jours ne comptent pas."),
            QStringLiteral("Envoyer la demande"), QStringLiteral("Proposer un congé"));
    const std::optional<Saisie> s = co_await guard(saisie);
    if (!s)
        co_return;
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString shop = m_shop.id;
    const Saisie conge = *s;
    auto action
        = agir([&depot, shop, conge] { return depot.proposer(conge.debut, conge.fin, conge.note, shop, conge.jours); },
            QStringLiteral("La demande n’a pas pu être envoyée."),
            QStringLiteral("Demande envoyée : le propriétaire va la valider ou la refuser."));
    co_await guard(action);
}

// Cancels a leave already granted, after a confirmation that repeats its dates and days. Both
// parameters are by value, because the row that started it can be destroyed by a redraw while the
// dialog is open.
QCoro::Task<> LeavesScreen::annuler(CongesDUnEmploye employe, Conge conge)
{
    const ScreenGuard guard(this);
    auto question = confirmerDansDialogue(this, QStringLiteral("Annuler ce congé ?"),
        QStringLiteral("Le congé de ") + employe.employeeName + QStringLiteral(" (") + periode(conge)
            + QStringLiteral(", ") + joursEcrits(conge.days) + QStringLiteral(") ne comptera plus dans son solde."),
        QStringLiteral("Garder"), QStringLiteral("Annuler le congé"), QStringLiteral("conge-annuler-confirmer"));
    const bool oui = co_await guard(question);
    if (!oui)
        co_return;
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString org = m_shop.organizationId;
    const QString id = conge.id;
    auto action = agir(
        [&depot, org, id] { return depot.annuler(org, id); }, QStringLiteral("Le congé n’a pas pu être annulé."));
    co_await guard(action);
}

// Withdraws the user's own request while it is pending; rangee() offers it only in that state.
QCoro::Task<> LeavesScreen::retirer(Conge conge)
{
    const ScreenGuard guard(this);
    auto question = confirmerDansDialogue(this, QStringLiteral("Retirer cette demande ?"),
        QStringLiteral("La demande du ") + periode(conge) + QStringLiteral(" (") + joursEcrits(conge.days)
            + QStringLiteral(") sera retirée."),
        QStringLiteral("Garder"), QStringLiteral("Retirer"), QStringLiteral("conge-retirer-confirmer"));
    const bool oui = co_await guard(question);
    if (!oui)
        co_return;
    LeaveRepository& depot = m_container.read(leaveRepositoryProvider);
    const QString shop = m_shop.id;
    const QString id = conge.id;
    // The year is that of the first day, as in the rule shown at the top of the screen: a leave
    // from 30/12/2024 to 03/01/2025 is withdrawn under 2024.
    const int annee = conge.startDate.year();
    auto action = agir([&depot, shop, id, annee] { return depot.retirer(shop, id, annee); },
        QStringLiteral("La demande n’a pas pu être retirée."));
    co_await guard(action);
}

#include "moc_leaves_screen.cpp"
