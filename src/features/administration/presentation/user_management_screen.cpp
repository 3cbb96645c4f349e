/*
 * Shows the staff of one organisation as a list of cards and carries out the changes chosen from
 * each card's menu. load() fetches and sorts the users, and rebuild() redraws the body from the
 * shared loading flag, error and user list. A menu entry reaches onOption(), which starts one
 * action: it asks through a dialog, then gives a request to call(), which runs it on the
 * repository, reports a failure in a snack bar and can reload the list. The signed-in user's id is
 * read separately and decides which card and which warnings concern one's own account.
 */
#include "features/administration/presentation/user_management_screen.h"
#include "features/administration/presentation/boutiques_de_l_organisation.h"

#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/administration/data/administration_providers.h"
#include "features/administration/data/user_management_repository.h"
#include "features/administration/domain/user_role.h"
#include "features/administration/presentation/activity_log_screen.h"
#include "features/administration/presentation/etat_de_liste.h"
#include "features/administration/presentation/invite_user_screen.h"
#include "features/administration/presentation/staff_card.h"
#include "features/administration/presentation/staff_dialogs.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Starts from the font the label already has and changes only its weight, so the other font
// settings are kept.
QLabel* gras(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodyMedium);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A dialog that answers true only through its confirm button; cancel answers false, a tap outside nothing.
struct Confirmation
{
    QString title;
    // The caller creates these labels and confirmer() puts them in the dialog in list order. A
    // widget has one parent, so a request serves a single dialog.
    QList<QLabel*> paragraphs;
    QString cancel;
    QString confirm;
    // Object name of the confirm button; when left empty, confirmer() uses
    // "confirmation-confirmer".
    QString confirmName;
    // Draws the confirm button as text in the error colour instead of giving it the emphasis flag
    // of addButton().
    bool danger = false;
    bool scrolls = false;
};

// The request is taken by value, so the coroutine owns its copy while the dialog is open. A
// missing Navigator counts as a refusal, so the action behind the question does not run.
QCoro::Task<bool> confirmer(QWidget* context, Confirmation request)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* dialog = new AppDialog(request.title);
    dialog->setObjectName(QStringLiteral("confirmation-dialog"));
    dialog->setMaximumWidth(560);
    // Long texts scroll; short ones sit in the dialog as they are.
    QVBoxLayout* layout = request.scrolls ? contenuDefilant(dialog) : dialog->content();
    for (QLabel* paragraph : std::as_const(request.paragraphs))
        layout->addWidget(paragraph);
    QPushButton* cancel = dialog->addButton(request.cancel);
    cancel->setObjectName(QStringLiteral("confirmation-annuler"));
    QPushButton* confirm = dialog->addButton(request.confirm, !request.danger);
    confirm->setObjectName(
        request.confirmName.isEmpty() ? QStringLiteral("confirmation-confirmer") : request.confirmName);
    if (request.danger) {
        // The colour is set in the button's own style sheet, which takes precedence over style
        // rules inherited from its parents or the application.
        confirm->setProperty("variant", QStringLiteral("text"));
        confirm->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    co_return answer.isValid() && answer.toBool();
}

// The code is the value that gets selected and sent; the label is only what the user reads. The
// entries keep the order of roleCodes().
QList<DropdownFormField::Choice> roleChoices()
{
    QList<DropdownFormField::Choice> choices;
    for (const QString& code : roleCodes())
        choices.append({ code, roleLabel(code) });
    return choices;
}

