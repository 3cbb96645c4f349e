/*
 * Shows the stock batches of a product or variant as cards, and lets the user receive a batch or
 * change an expiry date. Both changes take the same path: a dialog or picker gives the input,
 * failureOfAction wraps the repository call, and runChange gets it with a function that words the
 * failure. load fills m_batches, and render builds the whole view again from it and from
 * m_message, m_busy and m_mayCorrectDates. Dates are picked as local calendar days and passed on
 * as local midnight.
 */
#include "features/catalog/presentation/product_batches_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/variants_unavailable_banner.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/droits_de_l_ecran.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

struct BatchEntry
{
    double quantity = 0;
    std::optional<QDate> expiry;
    std::optional<double> unitCost;
};

// Builds the dialog, shows it and suspends until it closes. The answer travels through `entry`,
// shared with the OK handler, while the dialog's own result only says whether to use it. Gives
// nullopt when there is no Navigator or the dialog closes with anything but true.
QCoro::Task<std::optional<BatchEntry>> demanderLeLot(QWidget* context, QDate today)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Réceptionner un lot"));
    dialog->setObjectName(QStringLiteral("dialogue-lot"));
    auto* form = new Form;
    auto* l = new QVBoxLayout(form);
    l->setContentsMargins(0, 0, 0, 0);
    auto* quantity = new TextFormField(QStringLiteral("Quantité reçue"));
    quantity->setObjectName(QStringLiteral("lot-quantite"));
    // The returned text is the error to show, and an empty one accepts the field: 0 and -2 are
    // refused, 0.5 passes.
    quantity->setValidator([](const QString& t) {
        const std::optional<double> q = lireNombreSaisi(t);
        if (!q)
            return QStringLiteral("Entrez une quantité.");
        return *q <= 0 ? QStringLiteral("La quantité doit être positive.") : QString();
    });
    l->addWidget(quantity);
    // The picker, the clear button and the OK handler each hold a copy of this pointer, so a date
    // set or removed by one is seen by the others.
    auto chosen = std::make_shared<std::optional<QDate>>();
    auto* expiryRow = new QHBoxLayout;
    auto* expiry = new QPushButton(
        appIcon(AppIcon::calendar, AppColors::onSurfaceVariant), QStringLiteral("Date de péremption — optionnelle"));
    expiry->setObjectName(QStringLiteral("lot-peremption"));
    expiry->setFlat(true);
    auto* clear = new QToolButton;
    clear->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    clear->setToolTip(QStringLiteral("Retirer la date"));
    clear->hide();
    expiryRow->addWidget(expiry, 1);
    expiryRow->addWidget(clear);
    l->addLayout(expiryRow);
    // Must run after each change of `chosen`, as nothing else keeps the button text and the clear
    // button in step with it.
    auto showDate = [expiry, clear, chosen] {
        expiry->setText(*chosen ? QStringLiteral("Périme le ") + chosen->value().toString(QStringLiteral("dd/MM/yyyy"))
                                : QStringLiteral("Date de péremption — optionnelle"));
        clear->setVisible(chosen->has_value());
    };
    QObject::connect(clear, &QToolButton::clicked, dialog, [chosen, showDate] {
        chosen->reset();
        showDate();
    });
    QObject::connect(expiry, &QPushButton::clicked, dialog, [dialog, chosen, showDate, today] {
        // The state comes in as parameters, not captures: a coroutine copies its parameters into
        // its frame, while captures stay in the closure, which is gone once the first suspension
        // returns here. The QPointer turns null if the dialog is destroyed while the picker is
        // open.
        [](QPointer<AppDialog> d, std::shared_ptr<std::optional<QDate>> c, std::function<void()> show,
            QDate t) -> QCoro::Task<> {
            // Opens on the date already chosen, else 30 days ahead, and does not go before today:
            // on 10 March it starts at 9 April.
            auto picking = ChoixDuJour::choisir(d, c->value_or(t.addDays(30)), t, t.addDays(3650));
            const std::optional<QDate> day = co_await std::move(picking);
            if (d && day) {
                *c = *day;
                show();
            }
        }(dialog, chosen, showDate, today);
    });
    auto* cost = new TextFormField(QStringLiteral("Prix d'achat unitaire — optionnel"));
    cost->setObjectName(QStringLiteral("lot-cout"));
    cost->edit()->setPlaceholderText(QStringLiteral("Le prix fournisseur peut changer à chaque lot"));
    l->addWidget(cost);
    dialog->content()->addWidget(form);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Réceptionner"), true);
    ok->setObjectName(QStringLiteral("lot-receptionner"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto entry = std::make_shared<BatchEntry>();
    // Validation has to come first, because the quantity is dereferenced right after it. A refused
    // form leaves the dialog open. `entry` is filled before closing, so the code waiting on the
    // dialog finds it complete.
    QObject::connect(ok, &QPushButton::clicked, dialog, [=] {
        if (!validerEtMontrer(form))
            return;
        *entry = { *lireNombreSaisi(quantity->text()), *chosen, lireNombreSaisi(cost->text()) };
        Navigator::of(dialog)->close(dialog, true);
    });
    // Shown first and awaited later: code placed after the co_await would run only once the dialog
    // is closed, too late to set the focus.
    auto result = navigator->showDialog(dialog);
    quantity->edit()->setFocus();
    if (!(co_await std::move(result)).toBool())
        co_return std::nullopt;
    co_return *entry;
}

} // namespace

