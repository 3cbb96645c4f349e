/*
 * Builds the form that records a contribution, a withdrawal or an amount already placed before the
 * shop used the application, and hands the entry to the repository. The constructor lays out the
 * fields the mode needs; refresh then writes the texts that depend on the direction, the till box
 * and the saving state, and runs again after each of these changes. Choosing an institution can
 * fill in its latest contribution as the amount. valider checks the input against the overview
 * given at opening, queues the entry and closes the screen.
 */
#include "features/savings/presentation/enregistrer_epargne_screen.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/catalog/domain/import_names.h"
#include "features/savings/data/savings_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/zone_defilante.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <cmath>

namespace {

// 5000 is written 5000, 2500.5 is written 2500.5.
QLabel* compteur(QLineEdit* edit, int max)
{
    QLabel* label = styledLabel(QStringLiteral("0/%1").arg(max), TextRole::bodySmall, AppColors::onSurfaceVariant);
    label->setAlignment(Qt::AlignRight);
    // The label is the connection's context object, so the handler is dropped with the label and
    // cannot write to a deleted one. QString::size counts UTF-16 units, so some characters, such
    // as emoji, count for two.
    QObject::connect(edit, &QLineEdit::textChanged, label,
        [label, max](const QString& text) { label->setText(QStringLiteral("%1/%2").arg(text.size()).arg(max)); });
    return label;
}

} // namespace

