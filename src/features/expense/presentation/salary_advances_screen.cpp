/*
 * Shows one month of salary advances, the signed-in user's own or the whole shop's, and holds the
 * form that records a new one. The base month screen works through the overrides here, which read
 * the month from the repository, supply the filter choices and fill the list from m_moisCharge.
 * Giving an advance pushes the form on the navigator; the form closes with true once the
 * repository has accepted, and the list then moves to the current month. Cancelling asks for
 * confirmation, sends the request and reloads. Each awaited step passes through a ScreenGuard.
 */
#include "features/expense/presentation/salary_advances_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/administration/data/administration_providers.h"
#include "features/administration/data/user_management_repository.h"
#include "features/expense/data/salary_advance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/montant_saisi.h"
#include "features/expense/presentation/initiale_du_nom.h"
#include "platform/errors/app_errors.h"
#include "platform/errors/issue_d_action.h"
#include "platform/errors/message_d_etat.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/ligne_montant.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor& rougePale = AppColors::errorContainer;

// A required drop-down with its own message when nothing is chosen.
class ChoixRequis : public DropdownFormField
{
public:
    ChoixRequis(const QString& label, QString message) : DropdownFormField(label), m_message(std::move(message)) { }

protected:
    // An empty string means the field is valid. GiveSalaryAdvanceScreen::verser() relies on this
    // check, as it dereferences the value of both drop-downs once the form has validated.
    QString validationError() const override { return value() ? QString() : m_message; }

private:
    QString m_message;
};

} // namespace

SalaryAdvancesScreen::SalaryAdvancesScreen(ProviderContainer& container, Shop shop, bool mine, QWidget* parent)
    : EcranDUnMois(container, std::move(shop), mine, QStringLiteral("salary-advances-screen"),
        mine ? QStringLiteral("Mes avances") : QStringLiteral("Avances sur salaire"), parent)
{
    ajouterActionDuGerant(QStringLiteral("Nouvelle avance"), appIcon(AppIcon::banknotes, AppColors::onPrimary),
        QStringLiteral("avance-nouvelle"), [this] { verser(); });
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's overrides.
    redessiner();
}

QString SalaryAdvancesScreen::echecDeChargement() const
{
    return QStringLiteral("Impossible de charger les avances. Réessayez.");
}

QCoro::Task<std::optional<MoisDAvances>> SalaryAdvancesScreen::lireLeMoisEnCache(QString cle)
{
    // Hands back the repository's task without awaiting it, so this override is not a coroutine
    // itself.
    return m_container.read(salaryAdvanceRepositoryProvider).moisEnCache(m_shop.id, cle, m_mine);
}

QCoro::Task<MoisDAvances> SalaryAdvancesScreen::lireLeMois(QString cle)
{
    return m_container.read(salaryAdvanceRepositoryProvider).mois(m_shop.id, cle, m_mine);
}

// Applies the chosen filters to the loaded month and keeps its order. Before a month is loaded the
// result is empty.
QList<AvanceSurSalaire> SalaryAdvancesScreen::visibles() const
{
    QList<AvanceSurSalaire> avances;
    if (!m_moisCharge)
        return avances;
    const FiltreHistorique& f = filtre();
    for (const AvanceSurSalaire& avance : m_moisCharge->advances) {
        if (f.employe && avance.employeeId != *f.employe)
            continue;
        // The two codes must match those of statutsDuFiltre(); any other status filters nothing.
        // With five advances of which two are cancelled, "versee" keeps three, "annulee" keeps two
        // and no status keeps all five.
        if (f.statut == QStringLiteral("versee") && avance.cancelled)
            continue;
        if (f.statut == QStringLiteral("annulee") && !avance.cancelled)
            continue;
        avances.append(avance);
    }
    return avances;
}