// Returns the code of the chosen role, which may be the one the user already has; changeRole()
// does that comparison.
QCoro::Task<std::optional<QString>> demanderRole(QWidget* context, AppUser user, bool ownAccount)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Changer le rôle de ") + user.displayIdentity());
    dialog->setObjectName(QStringLiteral("role-dialog"));
    dialog->setMaximumWidth(560);
    if (ownAccount)
        dialog->content()->addWidget(gras(QStringLiteral("Attention : il s'agit de votre propre compte. Le changement "
                                                         "s'appliquera immédiatement à votre session.")));
    auto* role = new DropdownFormField(QStringLiteral("Nouveau rôle"));
    role->setObjectName(QStringLiteral("nouveau-role"));
    role->setChoices(roleChoices());
    // Preselects the present role, so confirming without touching the list returns the same code.
    role->setValue(user.role);
    dialog->content()->addWidget(role);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("role-annuler"));
    QPushButton* confirm = dialog->addButton(QStringLiteral("Confirmer"), true);
    confirm->setObjectName(QStringLiteral("role-confirmer"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // A field without a value closes with an empty string, which the test after the wait treats
    // like a cancel.
    QObject::connect(confirm, &QPushButton::clicked, dialog,
        [dialog, role] { Navigator::of(dialog)->close(dialog, role->value().value_or(QString())); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    if (!answer.isValid() || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

// The working set of ticked shops, in the order they were ticked; nothing when not saved.
QCoro::Task<std::optional<QStringList>> demanderBoutiques(QWidget* context, AppUser user, QList<Shop> shops)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    // Shared between this coroutine and the checkbox handlers, so each tick is visible here once
    // the dialog closes. It starts from all the user's shop ids: with ids a and x but boxes only
    // for a and b, ticking b gives a, x, b. An id without a box stays in the set, so manageShops()
    // does not take it for a removal.
    auto working = std::make_shared<QStringList>(user.shopIds);
    auto* dialog = new AppDialog(QStringLiteral("Boutiques de ") + user.displayIdentity());
    dialog->setObjectName(QStringLiteral("boutiques-dialog"));
    dialog->setMaximumWidth(560);
    // Added outside the scrolling column, so this sentence stays in view while the shops scroll.
    dialog->content()->addWidget(styledLabel(
        QStringLiteral("Cet utilisateur n'a accès qu'aux boutiques cochées ci-dessous."), TextRole::bodyMedium));
    QVBoxLayout* layout = contenuDefilant(dialog);
    for (const Shop& shop : std::as_const(shops)) {
        // Qt reads "&" in a button's text as a shortcut marker, which is why the shop name goes
        // through literalButtonText() first.
        auto* box = new QCheckBox(literalButtonText(shop.name));
        box->setObjectName(QStringLiteral("boutique-") + shop.id);
        // Set before toggled is connected. Otherwise each initial tick would run the handler and
        // move its id to the end of the working set.
        box->setChecked(working->contains(shop.id));
        const QString id = shop.id;
        QObject::connect(box, &QCheckBox::toggled, dialog, [working, id](bool ticked) {
            // Removing first keeps an id from appearing twice. From a, b, unticking a leaves b,
            // and ticking it again gives b, a.
            working->removeAll(id);
            if (ticked)
                working->append(id);
        });
        layout->addWidget(box);
    }
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("boutiques-annuler"));
    QPushButton* save = dialog->addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("boutiques-enregistrer"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    // Both a cancel and a dismissal drop the working set, whatever was ticked meanwhile.
    if (!answer.isValid() || !answer.toBool())
        co_return std::nullopt;
    co_return QStringList(*working);
}

// Returns the password exactly as typed, without trimming. A refused password keeps the dialog
// open, so any text returned has passed the field's validator.
QCoro::Task<std::optional<QString>> demanderMotDePasse(QWidget* context, AppUser user)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Réinitialiser le mot de passe de ") + user.displayIdentity());
    dialog->setObjectName(QStringLiteral("mot-de-passe-dialog"));
    dialog->setMaximumWidth(560);
    auto* form = new Form;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    // Counted as typed: spaces are characters of a password.
    auto* password
        = new PasswordField(QStringLiteral("Nouveau mot de passe (8 caractères minimum)"), [](const QString& text) {
              if (text.isEmpty())
                  return QStringLiteral("Champ obligatoire");
              // An empty result means the text is accepted. size() counts UTF-16 units: "abcdefg"
              // has 7 and is refused, eight spaces pass, and an emoji outside the basic plane
              // counts as two.
              return text.size() < 8 ? QStringLiteral("Au moins 8 caractères") : QString();
          });
    password->setObjectName(QStringLiteral("nouveau-mot-de-passe"));
    formLayout->addWidget(password);
    dialog->content()->addWidget(form);
    QPushButton* back = dialog->addButton(QStringLiteral("Retour"));
    back->setObjectName(QStringLiteral("mot-de-passe-retour"));
    QPushButton* reset = dialog->addButton(QStringLiteral("Réinitialiser"), true);
    reset->setObjectName(QStringLiteral("mot-de-passe-reinitialiser"));
    QObject::connect(back, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // validate() runs when the button is pressed, and the dialog closes only if it succeeds.
    QObject::connect(reset, &QPushButton::clicked, dialog, [dialog, form, password] {
        if (form->validate())
            Navigator::of(dialog)->close(dialog, password->text());
    });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    // The back button closes without a value. No test for an empty text is needed, since the
    // validator refuses one before the dialog can close with it.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace

// The app bar, its refresh button and the body must exist before the first rebuild(), which uses
// them. The two reads at the end are started without being awaited, so they overlap and may finish
// in either order.
UserManagementScreen::UserManagementScreen(ProviderContainer& container, QString organizationId, QWidget* parent)
    : QWidget(parent), m_container(container), m_organizationId(std::move(organizationId))
{
    setObjectName(QStringLiteral("user-management-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Administration"));
    QToolButton* log
        = bar->addAction(appIcon(AppIcon::history, AppColors::onSurface), QStringLiteral("Journal d'activité"));
    log->setObjectName(QStringLiteral("journal-activite"));
    // The Navigator is looked up at each click, because the screen is still being built when this
    // connection is made.
    connect(log, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(new ActivityLogScreen(m_container, m_organizationId));
    });
    // Kept in a member so that rebuild() can disable it while a load is running.
    m_refresh = bar->addRefreshAction(QStringLiteral("actualiser"), [this] { load(); });
    layout->addWidget(bar);
    m_body = new EtatDeListe;
    layout->addWidget(m_body, 1);

    m_invite = new BoutonFlottant(appIcon(AppIcon::personAdd, AppColors::onPrimary), QStringLiteral("Inviter"), this);
    m_invite->setObjectName(QStringLiteral("inviter"));
    connect(m_invite, &QPushButton::clicked, this, [this] { openInviteUser(); });

    rebuild();
    // Whichever read ends last, the cards get the right owner: an id that arrives during the load
    // is used by the redraw that ends it, and a later one triggers its own redraw.
    loadCurrentUserId();
    load();
}

// If the session cannot be read, the id is left unset. The list still works, but no card is then
// treated as the user's own and the own-account warnings do not appear.
QCoro::Task<> UserManagementScreen::loadCurrentUserId()
{
    const ScreenGuard guard(this);
    std::optional<QString> id;
    try {
        auto reading = m_container.read(sessionStoreProvider).userId();
        id = co_await guard(reading);
    } catch (const std::exception&) {
        id.reset();
    }
    m_currentUserId = id;
    // During a load a redraw would only show the progress state again; load() redraws with the new
    // id when it finishes.
    if (!m_loading)
        rebuild();
}

// False for every user while the signed-in id is unknown, so a false answer does not prove that
// the account is someone else's.
bool UserManagementScreen::isSelf(const AppUser& user) const
{
    return m_currentUserId && *m_currentUserId == user.id;
}

// Fetches the list anew and redraws twice: once to show the progress state, once with the result.
// A failure becomes a message in the body and is not passed on to the caller.
QCoro::Task<> UserManagementScreen::load()
{
    const ScreenGuard guard(this);
    // The flag is raised and the old error cleared before the redraw, so the progress state
    // replaces whatever message or list was showing.
    m_loading = true;
    m_error.reset();
    rebuild();
    std::optional<QList<AppUser>> users;
    try {
        auto reading = m_container.read(userManagementRepositoryProvider).listUsers(m_organizationId);
        users = co_await guard(reading);
    } catch (const std::exception&) {
        // An empty optional marks the failure, which keeps it apart from a successful answer with
        // no users.
        users.reset();
    }
    if (users) {
        // Code unit order within a role: upper case first, no accent folding.
        std::stable_sort(users->begin(), users->end(), [](const AppUser& a, const AppUser& b) {
            // The rank decides first, and a lower rank comes higher in the list.
            const int rankA = roleRank(a.role);
            const int rankB = roleRank(b.role);
            if (rankA != rankB)
                return rankA < rankB;
            if (a.role != b.role)
                return false;
            // Within one role "Zoé" comes before "awa", because Z is 90 and a is 97, while
            // "Élodie" comes after both, because É is 201.
            return a.displayIdentity() < b.displayIdentity();
        });
        m_users = *users;
    } else {
        // The previous m_users stays in memory, but rebuild() tests the error first and so shows
        // the message instead of the old list.
        m_error = QStringLiteral("Impossible de charger les utilisateurs. Vérifiez votre connexion.");
    }
    // Must be lowered before the redraw, otherwise rebuild() would show the progress state again
    // and leave the refresh button disabled.
    m_loading = false;
    rebuild();
    // Sent after a success and after a failure alike, once the final state has been drawn.
    emit chargementTermine();
}

// Draws one of three states: loading wins over everything, then an error or an empty list, then
// the cards. It reads only members, so change them first and call it afterwards. The cards are
// created again on each pass, so no state should be kept in them.
void UserManagementScreen::rebuild()
{
    m_refresh->setEnabled(!m_loading);
    if (m_loading) {
        m_body->montrerChargement();
    } else if (m_error || m_users.isEmpty()) {
        m_body->montrerMessage(
            m_error.value_or(QStringLiteral("Aucun utilisateur.")), QStringLiteral("utilisateurs-message"));
    } else {
        // Only the bottom margin from listPaddingUnderFab() is kept; the other three sides are
        // replaced with fixed values.
        QMargins padding = listPaddingUnderFab(this);
        padding.setLeft(16);
        padding.setRight(16);
        padding.setTop(8);
        QVBoxLayout* layout = m_body->montrerListe(QStringLiteral("utilisateurs-liste"), padding);
        for (const AppUser& user : std::as_const(m_users)) {
            auto* card = new StaffCard(user, isSelf(user));
            // The handler holds its own copy of the user. m_users may be replaced by a reload
            // while the action started from this card is still waiting for an answer.
            connect(
                card, &StaffCard::optionChoisie, this, [this, user](const QString& value) { onOption(user, value); });
            layout->addWidget(card);
        }
        // Takes up the spare height, so that a short list stays at the top instead of spreading
        // out.
        layout->addStretch();
    }
}

// Maps the codes that StaffCard emits to the action methods. A new menu entry needs a branch here;
// an unknown code starts nothing and goes straight to the final signal.
QCoro::Task<> UserManagementScreen::onOption(AppUser user, QString option)
{
    const ScreenGuard guard(this);
    // Started here, awaited below: no argument copy inside a co_await expression.
    std::optional<QCoro::Task<>> action;
    if (option == QStringLiteral("rename"))
        action = renommer(user);
    else if (option == QStringLiteral("contact"))
        action = changerContact(user);
    else if (option == QStringLiteral("role"))
        action = changeRole(user);
    else if (option == QStringLiteral("shops"))
        action = manageShops(user);
    else if (option == QStringLiteral("stock"))
        action = changerPermissionStock(user);
    else if (option == QStringLiteral("reset-password"))
        action = resetPassword(user);
    else if (option == QStringLiteral("deactivate"))
        action = deactivate(user);
    else if (option == QStringLiteral("reactivate"))
        action = reactivate(user);
    else if (option == QStringLiteral("delete"))
        action = supprimer(user);
    // Waiting here makes actionTerminee follow the end of the action, also when the user cancelled
    // or the request failed.
    if (action)
        co_await guard(*action);
    emit actionTerminee();
}

// Opens the invitation screen and waits for it to be closed. A valid value from it triggers a
// reload; leaving it without one keeps the list as it is.
QCoro::Task<> UserManagementScreen::openInviteUser()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto inviting = navigator->push(new InviteUserScreen(m_container, m_organizationId));
    const QVariant created = co_await guard(inviting);
    // Not awaited: the list comes back on its own.
    if (created.isValid())
        load();
}

// Does nothing when the screen has no Navigator around it, so callers need no test of their own.
void UserManagementScreen::showSnackBar(const QString& message, bool error)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ message, {}, {}, 4000, error });
}