// Exact days are tested before the open ranges. -1 gives "Périmé depuis hier", -3 gives "Périmé
// depuis 3 jours" with the sign turned round, and the last line is reached only from 2 upwards.
QString expiryLabel(const StockBatch& batch, const Clock& clock)
{
    const std::optional<int> d = batch.daysUntilExpiry(clock);
    if (!d)
        return QStringLiteral("Sans péremption");
    if (*d == -1)
        return QStringLiteral("Périmé depuis hier");
    if (*d < -1)
        return QStringLiteral("Périmé depuis ") + QString::number(-*d) + QStringLiteral(" jours");
    if (*d == 0)
        return QStringLiteral("Périme aujourd'hui");
    if (*d == 1)
        return QStringLiteral("Périme demain");
    return QStringLiteral("Périme dans ") + QString::number(*d) + QStringLiteral(" jours");
}

ProductBatchesScreen::ProductBatchesScreen(
    ProviderContainer& container, Shop shop, Product product, std::optional<QString> variantId, QWidget* parent)
    : ProductRecordsScreen(
        container, std::move(shop), std::move(product), QStringLiteral("product-batches-screen"), parent),
      m_variantId(std::move(variantId))
{
    // Called here and not from the base constructor, where m_variantId would not be set yet and
    // virtual calls would not reach this class's load, lireLeRole and render.
    demarrer();
}

QCoro::Task<> ProductBatchesScreen::load()
{
    // The lambda gets copies of the ids instead of `this`, so it can run without touching the
    // screen.
    const QString productId = m_product.id;
    const std::optional<QString> variantId = m_variantId;
    return chargerLesFiches<StockBatch>(&m_batches,
        [productId, variantId](CatalogRepository& catalog) { return catalog.localBatches(productId, variantId); });
}

QCoro::Task<> ProductBatchesScreen::lireLeRole()
{
    return lireLesDroitsDeLEcran(this, m_container, [this](const Droits& droits) {
        // The flag starts false, so tiles have no date menu until the rights are known; the new
        // render then adds it.
        m_mayCorrectDates = droits.proprietaireOuGerant();
        render();
    });
}

QCoro::Task<> ProductBatchesScreen::receiveBatch()
{
    // Members are used again after each wait, and the screen may have been closed meanwhile, hence
    // the guard around every co_await.
    const ScreenGuard guard(this);
    auto asking = demanderLeLot(this, clockOf(m_container).now().toLocalTime().date());
    const std::optional<BatchEntry> entry = co_await guard(asking);
    if (!entry)
        co_return;
    const std::optional<QDateTime> expiry
        = entry->expiry ? std::optional(QDateTime(*entry->expiry, QTime(0, 0))) : std::nullopt;
    auto running = runChange(failureOfAction(m_container.read(catalogRepositoryProvider)
                                                 .receiveBatch(m_product.id, m_shop.id, entry->quantity, m_variantId,
                                                     expiry, entry->unitCost)),
        [](const std::exception_ptr& failure) {
            return messageOuRepli(failure, QStringLiteral("Impossible de réceptionner ce lot."));
        });
    co_await guard(running);
}