QList<OptionFiltre> SalaryAdvancesScreen::statutsDuFiltre() const
{
    return { { QStringLiteral("versee"), QStringLiteral("Versées") },
        { QStringLiteral("annulee"), QStringLiteral("Annulées") } };
}

QList<OptionFiltre> SalaryAdvancesScreen::employesDuFiltre() const
{
    // One's own advances concern a single person, so that view offers no employee choice; nor can
    // there be one before a month is loaded.
    return m_mine || !m_moisCharge ? QList<OptionFiltre>() : employesDesLignes(m_moisCharge->totaux());
}

void SalaryAdvancesScreen::remplirContenu(QVBoxLayout* liste)
{
    // Needs a loaded month: m_moisCharge is dereferenced without a test.
    const MoisDAvances& mois = *m_moisCharge;
    const int versees = mois.nombreVersees();
    // These figures come from the whole month and ignore the filter. The "Aucune avance" wording
    // needs a month without a single row, cancelled ones included.
    auto* heros
        = new CarteHeros(QStringLiteral("À retenir sur la paie"), formatMoneyWhole(mois.totalDuMois(), mois.currency),
            mois.advances.isEmpty() ? QStringLiteral("Aucune avance ce mois-ci")
                                    : QString::number(versees) + QStringLiteral(" avance(s) versée(s)"),
            appIcon(AppIcon::banknotes, Qt::white));
    heros->setObjectName(QStringLiteral("avances-total"));
    liste->addWidget(heros);
    const QList<TotalParEmploye> totaux = mois.totaux();
    // Only the shop's view has this card. Like the total above it, it does not follow the filter.
    if (!m_mine && !totaux.isEmpty()) {
        auto* carte = new Carte;
        carte->setObjectName(QStringLiteral("avances-par-employe"));
        QLabel* titre = styledLabel(QStringLiteral("Par employé"), TextRole::titleMedium);
        QFont gras = titre->font();
        gras.setBold(true);
        titre->setFont(gras);
        carte->body()->addWidget(titre);
        for (const TotalParEmploye& total : totaux)
            carte->body()->addWidget(new LigneMontant(
                total.employeeName, formatAmountWhole(total.total) + QLatin1Char(' ') + deviseEcrite(mois.currency)));
        liste->addWidget(carte);
    }
    const QList<AvanceSurSalaire> avances = visibles();
    // Both counts are passed because an empty month and a filter without a match have different
    // messages. The label returned can be null, hence the test below.
    QLabel* vide = ajouterFiltreEtVide(liste, int(avances.size()), int(mois.advances.size()),
        QStringLiteral("Aucune avance ce mois-ci."), QStringLiteral("Aucune avance ne correspond à ce filtre."));
    // The name marks a month that is really empty; a list emptied by the filter does not get it.
    if (vide && mois.advances.isEmpty())
        vide->setObjectName(QStringLiteral("avances-vide"));
    for (const AvanceSurSalaire& avance : avances)
        liste->addWidget(tuile(avance));
}

