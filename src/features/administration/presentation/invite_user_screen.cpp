/*
 * Runs the invitation form from typing to the message to share. The constructor builds the fields
 * and starts loadShops, whose result fills the list of tick boxes. submit validates the form,
 * sends a UserInvitation through the repository and, on success, awaits showInvitationCreated
 * before closing the screen with the created user. The chosen role steers much of this: it shows
 * or hides the shops, decides whether the button waits for them and whether a tick is required.
 * The fields stay filled after sending, because the dialog's text is composed from them.
 */
#include "features/administration/presentation/invite_user_screen.h"

#include "core/network/offline_guard.h"
#include "core/sharing/link_launching.h"
#include "core/validation/email_format.h"
#include "core/validation/phone_format.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/administration/data/administration_providers.h"
#include "features/administration/data/user_management_repository.h"
#include "features/administration/domain/invitation_share_text.h"
#include "features/administration/domain/user_role.h"
#include "features/administration/presentation/boutiques_de_l_organisation.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/share_sheet.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString echec = QStringLiteral("Impossible d'inviter cet utilisateur. Vérifiez votre connexion et réessayez.");
// These two codes are the values of the identifier choice, which parEmail compares against; they
// are not shown to the user.
const QString email = QStringLiteral("email");
const QString telephone = QStringLiteral("telephone");

// A check returns the message to show, or an empty text when the input is accepted. Without a
// check the field gets no validator, as for the optional last name.
TextFormField* champ(const QString& label, const QString& name, std::function<QString(const QString&)> check = {})
{
    auto* field = new TextFormField(label);
    field->setObjectName(name);
    if (check)
        field->setValidator(std::move(check));
    return field;
}

} // namespace