// With `retirer` set, no picker opens and `date` stays empty, which is what the repository
// receives for a removal. Otherwise a cancelled picker ends here without any change.
QCoro::Task<> ProductBatchesScreen::corrigerLaDate(StockBatch batch, bool retirer)
{
    const ScreenGuard guard(this);
    std::optional<QDateTime> date;
    if (!retirer) {
        const QDate today = clockOf(m_container).now().toLocalTime().date();
        // Past days are allowed here, unlike at reception. On 10 March 2025 the range starts on 1
        // January 2024, but a batch dated 5 June 2023 moves the start to that day, so that the
        // picker's initial date lies within its range.
        QDate earliest(today.year() - 1, 1, 1);
        const std::optional<QDate> current
            = batch.expiryDate ? std::optional(batch.expiryDate->toLocalTime().date()) : std::nullopt;
        if (current && *current < earliest)
            earliest = *current;
        auto picking = ChoixDuJour::choisir(this, current.value_or(today.addDays(30)), earliest, today.addDays(3650));
        const std::optional<QDate> day = co_await guard(picking);
        if (!day)
            co_return;
        date = QDateTime(*day, QTime(0, 0));
    }
    auto running = runChange(
        failureOfAction(
            m_container.read(catalogRepositoryProvider).changeBatchExpiryDate(batch.id, date, m_product.id, m_shop.id)),
        [](const std::exception_ptr& failure) {
            // An exception_ptr can only be inspected by rethrowing it. The server's message is
            // used only when an HTTP response came back; other failures keep `answered` false and
            // get the text about the connection.
            bool answered = false;
            try {
                std::rethrow_exception(failure);
            } catch (const HttpError& error) {
                answered = error.hasResponse();
            } catch (const std::exception&) {
            }
            return answered ? serverMessageOr(failure, QStringLiteral("Impossible de modifier la date de ce lot."))
                            : QStringLiteral("Impossible de modifier la date de ce lot. Vérifiez la connexion.");
        });
    co_await guard(running);
}

void ProductBatchesScreen::render()
{
    // `total` adds up every batch, while `current` counts only those with stock left: quantities
    // 5, 0 and 2.5 give 7.5 and 2.
    double total = 0;
    int current = 0;
    ProductRecordsView view;
    for (const StockBatch& b : m_batches.items) {
        total += b.quantity;
        current += b.quantity > 0 ? 1 : 0;
        view.rows.append(buildTile(b));
    }
    view.loading = m_batches.loading;
    view.variantsUnavailable = m_batches.variantsUnavailable;
    view.summaryKey = QStringLiteral("resume-lots");
    view.summaryTitle = formatQuantity(total) + QStringLiteral(" en stock");
    view.summaryText = QString::number(current) + QStringLiteral(" lot(s) en cours");
    view.message = m_message;
    view.messageKey = QStringLiteral("message-lots");
    view.emptyText = QStringLiteral("Aucun lot reçu pour ce produit.\nRéceptionnez-en un pour commencer.");
    view.action = new LoadingFilledButton(QStringLiteral("Réceptionner un lot"), [this] { receiveBatch(); });
    view.action->setObjectName(QStringLiteral("receptionnerLot"));
    // The button is new at each render, so its loading state has to be set again from m_busy.
    view.action->setLoading(m_busy);
    showView(view);
}

QWidget* ProductBatchesScreen::buildTile(const StockBatch& batch)
{
    QColor colour = AppColors::onSurface;
    AppIcon icon = AppIcon::inventory;
    QString title = formatQuantity(batch.quantity) + QStringLiteral(" en stock");
    // The order decides: an empty batch shows as used up even when it is also expired, and expired
    // wins over expiring soon.
    if (batch.quantity <= 0) {
        colour = AppColors::neutralGrey;
        title = QStringLiteral("Lot épuisé");
    } else if (batch.expired) {
        colour = AppColors::error;
        icon = AppIcon::errorOutline;
    } else if (batch.expiringSoon) {
        colour = AppColors::offline;
        icon = AppIcon::warning;
    }
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("lot-") + batch.id);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel;
    picture->setPixmap(appIcon(icon, colour, 24).pixmap(24, 24));
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    if (batch.quantity <= 0)
        setTextColor(t, AppColors::neutralGrey);
    texts->addWidget(t);
    auto* sub = new QLabel(expiryLabel(batch, clockOf(m_container)));
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colour.name()));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // No menu while a change is running, so a second correction cannot be started from a tile
    // built in that state.
    if (m_mayCorrectDates && !m_busy) {
        auto* menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("menu-lot-") + batch.id);
        menuButton->setToolTip(QStringLiteral("Modifier la date de ce lot"));
        menuButton->setIcon(appIcon(AppIcon::moreVert, AppColors::onSurfaceVariant));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(menuButton);
        // `batch` is captured by value because the action fires long after this call, when the
        // item of m_batches it refers to may have been replaced.
        menu->addAction(QStringLiteral("Modifier la date"), this, [this, batch] { corrigerLaDate(batch, false); });
        if (batch.expiryDate)
            menu->addAction(QStringLiteral("Retirer la date"), this, [this, batch] { corrigerLaDate(batch, true); });
        menuButton->setMenu(menu);
        row->addWidget(menuButton);
    }
    card->body()->addLayout(row);
    return card;
}

#include "moc_product_batches_screen.cpp"