QWidget* SalaryAdvancesScreen::tuile(const AvanceSurSalaire& avance)
{
    // Built without a parent; the layout that receives the card in remplirContenu() gives it one.
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("avance-") + avance.id);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(12);
    rangee->addWidget(
        new TuileAvatar(initialeDuNom(avance.employeeName), 40, avance.cancelled ? rougePale : AppColors::lightGreen,
            avance.cancelled ? AppColors::error : AppColors::primary));
    const QString jour = avance.recordedAt.toString(QStringLiteral("dd/MM"));
    auto* textes = new QVBoxLayout;
    // In one's own view every name would be the same, so the date takes the title. An advance of 5
    // March reads "Avance du 05/03" there, while the shop's view shows the employee's name and
    // puts "05/03" in the line below.
    QLabel* titre
        = styledLabel(m_mine ? QStringLiteral("Avance du ") + jour : avance.employeeName, TextRole::titleMedium);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    textes->addWidget(titre);
    QStringList parts;
    if (!m_mine)
        parts << jour;
    // An empty label is left out, so that the joined line does not end with a lone separator.
    const QString source = libelleDeSource(avance.paymentMethod);
    if (!source.isEmpty())
        parts << source;
    textes->addWidget(styledLabel(parts.join(QStringLiteral(" · ")), TextRole::bodySmall, AppColors::neutralGrey));
    rangee->addLayout(textes, 1);
    QLabel* montant = styledLabel(formatMoneyWhole(avance.amount, avance.currency), TextRole::titleMedium);
    montant->setObjectName(QStringLiteral("avance-montant"));
    QFont fonte = montant->font();
    fonte.setBold(true);
    fonte.setStrikeOut(avance.cancelled);
    montant->setFont(fonte);
    rangee->addWidget(montant, 0, Qt::AlignTop);
    carte->body()->addLayout(rangee);
    // The row is added only when it has a chip to show. The two states are tested separately, so
    // both chips can appear together.
    if (avance.cancelled || avance.enAttente) {
        auto* chips = new QHBoxLayout;
        if (avance.cancelled)
            chips->addWidget(new StatusChip(QStringLiteral("Annulée"), AppColors::error));
        if (avance.enAttente)
            chips->addWidget(new StatusChip(QStringLiteral("À transmettre au serveur"), AppColors::offline));
        chips->addStretch();
        carte->body()->addLayout(chips);
    }
    if (avance.note && !avance.note->isEmpty())
        carte->body()->addWidget(styledLabel(*avance.note, TextRole::bodyMedium));
    if (avance.recordedBy)
        carte->body()->addWidget(styledLabel(
            QStringLiteral("Versée par ") + *avance.recordedBy, TextRole::bodySmall, AppColors::neutralGrey));
    // Cancelling is offered only in the shop's view, for an advance that is neither cancelled
    // already nor still waiting to be sent.
    if (!m_mine && !avance.cancelled && !avance.enAttente) {
        auto* bouton = new QPushButton(QStringLiteral("Annuler"));
        bouton->setObjectName(QStringLiteral("annuler-avance-") + avance.id);
        bouton->setProperty("variant", QStringLiteral("text"));
        // The advance is captured by value: the parameter is a reference into a list that is gone
        // or replaced by the time of the click.
        connect(bouton, &QPushButton::clicked, this, [this, avance] { annuler(avance); });
        carte->body()->addWidget(bouton, 0, Qt::AlignRight);
    }
    return carte;
}

// The advance is taken by value so that the coroutine keeps its own copy while the dialog and the
// request are awaited.
QCoro::Task<> SalaryAdvancesScreen::annuler(AvanceSurSalaire avance)
{
    const ScreenGuard guard(this);
    auto question = confirmerDansDialogue(this, QStringLiteral("Annuler cette avance ?"),
        QStringLiteral("L’avance de ") + formatMoneyWhole(avance.amount, avance.currency) + QStringLiteral(" à ")
            + avance.employeeName + QStringLiteral(" sera annulée. Possible le jour même seulement."),
        QStringLiteral("Garder"), QStringLiteral("Annuler l’avance"));
    const bool oui = co_await guard(question);
    if (!oui)
        co_return;
    // The failure comes back as a value instead of being thrown; a null pointer means the
    // cancellation went through.
    auto envoi = failureOfAction(m_container.read(salaryAdvanceRepositoryProvider).annuler(m_shop.id, avance.id));
    const std::exception_ptr echec = (co_await guard(envoi)).failure;
    if (echec) {
        afficherMessage(messageDEtatOu(echec, QStringLiteral("Cette avance ne peut plus être annulée.")));
        co_return;
    }
    // Reloads instead of changing the row in place, so that the card, the totals and the filter
    // choices all come from the same month data.
    charger();
}

