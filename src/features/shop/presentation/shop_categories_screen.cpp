/*
 * Lists the categories of one shop and lets the user add, rename and delete them. load fills
 * m_loading, m_error and m_categories, and render rebuilds the body from those three, so a change
 * of state shows only once render is called. Each of the three actions asks the user first, then
 * gives write a function that calls the repository; write runs it and, on success, loads the whole
 * list again. chargementTermine marks the end of a load, and changementTermine the end of an
 * action, after any reload it caused.
 */
#include "features/shop/presentation/shop_categories_screen.h"

#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/tuile_avatar.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

const QString horsLigne
    = QStringLiteral("Hors ligne : impossible de charger vos rayons. Vérifiez votre connexion et réessayez.");

// The change's own result is not needed: the list is read again after it.
template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

ShopCategoriesScreen::ShopCategoriesScreen(ProviderContainer& container, QString shopId, QWidget* parent)
    : QWidget(parent), m_container(container), m_shopId(std::move(shopId))
{
    setObjectName(QStringLiteral("shop-categories-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Mes rayons")));
    m_bodyLayout = colonneDuCorps(layout);

    // Always there, above the body, also while loading or in error.
    m_fab = new BoutonFlottant(QIcon(), QStringLiteral("+  Ajouter un rayon"), this);
    m_fab->setObjectName(QStringLiteral("ajouter-rayon"));
    connect(m_fab, &QPushButton::clicked, this, [this] { createCategory(); });

    // Gives the screen a body straight away, since load starts only once the event loop runs.
    render();
    // From the event loop, so that a first load ending without a wait is still heard by whoever opened the screen.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Shows what is cached first, on the first load only, then the server's list. A failure of the
// server is explained only if there is nothing to show.
QCoro::Task<> ShopCategoriesScreen::load()
{
    const ScreenGuard guard(this);
    ShopRepository& shops = m_container.read(shopRepositoryProvider);
    // The waiting state takes priority in render, so a later load hides the current list until it
    // ends. The list itself is kept in m_categories in case the server cannot be reached.
    m_loading = true;
    m_error.reset();
    render();

    if (m_firstLoad) {
        // Cleared before the await, so another load started meanwhile goes directly to the server.
        m_firstLoad = false;
        auto reading = shops.cachedCategories(m_shopId);
        std::optional<QList<ShopCategory>> cached = co_await guard(reading);
        // An empty cache is treated like a missing one: the indicator stays until the server
        // answers, rather than the screen claiming that there are no categories.
        if (cached && !cached->isEmpty()) {
            m_categories = *cached;
            // Ends the waiting state early: the cached list is on screen and usable while the
            // server is being asked.
            m_loading = false;
            render();
        }
    }

    // Empty means that the request failed. A list with no elements is a success, and it replaces
    // the one shown.
    std::optional<QList<ShopCategory>> fresh;
    try {
        auto listing = shops.listCategories(m_shopId);
        fresh = co_await guard(listing);
    } catch (const std::exception&) {
    }
    if (fresh)
        m_categories = *fresh;
    else if (m_categories.isEmpty())
        // A list already shown stays without a word: only an empty screen needs explaining.
        m_error = horsLigne;
    m_loading = false;
    render();
    // Emitted after the last render, so a listener finds the body in its final state, with the
    // list or with the error.
    emit chargementTermine();
}