// The question is already open when it arrives here, since a QCoro task starts running as soon as
// it is called. Its answer decides whether the request is started at all: on a refusal the
// repository is not touched.
QCoro::Task<> UserManagementScreen::confirmThenCall(QCoro::Task<bool> asking, Appel request, QString fallback)
{
    const ScreenGuard guard(this);
    if (!co_await guard(asking))
        co_return;
    // The request is moved on because call() needs its own copy for the whole exchange.
    auto calling = call(std::move(request), fallback);
    co_await guard(calling);
}

// Runs one repository request and returns true only when it succeeded. A failure is shown to the
// user here, so callers must not report it again; they only use the result to decide on a success
// message. The reload follows a success only.
QCoro::Task<bool> UserManagementScreen::call(Appel request, QString fallback, bool reload, bool stateErrorsOwnMessage)
{
    const ScreenGuard guard(this);
    std::exception_ptr failure;
    try {
        // The request lambdas are coroutines that reach their captures through the lambda object,
        // so that object must outlive the exchange. Being a parameter taken by value, it is held
        // in this coroutine's frame during the wait.
        auto calling = request(&m_container.read(userManagementRepositoryProvider), m_organizationId);
        co_await guard(calling);
    } catch (const std::exception&) {
        // The exception is kept so that its message can be worked out after the handler has ended.
        failure = std::current_exception();
    }
    if (failure) {
        // A blank server message would leave the user with an empty bar: the action's own text stands in.
        showSnackBar(
            stateErrorsOwnMessage ? messageOuRepli(failure, fallback) : serverMessageOr(failure, fallback), true);
        co_return false;
    }
    if (reload) {
        // Waits until the new list is drawn, so a success message from the caller appears over
        // up-to-date cards. If the reload itself fails, the body shows its own message and the
        // result is still true, because the request went through.
        auto reloading = load();
        co_await guard(reloading);
    }
    co_return true;
}

