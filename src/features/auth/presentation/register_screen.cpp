/*
 * Creates an organisation, its first shop and the owner's account through a two-step form. Both
 * steps are built up front in one stacked widget, so going back keeps what was typed. Leaving step
 * 1 validates it and stores the chosen currency, sector and time zone; sending validates step 2,
 * checks the consent, then gathers the values into one RegistrationForm. A coroutine sends it and,
 * on success, replaces this screen by the welcome screen. The m_busy flag keeps a second sending
 * out.
 */
#include "features/auth/presentation/register_screen.h"

#include "features/shop/presentation/secteurs_d_activite.h"

#include "core/validation/email_format.h"
#include "core/validation/form_rules.h"
#include "core/validation/phone_format.h"
#include "design/app_theme.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/welcome_screen.h"
#include "features/legal/domain/documents_legaux.h"
#include "features/legal/presentation/legal_document_screen.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/business_sector_field.h"
#include "shared/widgets/centered_form_scaffold.h"
#include "shared/widgets/currency_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/time_zone_field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These values are the link targets in the consent text, and openLegal() gets them back when a
// link is followed.
const QString conditions = QStringLiteral("conditions");
const QString politique = QStringLiteral("politique");

QVBoxLayout* colonne(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return layout;
}

QPushButton* choix(const QString& text, const QString& key)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("chip"));
    button->setCheckable(true);
    return button;
}

// text is escaped because the label is rich text; href goes in unchanged and is one of the plain
// keys above. The three values are passed to a single arg() call, so a "%1" inside one of them is
// not replaced in turn.
QString lienDocument(const QString& href, const QString& text)
{
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; font-weight: 600; text-decoration: underline;\">%3</a>")
        .arg(href, AppColors::primary.name(), text.toHtmlEscaped());
}

} // namespace

RegisterScreen::RegisterScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("registerScreen"));
    m_titleBar = new AppBar(QStringLiteral("Créer un compte"));

    auto* content = new QWidget;
    auto* column = colonne(content);
    m_stepLine = styledLabel({}, TextRole::bodySmall, AppColors::neutralGrey);
    m_stepLine->setObjectName(QStringLiteral("registerStepLine"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("registerProgress"));
    // showStep() sets step + 1, so the bar is half full on the first step and full on the second.
    m_progress->setRange(0, 2);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_stepLine);
    header->addWidget(m_progress);
    column->addLayout(header);
    m_steps = new QStackedWidget;
    // The order of these two calls fixes the indexes that showStep() selects: 0 for the shop, 1
    // for the owner.
    m_steps->addWidget(buildStep1());
    m_steps->addWidget(buildStep2());
    column->addWidget(m_steps);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new CenteredFormScaffold(m_titleBar, content, 400);
    layout->addWidget(m_scaffold);
    // Comes last because showStep() uses the title bar, the step line, the progress bar, the stack
    // and the scaffold.
    showStep(0);
}

QWidget* RegisterScreen::buildStep1()
{
    m_step1 = new Form;
    m_step1->setObjectName(QStringLiteral("registerStep1Form"));
    auto* layout = colonne(m_step1);
    layout->addWidget(styledLabel(QStringLiteral("Votre boutique"), TextRole::titleLarge));
    layout->addWidget(styledLabel(QStringLiteral("Cette étape crée votre organisation et votre première boutique."),
        TextRole::bodyMedium, AppColors::onSurfaceVariant));

    m_organization = new TextFormField(QStringLiteral("Nom de l'organisation"));
    m_organization->setObjectName(QStringLiteral("registerOrganizationField"));
    m_organization->setValidator(erreurChampObligatoire);
    m_shop = new TextFormField(QStringLiteral("Nom de la boutique"));
    m_shop->setObjectName(QStringLiteral("registerShopField"));
    m_shop->setValidator(erreurChampObligatoire);
    m_currencyField = new CurrencyField(m_currency);
    m_currencyField->setObjectName(QStringLiteral("registerCurrencyField"));
    ShopRepository* shops = &m_container.read(shopRepositoryProvider);
    m_sectorField = new BusinessSectorField(chargeurDeSecteurs(*shops), m_businessSector);
    m_sectorField->setObjectName(QStringLiteral("registerSectorField"));
    m_timeZoneField = new TimeZoneField(m_timeZone);
    m_timeZoneField->setObjectName(QStringLiteral("registerTimeZoneField"));
    // The list type is spelled out since the pointers have different classes and the compiler
    // could not deduce a common one.
    for (QWidget* field :
        std::initializer_list<QWidget*> { m_organization, m_shop, m_currencyField, m_sectorField, m_timeZoneField })
        layout->addWidget(field);

    auto* next = new QPushButton(QStringLiteral("Continuer"));
    next->setObjectName(QStringLiteral("registerContinue"));
    connect(next, &QPushButton::clicked, this, &RegisterScreen::continuer);
    layout->addSpacing(8);
    layout->addWidget(next);
    return m_step1;
}