// A `reprise` forces the contribution direction whatever the caller passed, because the repository
// refuses an opening balance recorded as a withdrawal. The mode is fixed for the life of the
// screen and hides the direction selector and the till box.
EnregistrerEpargneScreen::EnregistrerEpargneScreen(ProviderContainer& container, Shop shop,
    std::optional<VueEpargne> vue, SensEpargne sens, std::optional<QString> institution, bool reprise, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_vue(std::move(vue)),
      m_sens(reprise ? SensEpargne::cotisation : sens),
      m_reprise(reprise)
{
    setObjectName(QStringLiteral("enregistrer-epargne-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QString());
    layout->addWidget(m_bar);

    auto* inner = new QWidget;
    auto* form = new QVBoxLayout(inner);
    form->setContentsMargins(24, 16, 24, 16);
    form->setSpacing(12);

    if (m_reprise) {
        QLabel* explication = styledLabel(
            QStringLiteral("Vous cotisiez déjà avant d’utiliser l’application ? Notez ici ce que vous avez déjà chez "
                           "cette institution. Votre suivi repart du bon chiffre."),
            TextRole::bodyLarge);
        explication->setObjectName(QStringLiteral("explication-reprise"));
        explication->setWordWrap(true);
        form->addWidget(explication);
        QLabel* grey = styledLabel(
            QStringLiteral("Ce montant ne sort pas de la caisse d’aujourd’hui et ne compte pas dans les cotisations "
                           "du jour ni du mois. Regardez votre carnet ou demandez le solde au collecteur."),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        grey->setWordWrap(true);
        form->addWidget(grey);
    } else {
        auto* selector = new QWidget;
        selector->setObjectName(QStringLiteral("sens-epargne"));
        auto* row = new QHBoxLayout(selector);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // A button group is exclusive by default, so checking one direction unchecks the other.
        auto* group = new QButtonGroup(selector);
        for (const auto& [value, label, name] : { std::tuple { SensEpargne::cotisation, QStringLiteral("↑  Cotisation"),
                                                      QStringLiteral("sens-cotisation") },
                 std::tuple { SensEpargne::retrait, QStringLiteral("↓  Retrait"), QStringLiteral("sens-retrait") } }) {
            auto* button = new QPushButton(label);
            button->setObjectName(name);
            button->setCheckable(true);
            button->setProperty("variant", "chip");
            button->setChecked(value == m_sens);
            button->setCursor(Qt::PointingHandCursor);
            group->addButton(button);
            // The click comes after the loop has ended, so the handler holds its own copy of the
            // direction.
            const SensEpargne chosen = value;
            connect(button, &QPushButton::clicked, this, [this, chosen] { choisirSens(chosen); });
            row->addWidget(button, 1);
        }
        form->addWidget(selector);
        // Exists only outside the `reprise` mode, like the till box below; refresh tests both
        // before writing to them.
        m_aide = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
        m_aide->setWordWrap(true);
        form->addWidget(m_aide);
    }

    m_institution = new TextFormField(QStringLiteral("Chez qui ? (microfinance, banque, collecteur)"));
    m_institution->setObjectName(QStringLiteral("champ-institution"));
    m_institution->edit()->setMaxLength(longueurMaxDuNom);
    form->addWidget(m_institution);
    m_compteurNom = compteur(m_institution->edit(), longueurMaxDuNom);
    form->addWidget(m_compteurNom);
    // This runs when the code sets the name as well as when the user types. It reaches the amount
    // field and the button, both created further down, so no name may be set before the end of the
    // constructor.
    connect(m_institution->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        refresh();
        proposerLeMontantHabituel(text);
    });

    if (m_vue && !m_vue->institutionsConnues().isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const QString& name : m_vue->institutionsConnues()) {
            auto* chip = new QPushButton(literalButtonText(name));
            chip->setObjectName(QStringLiteral("choisir-") + cleInstitution(name));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setProperty("variant", "chip");
            // The order matters. Setting the name can already propose an amount, but only into an
            // empty field, so a figure left from another institution would stay; clearing the
            // field and proposing again replaces it with this one's usual amount, or leaves it
            // empty.
            connect(chip, &QPushButton::clicked, this, [this, name] {
                m_institution->setText(name);
                m_montant->setText(QString());
                proposerLeMontantHabituel(name);
            });
            chips->addWidget(chip);
        }
        chips->addStretch();
        form->addLayout(chips);
    }

    m_montant = new TextFormField((m_reprise ? QStringLiteral("Montant déjà cotisé (") : QStringLiteral("Montant ("))
        + deviseEcrite(m_shop.currency) + QLatin1Char(')'));
    m_montant->setObjectName(QStringLiteral("champ-montant-epargne"));
    m_montant->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Lets digits, spaces, dots and commas through, so a minus sign cannot be typed. An empty
    // field is accepted too, and text such as "1,,2" still passes: whether it is a number is
    // settled in montantSaisi.
    m_montant->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 .,]*")), m_montant));
    form->addWidget(m_montant);

    if (!m_reprise) {
        m_caisse = new QCheckBox;
        m_caisse->setObjectName(QStringLiteral("sur-la-caisse"));
        // Checked before the signal is connected: otherwise the change would call refresh while
        // the button it updates does not exist yet.
        m_caisse->setChecked(true);
        connect(m_caisse, &QCheckBox::toggled, this, [this] { refresh(); });
        form->addWidget(m_caisse);
        m_sousTitreCaisse = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
        m_sousTitreCaisse->setWordWrap(true);
        form->addWidget(m_sousTitreCaisse);
    }

    m_note = new TextFormField(QStringLiteral("Remarque (facultatif)"));
    m_note->setObjectName(QStringLiteral("champ-note-epargne"));
    m_note->edit()->setMaxLength(longueurMaxDeLaNote);
    form->addWidget(m_note);
    m_compteurNote = compteur(m_note->edit(), longueurMaxDeLaNote);
    form->addWidget(m_compteurNote);
    form->addStretch();
    layout->addWidget(zoneDefilante(inner), 1);

    auto* bottom = new QWidget;
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(24, 8, 24, 16);
    // Sits below the scrolling part, next to the button, so a message stays in view however far
    // the form is scrolled.
    m_erreur = new AppErrorText;
    m_erreur->setObjectName(QStringLiteral("erreur-epargne"));
    m_erreur->setWordWrap(true);
    m_erreur->hide();
    bottomLayout->addWidget(m_erreur);
    // The label is empty here; refresh gives it the text that fits the mode and direction.
    m_valider = new LoadingFilledButton(QString(), [this] { valider(); });
    m_valider->setObjectName(QStringLiteral("valider-epargne"));
    bottomLayout->addWidget(m_valider);
    layout->addWidget(bottom);

    // Can only run now that the bar, the button and the optional widgets are in place, and it
    // gives them their first texts.
    refresh();
    // An institution passed by the caller comes first. Failing that, a single known institution is
    // filled in; with two or more the field stays empty and the choice is left to the user.
    if (institution) {
        m_institution->setText(*institution);
        proposerLeMontantHabituel(*institution);
    } else if (m_vue && m_vue->institutionsConnues().size() == 1) {
        const QString only = m_vue->institutionsConnues().first();
        m_institution->setText(only);
        proposerLeMontantHabituel(only);
    }
}

void EnregistrerEpargneScreen::choisirSens(SensEpargne sens)
{
    m_sens = sens;
    refresh();
}

// Safe to call as often as needed: it derives each text from m_sens, m_reprise, m_saving and the
// till box, and changes none of them.
void EnregistrerEpargneScreen::refresh()
{
    const bool cotisation = m_sens == SensEpargne::cotisation;
    m_bar->setTitle(m_reprise ? QStringLiteral("Montant déjà cotisé")
            : cotisation      ? QStringLiteral("Nouvelle cotisation")
                              : QStringLiteral("Retrait d’épargne"));
    if (m_aide)
        m_aide->setText(cotisation
                ? QStringLiteral("L’argent que vous confiez à une institution. Il reste le vôtre : ce n’est pas une "
                                 "dépense.")
                : QStringLiteral("L’argent que vous récupérez de ce que vous aviez placé."));
    if (m_caisse) {
        m_caisse->setText(cotisation ? QStringLiteral("Prise sur la caisse du jour")
                                     : QStringLiteral("Remise dans la caisse du jour"));
        m_sousTitreCaisse->setText(!m_caisse->isChecked()
                ? QStringLiteral("L’argent vient d’ailleurs : la caisse ne bouge pas.")
                : cotisation ? QStringLiteral("Le comptage du soir en tiendra compte : pas de faux manquant.")
                             : QStringLiteral("Le comptage du soir en tiendra compte."));
    }
    m_valider->setLabel(m_reprise ? QStringLiteral("Enregistrer ce montant")
            : cotisation          ? QStringLiteral("Enregistrer la cotisation")
                                  : QStringLiteral("Enregistrer le retrait"));
    // The busy state of the button follows m_saving, so valider has to call refresh each time it
    // changes that flag.
    m_valider->setLoading(m_saving);
}

void EnregistrerEpargneScreen::proposerLeMontantHabituel(const QString& institution)
{
    // A withdrawal has no usual amount, and an opening balance is a total rather than a regular
    // contribution, so neither gets a proposal.
    if (m_sens != SensEpargne::cotisation || m_reprise || !m_vue)
        return;
    const std::optional<double> habituel = m_vue->dernierMontantCotise(institution);
    // Fills an empty field only, so an amount already typed is kept while the name is still being
    // edited.
    if (habituel && m_montant->text().isEmpty())
        m_montant->setText(formatAmountForInput(*habituel));
}

// What the overview given at opening shows as placed there. It is 0 when there is no overview or
// the institution is not in it, so a withdrawal is then checked against nothing placed.
double EnregistrerEpargneScreen::place(const QString& institution) const
{
    if (!m_vue)
        return 0;
    const QString key = cleInstitution(institution);
    for (const SoldeInstitution& solde : m_vue->balances)
        if (cleInstitution(solde.institution) == key)
            return solde.solde();
    return 0;
}

std::optional<double> EnregistrerEpargneScreen::montantSaisi(const QString& text)
{
    return lireNombreSaisi(text);
}

// Returns the first problem found, or none. The order of the checks matters: the amount is
// dereferenced for the withdrawal test only after the test for a missing one. It depends on its
// arguments alone, so it can be called without a screen.
std::optional<QString> EnregistrerEpargneScreen::erreurDeSaisie(
    const QString& nom, std::optional<double> montant, SensEpargne sens, double place, const QString& currency)
{
    if (nom.isEmpty())
        return QStringLiteral("Indiquez chez qui l’argent est placé (microfinance, banque ou collecteur).");
    // The field limits typing already; this checks the normalised name that will really be
    // recorded.
    if (nom.size() > longueurMaxDuNom)
        return QStringLiteral("Le nom de l’institution est trop long (60 caractères au plus).");
    // An unreadable amount and an amount of zero or less get the same message.
    if (!montant || *montant <= 0)
        return QStringLiteral("Indiquez un montant supérieur à zéro.");
    // Written as the savings screens write what is placed: in whole francs.
    if (sens == SensEpargne::retrait && exceedsAmountLeft(*montant, place, AmountShown::whole))
        return QStringLiteral("Vous retirez plus que ce qui est placé chez ") + nom + QStringLiteral(" (")
            + formatMoneyWhole(place, currency) + QStringLiteral(").");
    return std::nullopt;
}

QCoro::Task<> EnregistrerEpargneScreen::valider()
{
    // A second click while the first is still being recorded would queue a second movement, since
    // each call to the repository draws a new identifier.
    if (m_saving)
        co_return;
    // The checks, the balance lookup and the recording all use this one normalised name.
    const QString nom = normaliser(m_institution->text());
    std::optional<double> montant = montantSaisi(m_montant->text());
    const std::optional<QString> erreur = erreurDeSaisie(nom, montant, m_sens, place(nom), m_shop.currency);
    if (erreur) {
        m_erreur->setText(*erreur);
        m_erreur->show();
        co_return;
    }
    m_erreur->clear();
    m_erreur->hide();
    // Has to come after the check: `montant` is known to hold a value only once erreurDeSaisie has
    // returned none.
    if (m_sens == SensEpargne::retrait)
        montant = amountRecordedAgainst(*montant, place(nom));
    // Set before the first co_await, so that a click handled during the wait already finds the
    // flag.
    m_saving = true;
    refresh();
    // Taken before the wait, because the screen can be closed while the entry is being queued.
    const ScreenGuard guard(this);
    bool recorded = false;
    try {
        // The till box does not exist in the `reprise` mode, which then sends false. The note goes
        // as typed; the repository trims it.
        auto recording = m_container.read(epargneRepositoryProvider)
                             .enregistrer(m_shop.id, m_sens, nom, *montant, m_note->text(),
                                 m_caisse && m_caisse->isChecked(), m_reprise);
        // Completes once the entry is queued, not once the server has it, so the screen closes
        // just as well without a connection.
        co_await guard(recording);
        recorded = true;
    } catch (const std::exception&) {
    }
    // Closing happens outside the try block, so an error raised there is not mistaken for a failed
    // recording. m_saving stays true on this path, which keeps a further click from recording the
    // entry again.
    if (recorded) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, true);
        co_return;
    }
    // Only a failure gets here: the form keeps what was typed and the button works again for
    // another try.
    m_saving = false;
    refresh();
    m_erreur->setText(QStringLiteral("Impossible d’enregistrer pour le moment. Réessayez."));
    m_erreur->show();
}

#include "moc_enregistrer_epargne_screen.cpp"