// Shows no success message: the reloaded card with its new name is the confirmation.
QCoro::Task<> UserManagementScreen::renommer(AppUser user)
{
    const ScreenGuard guard(this);
    auto asking = demanderNomUtilisateur(this, user);
    const std::optional<NomSaisi> names = co_await guard(asking);
    if (!names)
        co_return;
    // The user and names are captured by value, because the lambda continues after its first wait
    // and must not depend on outside variables.
    auto calling = call(
        [user, names](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            // Started in one statement and awaited in the next, the same pattern as in onOption().
            auto pending = repository->renameUser(org, user.id, names->prenom, names->nom);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de renommer. Vérifiez votre connexion et réessayez."));
    co_await guard(calling);
}

QCoro::Task<> UserManagementScreen::changerContact(AppUser user)
{
    const ScreenGuard guard(this);
    auto asking = demanderContact(this, user, isSelf(user));
    const std::optional<ContactSaisi> contact = co_await guard(asking);
    if (!contact)
        co_return;
    // The two closing flags ask for a reload after success and for messageOuRepli() instead of
    // serverMessageOr() when the request fails.
    auto calling = call(
        [user, contact](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            // Both values are passed each time. Clearing the phone while keeping the e-mail sends
            // an empty string for the phone.
            auto pending = repository->changeContact(org, user.id, contact->email, contact->phone);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de modifier. Vérifiez votre connexion et réessayez."), true, true);
    // Reached with true only after the change was accepted and the list reloaded.
    if (co_await guard(calling))
        showSnackBar(QStringLiteral("Modifié. C’est avec cela que cette personne se connecte désormais."), false);
}

QCoro::Task<> UserManagementScreen::changeRole(AppUser user)
{
    const ScreenGuard guard(this);
    auto asking = demanderRole(this, user, isSelf(user));
    const std::optional<QString> role = co_await guard(asking);
    // Confirming the role the user already has counts as no change, so no request goes out and the
    // list is not reloaded.
    if (!role || *role == user.role)
        co_return;
    const QString chosen = *role;
    auto calling = call(
        [user, chosen](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            auto pending = repository->changeRole(org, user.id, chosen);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de changer ce rôle. Vérifiez votre connexion et réessayez."));
    co_await guard(calling);
}

// The shops are read before the dialog opens, since it needs one box for each. Afterwards only the
// differences from the user's present shops are sent, not the whole set.
QCoro::Task<> UserManagementScreen::manageShops(AppUser user)
{
    const ScreenGuard guard(this);
    auto reading = boutiquesDeLOrganisation(&m_container.read(shopRepositoryProvider));
    const QList<Shop> shops = co_await guard(reading);
    // A dialog without any box would offer nothing to choose, so a plain message replaces it.
    if (shops.isEmpty()) {
        showSnackBar(QStringLiteral("Aucune boutique dans cette organisation."), false);
        co_return;
    }
    auto asking = demanderBoutiques(this, user, shops);
    const std::optional<QStringList> working = co_await guard(asking);
    if (!working)
        co_return;
    // With present shops a, b and ticked shops b, c, toAdd becomes c and toRemove becomes a, while
    // b is in both and causes no request.
    QStringList toAdd;
    for (const QString& id : *working)
        if (!user.shopIds.contains(id))
            toAdd.append(id);
    QStringList toRemove;
    for (const QString& id : std::as_const(user.shopIds))
        if (!working->contains(id))
            toRemove.append(id);
    // Saving without a net change ends here; ticking a box and unticking it again counts as no
    // change.
    if (toAdd.isEmpty() && toRemove.isEmpty())
        co_return;
    // One after the other: the first failure stops the rest, and what was answered stays done.
    auto calling = call(
        [user, toAdd, toRemove](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            // Access is granted before any is revoked. Someone moved from shop a to shop b gets b
            // first, and if that fails, a is not withdrawn.
            for (const QString& id : toAdd) {
                auto pending = repository->grantShopAccess(org, user.id, id);
                co_await std::move(pending);
            }
            for (const QString& id : toRemove) {
                auto pending = repository->revokeShopAccess(org, user.id, id);
                co_await std::move(pending);
            }
        },
        QStringLiteral("Impossible de mettre à jour les boutiques. Vérifiez votre connexion et réessayez."));
    co_await guard(calling);
}

QCoro::Task<> UserManagementScreen::changerPermissionStock(AppUser user)
{
    const ScreenGuard guard(this);
    const QString identity = user.displayIdentity();
    // The new value is the opposite of the present one and is fixed before the question is asked.
    // The dialog's wording and the value sent therefore agree, even if the list is reloaded
    // meanwhile.
    const bool allow = !user.mayAdjustStock;
    Confirmation request;
    if (allow) {
        request.title = QStringLiteral("Autoriser ") + identity + QStringLiteral(" ?");
        request.paragraphs = { styledLabel(
            QStringLiteral(
                "Cette personne pourra faire l’inventaire et déclarer des pertes. Ce sont les deux façons de "
                "faire baisser le stock sans vente : n’autorisez que quelqu’un dont vous répondez."),
            TextRole::bodyMedium) };
        request.confirm = QStringLiteral("Autoriser");
    } else {
        request.title = QStringLiteral("Retirer l’autorisation à ") + identity + QStringLiteral(" ?");
        request.paragraphs = { styledLabel(QStringLiteral("Cette personne ne pourra plus corriger le stock ni déclarer "
                                                          "de perte. Elle continuera à vendre et à enregistrer les "
                                                          "réceptions de marchandise."),
            TextRole::bodyMedium) };
        request.confirm = QStringLiteral("Retirer");
    }
    request.cancel = QStringLiteral("Annuler");
    // confirmer() opens the dialog while the arguments are being evaluated, so the request must be
    // complete by this point, including its cancel text.
    auto calling = confirmThenCall(
        confirmer(this, request),
        [user, allow](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            auto pending = repository->changeStockPermission(org, user.id, allow);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de changer cette autorisation. Vérifiez votre connexion."));
    co_await guard(calling);
}

QCoro::Task<> UserManagementScreen::resetPassword(AppUser user)
{
    const ScreenGuard guard(this);
    auto asking = demanderMotDePasse(this, user);
    const std::optional<QString> password = co_await guard(asking);
    if (!password)
        co_return;
    const QString typed = *password;
    // The last argument is false, so the list is not reloaded and the snack bar below follows
    // directly on the accepted request.
    auto calling = call(
        [user, typed](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            auto pending = repository->resetUserPassword(org, user.id, typed);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de réinitialiser ce mot de passe. Vérifiez votre connexion et réessayez."), false);
    // On a failure call() has already shown its own message, so nothing more is said here.
    if (co_await guard(calling))
        showSnackBar(
            QStringLiteral("Mot de passe de ") + user.displayIdentity() + QStringLiteral(" réinitialisé."), false);
}

QCoro::Task<> UserManagementScreen::deactivate(AppUser user)
{
    const ScreenGuard guard(this);
    Confirmation request;
    request.title = QStringLiteral("Désactiver ") + user.displayIdentity() + QStringLiteral(" ?");
    request.paragraphs = { styledLabel(QStringLiteral("Ce compte ne pourra plus se connecter. Cette action peut être "
                                                      "annulée en le réactivant plus tard."),
        TextRole::bodyMedium) };
    // The extra bold paragraph appears only on one's own card, and it needs the signed-in id to
    // have been read by then.
    if (isSelf(user))
        request.paragraphs.append(gras(QStringLiteral("Attention : il s'agit de votre propre compte. Vous serez "
                                                      "déconnecté.")));
    request.cancel = QStringLiteral("Retour");
    request.confirm = QStringLiteral("Désactiver");
    // After a confirmed and accepted request the list is reloaded, and the card is drawn again
    // from the user's new state.
    auto calling = confirmThenCall(
        confirmer(this, request),
        [user](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            auto pending = repository->deactivateUser(org, user.id);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de désactiver ce compte. Vérifiez votre connexion et réessayez."));
    co_await guard(calling);
}

// Has the same course as deactivate(): a question, then one request. It adds no own-account
// warning.
QCoro::Task<> UserManagementScreen::reactivate(AppUser user)
{
    const ScreenGuard guard(this);
    Confirmation request;
    request.title = QStringLiteral("Réactiver ") + user.displayIdentity() + QStringLiteral(" ?");
    request.paragraphs
        = { styledLabel(QStringLiteral("Ce compte pourra de nouveau se connecter."), TextRole::bodyMedium) };
    request.cancel = QStringLiteral("Retour");
    request.confirm = QStringLiteral("Réactiver");
    auto calling = confirmThenCall(
        confirmer(this, request),
        [user](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            auto pending = repository->reactivateUser(org, user.id);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de réactiver ce compte. Vérifiez votre connexion et réessayez."));
    co_await guard(calling);
}

// Deletion goes through the same question and request path as the other account changes, but its
// dialog is set apart: three paragraphs explain what is lost, what remains and the milder
// alternative.
QCoro::Task<> UserManagementScreen::supprimer(AppUser user)
{
    const ScreenGuard guard(this);
    Confirmation request;
    request.title = QStringLiteral("Supprimer ") + user.displayIdentity() + QStringLiteral(" ?");
    request.paragraphs = {
        styledLabel(QStringLiteral("Ce compte sera supprimé pour toujours. Il ne pourra plus se connecter et vous ne "
                                   "pourrez pas le récupérer."),
            TextRole::bodyMedium),
        styledLabel(QStringLiteral("Ses ventes, ses mouvements de stock et ses caisses restent dans la boutique, avec "
                                   "son nom."),
            TextRole::bodyMedium),
        styledLabel(QStringLiteral("Pour seulement bloquer l’accès, choisissez plutôt « Désactiver » : vous pourrez le "
                                   "réactiver."),
            TextRole::bodyMedium),
    };
    request.cancel = QStringLiteral("Retour");
    request.confirm = QStringLiteral("Supprimer définitivement");
    // Replaces the general object name of the confirm button, so code that looks up this button
    // must use this name.
    request.confirmName = QStringLiteral("confirmerSuppressionUtilisateur");
    // The only request in these actions to use the danger style, which keeps the confirm button
    // from being the emphasised one.
    request.danger = true;
    // Three paragraphs may be too tall for a small window, so they go into the scrolling column
    // while the buttons stay outside it.
    request.scrolls = true;
    auto calling = confirmThenCall(
        confirmer(this, request),
        [user](UserManagementRepository* repository, QString org) -> QCoro::Task<> {
            auto pending = repository->deleteUser(org, user.id);
            co_await std::move(pending);
        },
        QStringLiteral("Impossible de supprimer ce compte. Vérifiez votre connexion et réessayez."));
    co_await guard(calling);
}

#include "moc_user_management_screen.cpp"