QCoro::Task<> SalaryAdvancesScreen::verser()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto ecran = navigator->push(new GiveSalaryAdvanceScreen(m_container, m_shop));
    const QVariant resultat = co_await guard(ecran);
    // Closing the form without recording gives no true result, and the list then stays on its
    // month.
    if (resultat.isValid() && resultat.toBool())
        montrerLeMois(clockOf(m_container).now().toLocalTime().date());
}

GiveSalaryAdvanceScreen::GiveSalaryAdvanceScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_form(new Form)
{
    setObjectName(QStringLiteral("give-salary-advance-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Nouvelle avance")));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(16);
    // The employee area has a layout of its own, so redessinerEmployes() can replace its content
    // without touching the other fields.
    m_zoneEmploye = new QVBoxLayout;
    fields->addLayout(m_zoneEmploye);
    m_montant = new TextFormField(QStringLiteral("Montant (") + deviseEcrite(m_shop.currency) + QLatin1Char(')'));
    m_montant->setObjectName(QStringLiteral("avance-montant"));
    m_montant->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Uses the same parser as verser(), which can therefore dereference the amount once the form
    // has validated.
    m_montant->setValidator([](const QString& texte) {
        return montantLu(texte) ? QString() : QStringLiteral("Entrez un montant valide.");
    });
    fields->addWidget(m_montant);
    m_mode = new ChoixRequis(QStringLiteral("D’où vient l’argent ?"), QStringLiteral("Dites d’où vient l’argent."));
    m_mode->setObjectName(QStringLiteral("avance-mode"));
    QList<DropdownFormField::Choice> sources;
    for (const SourceDArgent& source : sourcesDArgent())
        sources.append({ source.code, source.libelle });
    m_mode->setChoices(sources);
    fields->addWidget(m_mode);
    QLabel* aide = styledLabel(
        QStringLiteral("Hors caisse du jour : l’argent ne sort pas du tiroir (de votre poche, par exemple)."),
        TextRole::bodySmall, AppColors::neutralGrey);
    // Limits the help text to three lines: with a line spacing of 16, the maximum height is 16 * 3
    // + 2 = 50.
    aide->setMaximumHeight(aide->fontMetrics().lineSpacing() * 3 + 2);
    fields->addWidget(aide);
    m_note = new TextFormField(QStringLiteral("Note — optionnelle"));
    m_note->setObjectName(QStringLiteral("avance-note"));
    m_note->edit()->setMaxLength(200);
    fields->addWidget(m_note);
    fields->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);
    m_bouton = new LoadingFilledButton(
        QStringLiteral("Verser l’avance"), [this] { verser(); }, 20);
    m_bouton->setObjectName(QStringLiteral("avance-verser"));
    m_barre = new FormActionBar(m_bouton);
    layout->addWidget(m_barre);
    // Needs m_zoneEmploye and m_bouton, both set above. Nothing is loaded yet, so this first call
    // shows the busy indicator and disables the button.
    redessinerEmployes();
    // From the event loop, so that a first load ending without a wait is still heard by whoever opened the screen.
    QTimer::singleShot(0, this, [this] { chargerLesEmployes(); });
}

std::optional<double> GiveSalaryAdvanceScreen::montantLu(const QString& texte)
{
    return lireMontantDeDepense(texte);
}

QCoro::Task<> GiveSalaryAdvanceScreen::chargerLesEmployes()
{
    const ScreenGuard guard(this);
    try {
        auto lecture = m_container.read(userManagementRepositoryProvider).listUsers(m_shop.organizationId);
        QList<AppUser> users = co_await guard(lecture);
        QList<AppUser> actifs;
        for (const AppUser& user : users) {
            // Owners and inactive users are not proposed for an advance.
            if (user.active && !estProprietaire(user.role))
                actifs.append(user);
        }
        // Both sides are lowered because capitals sort before small letters: otherwise "Bruno"
        // would come before "amina".
        std::sort(actifs.begin(), actifs.end(), [](const AppUser& a, const AppUser& b) {
            return a.displayIdentity().toLower() < b.displayIdentity().toLower();
        });
        // Set even when no one is left. An empty list means "loaded, nobody to pay", while no list
        // means "loading or failed", and redessinerEmployes() shows them differently.
        m_employes = actifs;
    } catch (const std::exception&) {
        // m_employes stays unset here, which keeps the button disabled.
        m_erreurDeChargement
            = QStringLiteral("La liste des employés ne se charge pas sans connexion. Réessayez avec du réseau.");
    }
    // Runs after success and failure alike, and before the signal, so that listeners find the new
    // content in place.
    redessinerEmployes();
    emit employesCharges();
}