InviteUserScreen::InviteUserScreen(ProviderContainer& container, QString organizationId, QWidget* parent)
    : QWidget(parent), m_container(container), m_organizationId(std::move(organizationId)), m_form(new Form)
{
    setObjectName(QStringLiteral("invite-user-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Inviter un utilisateur")));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(12);
    m_firstName = champ(QStringLiteral("Prénom"), QStringLiteral("invitePrenom"), [](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Le prénom est obligatoire.") : QString();
    });
    fields->addWidget(m_firstName);
    fields->addWidget(styledLabel(
        QStringLiteral("Ce nom apparaîtra sur ses ventes."), TextRole::bodySmall, AppColors::onSurfaceVariant));
    m_lastName = champ(QStringLiteral("Nom (facultatif)"), QStringLiteral("inviteNom"));
    fields->addWidget(m_lastName);
    m_identifierKind = new DropdownFormField(QStringLiteral("Se connectera avec"));
    m_identifierKind->setObjectName(QStringLiteral("inviteTypeIdentifiant"));
    m_identifierKind->setChoices({ { email, QStringLiteral("E-mail") }, { telephone, QStringLiteral("Téléphone") } });
    m_identifierKind->setValue(email);
    fields->addWidget(m_identifierKind);
    // This check and the one of the phone field each accept anything while the other kind is
    // chosen. A half-typed e-mail left behind after switching to the phone is hidden and must not
    // block the form.
    m_email = champ(QStringLiteral("E-mail"), QStringLiteral("inviteEmailField"), [this](const QString& text) {
        if (!parEmail())
            return QString();
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return QStringLiteral("L'e-mail est obligatoire.");
        return isValidEmail(trimmed) ? QString() : QStringLiteral("E-mail invalide");
    });
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    fields->addWidget(m_email);
    m_phone = champ(QStringLiteral("Téléphone"), QStringLiteral("invitePhoneField"), [this](const QString& text) {
        if (parEmail())
            return QString();
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return QStringLiteral("Le téléphone est obligatoire.");
        return isValidAccountPhone(trimmed) ? QString() : QStringLiteral("Numéro de téléphone invalide");
    });
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Matches the e-mail choice set above; from then on the handler below keeps exactly one of the
    // two fields visible.
    m_phone->hide();
    fields->addWidget(m_phone);
    connect(m_identifierKind, &DropdownFormField::changed, this, [this] {
        m_email->setVisible(parEmail());
        m_phone->setVisible(!parEmail());
    });
    // Counted as typed: spaces are characters of a password.
    m_password = new PasswordField(QStringLiteral("Mot de passe provisoire"), [](const QString& text) {
        // Seven characters are refused and eight are accepted.
        return text.size() < 8 ? QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.") : QString();
    });
    m_password->setObjectName(QStringLiteral("inviteMotDePasse"));
    fields->addWidget(m_password);
    m_role = new DropdownFormField(QStringLiteral("Rôle"));
    m_role->setObjectName(QStringLiteral("inviteRole"));
    QList<DropdownFormField::Choice> roles;
    for (const QString& code : roleCodes())
        roles.append({ code, roleLabel(code) });
    m_role->setChoices(roles);
    // Set before the handler below is connected, since that handler uses m_shopSection, m_shopList
    // and m_invite, which are created further down.
    m_role->setValue(UserRole::employee);
    fields->addWidget(m_role);
    connect(m_role, &DropdownFormField::changed, this, [this] {
        refreshShops();
        refreshButton();
    });

    m_shopSection = new QWidget;
    auto* section = new QVBoxLayout(m_shopSection);
    section->setContentsMargins(0, 8, 0, 0);
    section->addWidget(styledLabel(QStringLiteral("Boutiques accessibles"), TextRole::titleMedium));
    section->addWidget(styledLabel(
        QStringLiteral("Un gérant de boutique ou un employé n'a accès qu'aux boutiques cochées ci-dessous."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    m_shopList = new QVBoxLayout;
    section->addLayout(m_shopList);
    fields->addWidget(m_shopSection);
    fields->addStretch();
    connect(m_firstName->edit(), &QLineEdit::returnPressed, this, [this] { m_lastName->edit()->setFocus(); });

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    m_invite = new LoadingFilledButton(QStringLiteral("Inviter"), [this] { submit(); });
    m_invite->setObjectName(QStringLiteral("inviter-envoyer"));
    m_actions = new FormActionBar(m_invite);
    layout->addWidget(m_actions);
    // m_loadingShops is still true here, so this first drawing shows the indicator and, for the
    // preselected employee role, a disabled button. loadShops redraws both when the shops arrive.
    refreshShops();
    refreshButton();
    loadShops();
}

bool InviteUserScreen::parEmail() const
{
    // Written as "not the phone", so that a choice without a value counts as e-mail.
    return m_identifierKind->value() != telephone;
}

bool InviteUserScreen::isOwnerRole() const
{
    return estProprietaire(m_role->value());
}

void InviteUserScreen::refreshButton()
{
    // An owner is invited without shops and need not wait for them; for the other roles the button
    // would lead to a form whose boxes are not there yet.
    m_invite->setDisabledFlag(m_loadingShops && !isOwnerRole());
}

// Rebuilds the whole section from m_loadingShops, m_shops and m_ticked. It runs on each role
// change and once the shops are loaded, so it must be able to start from a filled list.
void InviteUserScreen::refreshShops()
{
    m_shopSection->setVisible(!isOwnerRole());
    // takeAt passes the layout item to this code, which has to delete it. Deleting the item does
    // not delete its widget, so that is hidden at once and deleted later by the event loop.
    while (QLayoutItem* item = m_shopList->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_loadingShops) {
        m_shopList->addWidget(new BusyIndicator(24, AppColors::primary), 0, Qt::AlignLeft);
        return;
    }
    if (m_shops.isEmpty()) {
        m_shopList->addWidget(
            styledLabel(QStringLiteral("Aucune boutique dans cette organisation."), TextRole::bodyMedium));
        return;
    }
    for (const Shop& shop : std::as_const(m_shops)) {
        auto* box = new QCheckBox(literalButtonText(shop.name));
        box->setObjectName(QStringLiteral("invite-boutique-") + shop.id);
        // Restores the ticks after a rebuild, so going to the owner role and back loses none. It
        // comes before the connection below, so restoring does not run the handler and reorder
        // m_ticked.
        box->setChecked(m_ticked.contains(shop.id));
        // The handler keeps its own copy of the id, as the loop's reference does not last beyond
        // this pass.
        const QString id = shop.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) {
            // Removing before adding keeps each id at most once and puts a shop ticked again at
            // the end: ticking A, then B, then unticking and ticking A gives B, A.
            m_ticked.removeAll(id);
            if (ticked)
                m_ticked.append(id);
        });
        m_shopList->addWidget(box);
    }
}

// Has no failure branch because boutiquesDeLOrganisation turns failures into an empty list. The
// section then says that there is no shop, and submit refuses roles other than owner for lack of a
// tick.
QCoro::Task<> InviteUserScreen::loadShops()
{
    const ScreenGuard guard(this);
    auto reading = boutiquesDeLOrganisation(&m_container.read(shopRepositoryProvider));
    const QList<Shop> shops = co_await guard(reading);
    m_shops = shops;
    m_loadingShops = false;
    refreshShops();
    refreshButton();
    emit boutiquesChargees();
}