QWidget* RegisterScreen::buildStep2()
{
    m_step2 = new Form;
    m_step2->setObjectName(QStringLiteral("registerStep2Form"));
    auto* layout = colonne(m_step2);
    layout->addWidget(styledLabel(QStringLiteral("Compte propriétaire"), TextRole::titleLarge));

    m_firstName = new TextFormField(QStringLiteral("Prénom"));
    m_firstName->setObjectName(QStringLiteral("registerFirstNameField"));
    m_firstName->setValidator(erreurChampObligatoire);
    m_lastName = new TextFormField(QStringLiteral("Nom"));
    m_lastName->setObjectName(QStringLiteral("registerLastNameField"));
    m_lastName->setValidator(erreurChampObligatoire);
    layout->addWidget(m_firstName);
    layout->addWidget(m_lastName);

    auto* kind = new QWidget;
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->setSpacing(8);
    auto* kindLabel = new QLabel(QStringLiteral("S'inscrire avec"));
    kindLabel->setProperty("role", QStringLiteral("fieldLabel"));
    kindLayout->addWidget(kindLabel);
    auto* chips = new QHBoxLayout;
    m_withEmail = choix(QStringLiteral("E-mail"), QStringLiteral("registerWithEmail"));
    m_withPhone = choix(QStringLiteral("Téléphone"), QStringLiteral("registerWithPhone"));
    // A button group is exclusive by default: checking one chip unchecks the other, and clicking
    // the checked chip leaves it checked, so one kind stays selected.
    auto* group = new QButtonGroup(kind);
    group->addButton(m_withEmail);
    group->addButton(m_withPhone);
    chips->addWidget(m_withEmail);
    chips->addWidget(m_withPhone);
    chips->addStretch();
    kindLayout->addLayout(chips);
    layout->addWidget(kind);
    // clicked is not emitted by setChecked(), so the calls setIdentifierType() makes on these
    // chips do not come back here.
    connect(m_withEmail, &QPushButton::clicked, this, [this] { setIdentifierType(IdentifierType::email); });
    connect(m_withPhone, &QPushButton::clicked, this, [this] { setIdentifierType(IdentifierType::phone); });

    // Two distinct fields: switching keeps what was typed in each and never carries an error over.
    m_email = new TextFormField(QStringLiteral("E-mail"));
    m_email->setObjectName(QStringLiteral("registerEmailField"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Says nothing when the phone is chosen: the hidden field would otherwise block the form with
    // an error nobody sees. The required check goes before the format check, so an empty field
    // gets the required-field message and not "E-mail invalide".
    m_email->setValidator([this](const QString& text) -> QString {
        if (m_identifierType != IdentifierType::email)
            return {};
        if (const QString error = erreurChampObligatoire(text); !error.isEmpty())
            return error;
        return isValidEmail(text) ? QString() : QStringLiteral("E-mail invalide");
    });
    m_phone = new TextFormField(QStringLiteral("Téléphone"));
    m_phone->setObjectName(QStringLiteral("registerPhoneField"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The mirror of the e-mail rule: it applies while the phone is chosen, and the format is
    // judged on the text as typed, before envoyer() passes it through phoneSansSeparateurs().
    m_phone->setValidator([this](const QString& text) -> QString {
        if (m_identifierType != IdentifierType::phone)
            return {};
        if (const QString error = erreurChampObligatoire(text); !error.isEmpty())
            return error;
        return isValidAccountPhone(text) ? QString() : QStringLiteral("Numéro de téléphone invalide");
    });
    layout->addWidget(m_email);
    layout->addWidget(m_phone);

    m_password = new PasswordField(QStringLiteral("Mot de passe (8 caractères minimum)"), erreurNouveauMotDePasse);
    m_password->setObjectName(QStringLiteral("registerPasswordField"));
    m_confirmation = new PasswordField(QStringLiteral("Confirmer le mot de passe"));
    m_confirmation->setObjectName(QStringLiteral("registerConfirmField"));
    m_confirmation->setValidator([this](const QString& text) { return erreurConfirmation(text, m_password->text()); });
    layout->addWidget(m_password);
    layout->addWidget(m_confirmation);

    auto* consent = new QWidget;
    auto* consentLayout = new QHBoxLayout(consent);
    consentLayout->setContentsMargins(0, 0, 0, 0);
    m_consentBox = new QCheckBox;
    m_consentBox->setObjectName(QStringLiteral("registerConsentBox"));
    auto* consentText = new QLabel(QStringLiteral("J'accepte les ")
        + lienDocument(conditions, QStringLiteral("Conditions d'utilisation")) + QStringLiteral(" et la ")
        + lienDocument(politique, QStringLiteral("Politique de confidentialité")));
    consentText->setObjectName(QStringLiteral("registerConsentText"));
    consentText->setTextFormat(Qt::RichText);
    consentText->setWordWrap(true);
    consentText->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    consentLayout->addWidget(m_consentBox, 0, Qt::AlignTop);
    consentLayout->addWidget(consentText, 1);
    layout->addWidget(consent);
    // QLabel emits linkActivated because opening external links is off by default; the argument is
    // the href.
    connect(consentText, &QLabel::linkActivated, this, &RegisterScreen::openLegal);
    // m_consent follows the box both ways, while the error goes away as soon as the box is ticked
    // and comes back only from creer().
    connect(m_consentBox, &QCheckBox::toggled, this, [this](bool checked) {
        m_consent = checked;
        if (checked)
            setConsentError(false);
    });
    m_consentError = new AppErrorText(QStringLiteral("Vous devez accepter les conditions pour continuer."));
    m_consentError->setObjectName(QStringLiteral("registerConsentError"));
    m_consentError->hide();
    layout->addWidget(m_consentError);

    m_error = new AppErrorText;
    m_error->setObjectName(QStringLiteral("registerError"));
    m_error->hide();
    layout->addWidget(m_error);
    m_goToLogin = new QPushButton(QStringLiteral("Aller à la connexion"));
    m_goToLogin->setObjectName(QStringLiteral("registerGoToLogin"));
    m_goToLogin->setProperty("variant", QStringLiteral("text"));
    m_goToLogin->hide();
    // Closes this screen instead of pushing a sign-in screen: when it was opened from LoginScreen,
    // that one lies just beneath.
    connect(m_goToLogin, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    layout->addWidget(m_goToLogin, 0, Qt::AlignLeft);

    m_submit = new LoadingFilledButton(QStringLiteral("Créer mon compte"), [this] { creer(); });
    m_submit->setObjectName(QStringLiteral("registerSubmit"));
    layout->addSpacing(8);
    layout->addWidget(m_submit);

    connect(m_firstName->edit(), &QLineEdit::returnPressed, m_lastName, [this] { m_lastName->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, m_confirmation, [this] { m_confirmation->setFocus(); });
    // Both fields must have their parent by now, which addWidget() gave them: setVisible(true) on
    // a widget without a parent would open it as a window. This call also checks the e-mail chip,
    // since neither starts checked.
    setIdentifierType(IdentifierType::email);
    return m_step2;
}

void RegisterScreen::showStep(int step)
{
    m_step = step;
    m_steps->setCurrentIndex(step);
    // step counts from 0 and the text from 1: showStep(1) gives "Étape 2 sur 2".
    m_stepLine->setText(QStringLiteral("Étape ") + QString::number(step + 1) + QStringLiteral(" sur 2"));
    m_progress->setValue(step + 1);
    // Each step starts at its top.
    m_scaffold->scrollArea()->verticalScrollBar()->setValue(0);
    // On step 2 the title bar's back action returns to step 1 without leaving the screen. On step
    // 1 that action is cleared, so it does not linger after a return.
    if (step == 1)
        m_titleBar->setBackAction([this] { showStep(0); });
    else
        m_titleBar->setBackAction({});
}

void RegisterScreen::continuer()
{
    if (!validerEtMontrer(m_step1))
        return;
    // Copied after the check passes, so the members hold choices from a validated step. The two
    // names are not copied: envoyer() reads them from their fields, which stay alive while step 2
    // is shown.
    m_currency = m_currencyField->value();
    m_businessSector = m_sectorField->selectedCode();
    m_timeZone = m_timeZoneField->value();
    showStep(1);
}

void RegisterScreen::setIdentifierType(IdentifierType type)
{
    m_identifierType = type;
    const bool email = type == IdentifierType::email;
    m_withEmail->setChecked(email);
    m_withPhone->setChecked(!email);
    // The field being hidden keeps its text but loses its error below, so coming back to it shows
    // no stale message.
    m_email->setVisible(email);
    m_phone->setVisible(!email);
    (email ? m_phone : m_email)->setErrorText({});
}

void RegisterScreen::creer()
{
    if (m_busy || !validerEtMontrer(m_step2))
        return;
    // Checked after the fields, so the consent message appears once the rest of the step is valid.
    if (!m_consent) {
        setConsentError(true);
        return;
    }
    envoyer();
}

QCoro::Task<> RegisterScreen::envoyer()
{
    const ScreenGuard guard(this);
    ProviderContainer& container = m_container;
    // form lives in the coroutine's frame, so the shop and first names given to the welcome screen
    // are those that were sent, even if the fields are edited meanwhile.
    RegistrationForm form;
    form.organizationName = m_organization->text().trimmed();
    form.shopName = m_shop->text().trimmed();
    form.currency = m_currency;
    form.businessSector = m_businessSector;
    form.timeZone = m_timeZone;
    // One of the two identifiers is filled, according to the chosen chip. Text left in the hidden
    // field is not sent: an e-mail typed before switching to the phone stays behind.
    if (m_identifierType == IdentifierType::email)
        form.email = m_email->text().trimmed();
    else
        form.phone = phoneSansSeparateurs(m_phone->text());
    form.firstName = m_firstName->text().trimmed();
    form.lastName = m_lastName->text().trimmed();
    form.password = m_password->text();

    auto registering = ouvrirLaSessionDuFormulaire(
        this, [this](bool busy) { setBusy(busy); }, [this](const QString& message) { setError(message); }, container,
        container.read(authRepositoryProvider).registerAccount(form),
        QStringLiteral("Impossible de créer le compte. Vérifiez les informations saisies."));
    if (!co_await guard(registering))
        co_return;
    // Replaces rather than pushes, so the form does not remain under the welcome screen once the
    // account exists.
    if (Navigator* navigator = Navigator::of(this))
        navigator->replace(new WelcomeScreen(container, form.shopName, form.firstName));
}

void RegisterScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setLoading(busy);
}

void RegisterScreen::setError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    // The button to the sign-in screen depends on this exact wording in the message, so the two
    // must change together. An empty message matches nothing and hides it again.
    m_goToLogin->setVisible(message.contains(QStringLiteral("Un compte existe déjà")));
}

void RegisterScreen::setConsentError(bool shown)
{
    m_consentError->setVisible(shown);
}

// The policy opens for its own key; any other value opens the terms of use.
void RegisterScreen::openLegal(const QString& which)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    navigator->push(new LegalDocumentScreen(which == politique ? politiqueConfidentialite() : conditionsUtilisation()));
}

#include "moc_register_screen.cpp"