void GiveSalaryAdvanceScreen::redessinerEmployes()
{
    // takeAt() gives up the item, and deleting a layout item does not delete its widget, so both
    // are deleted.
    while (QLayoutItem* item = m_zoneEmploye->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old drop-down has just been deleted. The pointer is set again only when there are
    // employees, and verser() gives up while it is null.
    m_employe = nullptr;
    QWidget* zone = nullptr;
    // The order matters: a loaded list, even an empty one, wins over an error message, and the
    // busy indicator remains for when neither exists.
    if (m_employes && !m_employes->isEmpty()) {
        m_employe = new ChoixRequis(QStringLiteral("Employé"), QStringLiteral("Choisissez un employé."));
        m_employe->setObjectName(QStringLiteral("avance-employe"));
        QList<DropdownFormField::Choice> choix;
        for (const AppUser& user : std::as_const(*m_employes))
            choix.append({ user.id, user.displayIdentity() });
        m_employe->setChoices(choix);
        zone = m_employe;
    } else if (m_employes) {
        zone = styledLabel(QStringLiteral("Aucun employé actif : ajoutez-en un dans Administration pour lui verser "
                                          "une avance."),
            TextRole::bodyMedium);
    } else if (m_erreurDeChargement) {
        zone = styledLabel(*m_erreurDeChargement, TextRole::bodyMedium, AppColors::error);
    } else {
        zone = new BusyIndicator(24, AppColors::primary);
    }
    zone->setProperty("zone-employe", true);
    m_zoneEmploye->addWidget(zone);
    m_bouton->setDisabledFlag(!m_employes || m_employes->isEmpty());
}

QCoro::Task<> GiveSalaryAdvanceScreen::verser()
{
    // Validation comes last, so a press without a drop-down or during a send does not run it.
    if (!m_employe || m_bouton->isLoading() || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    const QString employeId = *m_employe->value();
    // The drop-down only gives the id; the employee is looked up again because the repository also
    // takes the displayed name.
    const auto employe = std::find_if(
        m_employes->cbegin(), m_employes->cend(), [&](const AppUser& user) { return user.id == employeId; });
    if (employe == m_employes->cend())
        co_return;
    const double montant = *montantLu(m_montant->text());
    // Set before the request is awaited, so that a second press meets the isLoading() test above
    // and cannot send the advance twice.
    m_bouton->setLoading(true);
    m_barre->setErrorMessage(QString());
    bool reussi = false;
    try {
        auto envoi = m_container.read(salaryAdvanceRepositoryProvider)
                         .verser(m_shop.id, employe->id, employe->displayIdentity(), montant, *m_mode->value(),
                             m_note->text());
        co_await guard(envoi);
        reussi = true;
    } catch (const std::exception&) {
        reussi = false;
    }
    // Loading ends on both outcomes. After a failure the form stays open with its fields filled,
    // ready for another try.
    m_bouton->setLoading(false);
    if (!reussi) {
        m_barre->setErrorMessage(QStringLiteral("L’avance n’a pas pu être enregistrée. Réessayez."));
        co_return;
    }
    // SalaryAdvancesScreen::verser() awaits this true before it changes month.
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, true);
}

#include "moc_salary_advances_screen.cpp"