QCoro::Task<> InviteUserScreen::submit()
{
    // A second press while an invitation is being sent stops here. This exit and the one for
    // missing shops come before anything is sent, so neither emits envoiTermine.
    if (m_submitting || !validerEtMontrer(m_form))
        co_return;
    const bool owner = isOwnerRole();
    if (!owner && m_ticked.isEmpty()) {
        m_actions->setErrorMessage(QStringLiteral("Cochez au moins une boutique accessible pour ce rôle."));
        co_return;
    }
    const ScreenGuard guard(this);
    m_submitting = true;
    m_invite->setLoading(true);
    m_actions->setErrorMessage(QString());
    UserInvitation invitation;
    // Names and password go out exactly as typed; only the e-mail or phone is trimmed, as its
    // check did before testing it. The kind that is not chosen is left unset, even if its hidden
    // field holds text.
    invitation.firstName = m_firstName->text();
    invitation.lastName = m_lastName->text();
    if (parEmail())
        invitation.email = m_email->text().trimmed();
    else
        invitation.phone = m_phone->text().trimmed();
    invitation.temporaryPassword = m_password->text();
    invitation.role = m_role->value().value_or(UserRole::employee);
    // Ticks made before switching to the owner role are still in m_ticked, so they are dropped
    // here.
    invitation.shopIds = owner ? QStringList() : m_ticked;

    std::optional<AppUser> created;
    // The exception is kept instead of being handled in the catch, so success and failure share
    // the same reset of m_submitting and of the button.
    std::exception_ptr failure;
    try {
        auto inviting = m_container.read(userManagementRepositoryProvider).inviteUser(m_organizationId, invitation);
        created = co_await guard(inviting);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    m_submitting = false;
    m_invite->setLoading(false);
    if (failure)
        // The offline refusal is covered by this sentence; the server's words win.
        m_actions->setErrorMessage(serverMessageOr(failure, echec));
    // Emitted before the dialog opens, so a listener learns the outcome without waiting for the
    // user to dismiss it.
    emit envoiTermine();
    if (!created)
        co_return;
    auto showing = showInvitationCreated(*created);
    co_await guard(showing);
    // Looked up only now, after both waits, and the close is skipped when the screen has no
    // navigator.
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant::fromValue(*created));
}

// Takes the user by value, so the coroutine holds its own copy across its suspension.
QCoro::Task<> InviteUserScreen::showInvitationCreated(AppUser user)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const bool byEmail = parEmail();
    const std::optional<QString> answered = byEmail ? user.email : user.phone;
    // The identifier in the server's answer is preferred, as that is the one recorded for the
    // account; the typed text serves when the answer has none.
    const QString identifier = answered.value_or((byEmail ? m_email : m_phone)->text().trimmed());
    const QString role = m_role->value().value_or(UserRole::employee);
    QStringList shopNames;
    // The names follow the order of m_shops, not the order of ticking, and an owner gets none even
    // if boxes were ticked earlier.
    if (!estProprietaire(role))
        for (const Shop& shop : std::as_const(m_shops))
            if (m_ticked.contains(shop.id))
                shopNames.append(shop.name);
    // Composed once before the dialog opens; the share button sends this copy, however often it is
    // pressed.
    const QString text = invitationShareText(m_firstName->text(), identifier, m_password->text(), role, shopNames);

    auto* dialog = new AppDialog(QStringLiteral("Invitation créée"));
    dialog->setObjectName(QStringLiteral("invitation-creee-dialog"));
    dialog->setMaximumWidth(560);
    dialog->content()->addWidget(styledLabel(byEmail
            ? QStringLiteral("Un e-mail avec ses identifiants a été envoyé à ") + identifier
                + QStringLiteral(". Vous pouvez aussi les lui envoyer par WhatsApp ou SMS.")
            : QStringLiteral("Envoyez-lui maintenant ses identifiants par WhatsApp ou SMS : sans eux, impossible de "
                             "se connecter."),
        TextRole::bodyMedium));
    QPushButton* done = dialog->addButton(QStringLiteral("Terminé"));
    done->setObjectName(QStringLiteral("invitationDone"));
    QPushButton* share = dialog->addButton(QStringLiteral("Envoyer par WhatsApp/SMS"), true);
    share->setObjectName(QStringLiteral("invitationShare"));
    connect(done, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    LinkLauncher* links = &m_container.read(linkLauncherProvider);
    connect(share, &QPushButton::clicked, dialog, [dialog, text, links] {
        // This inner lambda is a coroutine and captures nothing on purpose: it is a temporary,
        // gone once the call returns, and captures would go with it. Its parameters are copied
        // into the coroutine's frame and stay valid across the wait. The QPointer becomes null if
        // the dialog is destroyed meanwhile, which is why it is tested before the message is
        // shown.
        [](QPointer<AppDialog> shown, QString shared, LinkLauncher* links) -> QCoro::Task<> {
            auto sharing = partagerTexte(shown, *links, shared, QStringLiteral("Votre compte Zelvora"));
            const bool opened = co_await std::move(sharing);
            if (!opened && shown)
                if (Navigator* navigator = Navigator::of(shown))
                    navigator->showSnackBar(
                        { QStringLiteral("Impossible d'ouvrir le partage pour le moment."), {}, {}, 4000, true });
        }(dialog, text, links);
    });
    auto showing = navigator->showDialog(dialog, false);
    co_await guard(showing);
}

#include "moc_invite_user_screen.cpp"