// Returns a trimmed name that is not empty, or nullopt when the dialog is closed without one. It
// serves both creation, with an empty `initial`, and renaming, with the current name.
QCoro::Task<std::optional<QString>> ShopCategoriesScreen::promptForName(QString title, QString initial)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(title);
    dialog->setObjectName(QStringLiteral("rayon-dialog"));
    auto* field = new TextFormField(QStringLiteral("Nom du rayon"));
    field->setObjectName(QStringLiteral("nom-rayon"));
    field->setText(initial);
    field->setValidator([](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString();
    });
    dialog->content()->addWidget(field);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("rayon-annuler"));
    QPushButton* save = dialog->addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("rayon-enregistrer"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // Shared by the button and the Return key. An invalid name leaves the dialog open; a valid one
    // closes it with the trimmed text, so "  Boissons " comes back as "Boissons".
    auto submit = [dialog, field] {
        if (field->validate())
            Navigator::of(dialog)->close(dialog, field->text().trimmed());
    };
    // The dialog is the context of these connections, so they are dropped with it and the captured
    // pointers are not used afterwards.
    connect(save, &QPushButton::clicked, dialog, submit);
    connect(field->edit(), &QLineEdit::returnPressed, dialog, submit);
    auto answering = navigator->showDialog(dialog);
    field->edit()->setFocus();
    const QVariant answer = co_await guard(answering);
    // Cancelling gives no value, hence an invalid QVariant. The validator rules out an empty name,
    // so a valid answer has text.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

// Common path of the three actions. `failureText` is used when the error carries no message from
// the server.
QCoro::Task<> ShopCategoriesScreen::write(std::function<QCoro::Task<>(ShopRepository&)> change, QString failureText)
{
    const ScreenGuard guard(this);
    std::exception_ptr failure;
    try {
        // Calling the function and awaiting its task are both inside the try, so an exception from
        // either one ends up in `failure`.
        auto changing = change(m_container.read(shopRepositoryProvider));
        co_await guard(changing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // A failed change leaves the list as it is, without reading it again.
    if (failure)
        showSnackBar(serverMessageOr(failure, failureText));
    else {
        // The reload is awaited, not just started: callers emit changementTermine after write, and
        // the list must be up to date by then.
        auto reading = load();
        co_await guard(reading);
    }
}

QCoro::Task<> ShopCategoriesScreen::createCategory()
{
    const ScreenGuard guard(this);
    auto asking = promptForName(QStringLiteral("Ajouter un rayon"), QString());
    const std::optional<QString> name = co_await guard(asking);
    if (name) {
        // The identifier is copied so that the function given to write depends on its own values
        // and not on the screen.
        const QString shopId = m_shopId;
        const QString newName = *name;
        auto writing = write(
            [shopId, newName](ShopRepository& shops) { return sansResultat(shops.createCategory(shopId, newName)); },
            QStringLiteral("Impossible de créer ce rayon. Vérifiez votre connexion."));
        co_await guard(writing);
    }
    // Also emitted when the dialog was cancelled, so it tells that the action is over and not that
    // something changed.
    emit changementTermine();
}

// `category` is a copy because the reload rebuilds the rows, and with them the button whose
// connection supplied it, while this coroutine is still running.
QCoro::Task<> ShopCategoriesScreen::renameCategory(ShopCategory category)
{
    const ScreenGuard guard(this);
    auto asking = promptForName(QStringLiteral("Renommer le rayon"), category.name);
    const std::optional<QString> name = co_await guard(asking);
    // Sent even when unchanged: the server has the last word on the name.
    if (name) {
        const QString shopId = m_shopId;
        const QString newName = *name;
        // Only the identifier and the new name go into the function; the rest of the category is
        // not sent.
        auto writing
            = write([shopId, id = category.id, newName](
                        ShopRepository& shops) { return sansResultat(shops.renameCategory(shopId, id, newName)); },
                QStringLiteral("Impossible de renommer ce rayon. Vérifiez votre connexion."));
        co_await guard(writing);
    }
    emit changementTermine();
}

QCoro::Task<> ShopCategoriesScreen::deleteCategory(ShopCategory category)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* dialog = new AppDialog(QStringLiteral("Supprimer ce rayon ?"));
    dialog->setObjectName(QStringLiteral("supprimer-dialog"));
    dialog->content()->addWidget(
        styledLabel(QStringLiteral("« ") + category.name + QStringLiteral(" » sera définitivement supprimé."),
            TextRole::bodyMedium));
    QPushButton* no = dialog->addButton(QStringLiteral("Annuler"));
    no->setObjectName(QStringLiteral("supprimer-non"));
    QPushButton* yes = dialog->addButton(QStringLiteral("Supprimer"), true);
    yes->setObjectName(QStringLiteral("supprimer-oui"));
    connect(no, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    connect(yes, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await guard(asking);
    // A dialog closed without a value gives an invalid QVariant, which converts to false, so only
    // the delete button leads to the request.
    if (answer.toBool()) {
        const QString shopId = m_shopId;
        auto writing = write([shopId, id = category.id](
                                 ShopRepository& shops) { return sansResultat(shops.deleteCategory(shopId, id)); },
            QStringLiteral("Impossible de supprimer ce rayon. Vérifiez votre connexion."));
        co_await guard(writing);
    }
    emit changementTermine();
}

void ShopCategoriesScreen::showSnackBar(const QString& message)
{
    // The message is dropped, not kept for later, when the navigator reports that this screen is
    // not the one being looked at.
    if (!Navigator::estRegarde(this))
        return;
    if (Navigator* navigator = Navigator::of(this)) {
        SnackBar snackBar;
        snackBar.message = message;
        navigator->showSnackBar(snackBar);
    }
}

// Rebuilds the whole body from the current state. The order of the tests is the priority: waiting,
// then error, then empty list, then rows. Each branch sets m_body, and the common last line adds
// it to the layout.
void ShopCategoriesScreen::render()
{
    replaceScreenBody(m_bodyLayout, m_body, nullptr);
    if (m_loading) {
        m_body = auCentre(new BusyIndicator(36, AppColors::primary));
    } else if (m_error) {
        m_body = new QWidget;
        auto* centre = new QVBoxLayout(m_body);
        centre->addStretch();
        QLabel* text = styledLabel(*m_error, TextRole::bodyMedium);
        text->setObjectName(QStringLiteral("rayons-erreur"));
        text->setAlignment(Qt::AlignCenter);
        centre->addWidget(text);
        auto* retry = new QPushButton(QStringLiteral("Réessayer"));
        retry->setObjectName(QStringLiteral("reessayer"));
        // Retrying runs the same load, which clears the error before it shows the indicator. The
        // cache is not read again.
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        centre->addWidget(retry, 0, Qt::AlignCenter);
        centre->addStretch();
    } else if (m_categories.isEmpty()) {
        m_body = new QWidget;
        auto* centre = new QVBoxLayout(m_body);
        centre->setContentsMargins(24, 24, 24, 24);
        QLabel* text = styledLabel(
            QStringLiteral("Aucun rayon pour l'instant. Utilisez le bouton ci-dessous pour en ajouter un."),
            TextRole::bodyMedium);
        text->setObjectName(QStringLiteral("rayons-vide"));
        text->setAlignment(Qt::AlignCenter);
        centre->addWidget(text);
    } else {
        auto* inner = new QWidget;
        auto* rows = new QVBoxLayout(inner);
        // The two margins are added side by side: the bottom one is 0 here and comes from
        // listPaddingUnderFab, since the floating button lies over the end of the list.
        rows->setContentsMargins(QMargins(16, 8, 16, 0) + listPaddingUnderFab(this));
        QScrollArea* scroll = zoneDefilante(inner);
        scroll->setObjectName(QStringLiteral("rayons-liste"));
        for (const ShopCategory& category : m_categories) {
            auto* card = new Carte;
            card->setObjectName(QStringLiteral("rayon-") + category.id);
            auto* row = new QHBoxLayout;
            row->addWidget(new TuileAvatar(appIcon(AppIcon::storefront, AppColors::filterBlue), 40,
                AppColors::filterBlueBackground, AppColors::filterBlue));
            QLabel* name = styledLabel(category.name, TextRole::titleSmall);
            QFont font = name->font();
            font.setWeight(QFont::DemiBold);
            name->setFont(font);
            row->addWidget(name, 1);
            auto* rename = new QToolButton;
            rename->setObjectName(QStringLiteral("renommer-") + category.id);
            rename->setIcon(appIcon(AppIcon::edit, AppColors::onSurfaceVariant));
            rename->setToolTip(QStringLiteral("Renommer"));
            // The category is captured by value. The loop variable refers to an element of
            // m_categories, which a later load replaces, while the button can be clicked at any
            // time before the next render.
            connect(rename, &QToolButton::clicked, this, [this, category] { renameCategory(category); });
            row->addWidget(rename);
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("supprimer-") + category.id);
            remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            remove->setToolTip(QStringLiteral("Supprimer"));
            connect(remove, &QToolButton::clicked, this, [this, category] { deleteCategory(category); });
            row->addWidget(remove);
            card->body()->addLayout(row);
            rows->addWidget(card);
        }
        // Takes up the free height, so that a few cards stay at the top instead of spreading over
        // the screen.
        rows->addStretch();
        m_body = scroll;
    }
    m_bodyLayout->addWidget(m_body);
}

#include "moc_shop_categories_screen.cpp"
