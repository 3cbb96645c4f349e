// The counter's held carts: putting the cart aside, the list of held carts, taking one back against the
// current stock, and the unpaid note.
#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/held_cart_repository.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/note_en_attente_dialog.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

const QString operationImpossible = QStringLiteral("Opération impossible.");

struct ReponseMiseEnAttente
{
    QString label;
    bool note = false;
};

struct ChoixPanier
{
    QString id;
    bool note = false;
    bool resume = false;
};

// The dialog reports through the navigator: both hold buttons close it with a map holding "label"
// and "note", while Annuler closes it without a value. holdCart() tells the two apart with
// isValid(), so an empty label still counts as a confirmed answer.
QWidget* dialogueMiseEnAttente(const QString& initialLabel)
{
    auto* dialog = new AppDialog(QStringLiteral("Mettre le panier en attente"));
    dialog->setObjectName(QStringLiteral("dialogue-mise-en-attente"));
    dialog->setMaximumWidth(520);
    QLabel* text
        = styledLabel(QStringLiteral("Le panier est mis de côté et vous repartez d'un panier vide. Aucun stock "
                                     "n'est réservé. Vous pouvez remettre au client sa note à payer et "
                                     "encaisser plus tard."),
            TextRole::bodyMedium);
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    dialog->content()->addWidget(styledLabel(QStringLiteral("Repère — optionnel"), TextRole::labelLarge));
    auto* field = new QLineEdit(initialLabel);
    field->setObjectName(QStringLiteral("repere-panier"));
    field->setPlaceholderText(QStringLiteral("Ex. « Table 4 », « dame au foulard rouge »"));
    field->setInputMethodHints(Qt::ImhNone);
    dialog->content()->addWidget(field);
    // The text is read from the field at the moment of the click, not when the dialog is built.
    // The lambda is copied into the handlers below, so it keeps working after this function has
    // returned.
    const auto answer = [dialog, field](bool note) {
        if (Navigator* navigator = Navigator::of(dialog))
            navigator->close(dialog,
                QVariant::fromValue(
                    QVariantMap { { QStringLiteral("label"), field->text() }, { QStringLiteral("note"), note } }));
    };
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator* navigator = Navigator::of(dialog))
            navigator->close(dialog);
    });
    QPushButton* withNote = dialog->addButton(QStringLiteral("Mettre de côté + note"));
    withNote->setObjectName(QStringLiteral("mettre-de-cote-avec-note"));
    withNote->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(withNote, &QPushButton::clicked, dialog, [answer] { answer(true); });
    QPushButton* hold = dialog->addButton(QStringLiteral("Mettre de côté"), true);
    hold->setObjectName(QStringLiteral("mettre-de-cote"));
    QObject::connect(hold, &QPushButton::clicked, dialog, [answer] { answer(false); });
    // Enter in the field takes the same path as the primary button: the cart is put aside and no
    // note is opened.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, [answer] { answer(false); });
    // The field is not in a shown window yet, so focus is asked for on the next turn of the event
    // loop. Passing the field as context drops the call if it is destroyed before then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return dialog;
}

// Builds the sheet from a listing already read and hands back a single choice as a map of "id",
// "note" and "resume". The repository is consulted only while the rows are built, to mark carts
// already taken back; the sheet changes nothing itself, and showHeldCarts() acts on the choice.
QWidget* feuilleDesPaniers(const HeldCartListing& listing, const QString& currency, const HeldCartRepository& carts)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("paniers-en-attente"));
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(styledLabel(QStringLiteral("Paniers en attente"), TextRole::titleMedium));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    // Three outcomes share two flags: resume true takes the cart back, note true opens its note,
    // and both false means abandon. The handlers capture this lambda and the id by value because
    // they run long after the function has ended.
    const auto close = [sheet](const QString& id, bool note, bool resume) {
        if (Navigator* navigator = Navigator::of(sheet))
            navigator->close(sheet,
                QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("note"), note },
                    { QStringLiteral("resume"), resume } });
    };
    // Builds one row. Capturing by reference is fine here because the lambda is called only inside
    // this function; the click handlers inside it copy what they need.
    const auto rangee = [&](const QString& id, const QString& title, const QString& subtitle, bool readable) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("panier-") + id);
        auto* rowLayout = new QHBoxLayout(row);
        auto* texts = new QPushButton;
        texts->setObjectName(QStringLiteral("reprendre-panier-") + id);
        texts->setProperty("variant", QStringLiteral("text"));
        texts->setText(title + QLatin1Char('\n') + subtitle);
        texts->setStyleSheet(QStringLiteral("text-align:left; padding:6px;"));
        // An unreadable cart has no lines to restore or print, so its main button is disabled and
        // it gets no note button. Abandoning it stays possible, otherwise the row could not be
        // cleared from this list.
        texts->setEnabled(readable);
        QObject::connect(texts, &QPushButton::clicked, sheet, [close, id] { close(id, false, true); });
        rowLayout->addWidget(texts, 1);
        if (readable) {
            auto* note = new QToolButton;
            note->setObjectName(QStringLiteral("note-panier-") + id);
            note->setIcon(appIcon(AppIcon::receipt, AppColors::primary));
            note->setToolTip(QStringLiteral("Note à payer (non encaissée)"));
            QObject::connect(note, &QToolButton::clicked, sheet, [close, id] { close(id, true, false); });
            rowLayout->addWidget(note);
        }
        auto* drop = new QToolButton;
        drop->setObjectName(QStringLiteral("abandonner-panier-") + id);
        drop->setIcon(appIcon(AppIcon::close, AppColors::error));
        drop->setToolTip(QStringLiteral("Abandonner ce panier"));
        QObject::connect(drop, &QToolButton::clicked, sheet, [close, id] { close(id, false, false); });
        rowLayout->addWidget(drop);
        return row;
    };
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    for (const HeldCart& cart : listing.carts)
        listLayout->addWidget(rangee(cart.id, cart.displayLabel(),
            QString::number(cart.lines.size()) + QStringLiteral(" article(s) · ")
                + formatMoneyForDocument(cart.total(), currency)
                + (carts.dejaRepris(cart.id) ? QStringLiteral(" · déjà repris") : QString()),
            true));
    // Unreadable carts are listed after the readable ones with just their id, since nothing else
    // about them is available here.
    for (const QString& id : listing.unreadableIds)
        listLayout->addWidget(rangee(
            id, QStringLiteral("Panier illisible"), QStringLiteral("Ses lignes ne peuvent plus être lues."), false));
    listLayout->addStretch(1);
    auto* scroll = zoneDefilante(list);
    const qsizetype rows = listing.carts.size() + listing.unreadableIds.size();
    // The list asks for 72 pixels a row plus 8, up to 360: one row gives 80, four give 296, and
    // five would give 368 and are held at 360. Beyond that the list scrolls.
    scroll->setMinimumHeight(int(std::min<qsizetype>(rows * 72 + 8, 360)));
    layout->addWidget(scroll, 1);
    return sheet;
}

QString ligneDAjustement(const CartLineAdjustment& adjustment)
{
    // A kept quantity above zero reads as a reduction, for example held 5 and kept 2 gives "ramené
    // de 5 à 2". Zero means the line did not survive, so it is worded as removed.
    if (adjustment.keptQuantity > 0)
        return adjustment.label + QStringLiteral(" — ramené de ") + formatQuantity(adjustment.heldQuantity)
            + QStringLiteral(" à ") + formatQuantity(adjustment.keptQuantity);
    return adjustment.label + QStringLiteral(" — retiré du panier (plus de stock)");
}

// Purely informative: the adjustments are already applied to the counter's cart when resumeCart()
// shows this, so the button returns no value and there is nothing to refuse.
QWidget* dialogueStockChange(const QList<CartLineAdjustment>& adjustments)
{
    auto* dialog = new AppDialog(QStringLiteral("Le stock a changé"));
    dialog->setObjectName(QStringLiteral("stock-a-change"));
    dialog->setMaximumWidth(520);
    QStringList lines { QStringLiteral(
        "Ce panier a été mis de côté sans réserver de stock. Depuis, ces articles ont été vendus :") };
    for (const CartLineAdjustment& adjustment : adjustments)
        lines.append(ligneDAjustement(adjustment));
    QLabel* text = styledLabel(lines.join(QLatin1Char('\n')), TextRole::bodyMedium);
    text->setObjectName(QStringLiteral("stock-a-change-texte"));
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    QPushButton* ok = dialog->addButton(QStringLiteral("J'ai compris"), true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator* navigator = Navigator::of(dialog))
            navigator->close(dialog);
    });
    return dialog;
}

// Only "Reprendre quand même" closes with true. Annuler closes without a value, which resumeCart()
// reads through toBool() as a refusal, so anything short of an explicit yes leaves the cart where
// it is.
QWidget* dialogueDejaRepris()
{
    auto* dialog = new AppDialog(QStringLiteral("Panier déjà repris"));
    dialog->setObjectName(QStringLiteral("panier-deja-repris"));
    dialog->setMaximumWidth(520);
    QLabel* text = styledLabel(QStringLiteral("Ce panier a déjà été repris à la caisse, mais il n'a pas pu être retiré "
                                              "des paniers en attente. S'il a été encaissé, le reprendre le ferait "
                                              "vendre deux fois."),
        TextRole::bodyMedium);
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("deja-repris-annuler"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator* navigator = Navigator::of(dialog))
            navigator->close(dialog);
    });
    QPushButton* again = dialog->addButton(QStringLiteral("Reprendre quand même"), true);
    again->setObjectName(QStringLiteral("deja-repris-reprendre"));
    QObject::connect(again, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator* navigator = Navigator::of(dialog))
            navigator->close(dialog, true);
    });
    return dialog;
}

} // namespace

// Creates the app bar button and the hold button, then renders them once. The render has to come
// last because it writes to both.
void NewSaleScreen::installerPaniersEnAttente(AppBar* bar, QBoxLayout* bottom)
{
    m_heldCartsButton
        = bar->addAction(appIcon(AppIcon::history, AppColors::onSurface), QStringLiteral("Paniers en attente"));
    m_heldCartsButton->setObjectName(QStringLiteral("paniers-en-attente-bouton"));
    m_heldCartsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_heldCartsButton, &QToolButton::clicked, this, [this] { showHeldCarts(); });
    m_holdButton = new QPushButton(QStringLiteral("Mettre en attente"));
    m_holdButton->setObjectName(QStringLiteral("mettre-en-attente"));
    m_holdButton->setProperty("variant", QStringLiteral("outlined"));
    connect(m_holdButton, &QPushButton::clicked, this, [this] { holdCart(); });
    bottom->addWidget(m_holdButton);
    renderHeldCartControls();
}

void NewSaleScreen::renderHeldCartControls()
{
    // Can be called before the controls are installed. Testing the hold button is enough for both,
    // as installerPaniersEnAttente() creates it after the app bar button.
    if (!m_holdButton)
        return;
    // Holding needs at least one line and a cart that panierFige() does not block. holdCart()
    // repeats both tests, so the button state is a hint and not the only barrier.
    m_holdButton->setEnabled(!m_cart.isEmpty() && !panierFige());
    m_heldCartsButton->setText(m_heldCartCount > 0 ? QString::number(m_heldCartCount) : QString());
    // Without a cart held there is nothing to open: the button says so where it is, rather than a message
    // over the counter's own buttons.
    m_heldCartsButton->setEnabled(m_heldCartCount > 0);
    m_heldCartsButton->setToolTip(
        m_heldCartCount > 0 ? QStringLiteral("Paniers en attente") : QStringLiteral("Aucun panier en attente"));
}

// Reads the count for this shop and redraws the controls. A failed read is swallowed here, so
// callers can await this after their own work without a badge problem turning their success into
// an error.
QCoro::Task<> NewSaleScreen::loadHeldCartCount()
{
    const ScreenGuard guard(this);
    try {
        auto counting = m_container.read(heldCartRepositoryProvider).heldCartCount(m_shop.id);
        const int count = co_await guard(counting);
        m_heldCartCount = count;
        renderHeldCartControls();
    } catch (const std::exception&) {
        // The badge keeps its last value.
    }
    // Emitted whether or not the count could be read, so a listener should not take it as proof
    // that the number changed.
    emit heldCartsChanged();
}

// Asks for a label, stores the cart, and only then empties the counter. If storing throws, the
// reset is never reached and the cart stays in front of the cashier.
QCoro::Task<> NewSaleScreen::holdCart()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (m_cart.isEmpty() || !navigator || panierFige())
        co_return;
    // A cart that was taken back earlier offers its former label again, so holding it a second
    // time does not require retyping it.
    auto asking = navigator->showDialog(dialogueMiseEnAttente(m_resumedCartLabel.value_or(QString())));
    const QVariant answer = co_await guard(asking);
    // The cart may have become blocked while the dialog was open, so the test made on entry is
    // repeated before anything is stored.
    if (panierFige() || !answer.isValid())
        co_return;
    const QVariantMap chosen = answer.toMap();
    try {
        auto holding = m_container.read(heldCartRepositoryProvider)
                           .hold(m_shop.id, m_cart.lines(), m_cart.discountType(), m_cart.discountValue(),
                               chosen.value(QStringLiteral("label")).toString());
        const HeldCart held = co_await guard(holding);
        // Reached only after hold() has returned. The remembered label is cleared with the
        // counter, otherwise the next customer's cart would be offered this one's label.
        resetCounter();
        m_resumedCartLabel.reset();
        showSnack(QStringLiteral("Panier mis en attente."));
        auto counting = loadHeldCartCount();
        co_await guard(counting);
        if (chosen.value(QStringLiteral("note")).toBool()) {
            // The note is built from the cart that hold() returned, because the counter has
            // already been emptied at this point.
            auto noting = sortirLaNote(held);
            co_await guard(noting);
        }
    } catch (const StateError& error) {
        // The text of a StateError is shown as it stands; other failures get the general message.
        showSnack(error.message());
    } catch (const std::exception&) {
        showSnack(operationImpossible);
    }
}

// The cart is taken by value because the coroutine outlives the caller's statement: a reference
// could dangle while the dialog is open.
QCoro::Task<> NewSaleScreen::sortirLaNote(HeldCart cart)
{
    const ScreenGuard guard(this);
    auto showing = NoteEnAttenteDialog::ouvrir(this, m_container, m_shop, std::move(cart));
    co_await guard(showing);
}

// Reads the held carts, shows the sheet, then carries out the choice it returns. The list is a
// snapshot: the note branch uses the carts read here, while the resume branch passes only the id
// and resumeCart() reads the row afresh.
QCoro::Task<> NewSaleScreen::showHeldCarts()
{
    const ScreenGuard guard(this);
    HeldCartRepository& repository = m_container.read(heldCartRepositoryProvider);
    auto reading = readOrNone(repository.listHeldCarts(m_shop.id));
    // The optional keeps a failed read apart from a successful read of nothing: the first shows an
    // error, the second the "Aucun panier" message. It must stay alive to the end, since listing
    // below refers into it.
    const std::optional<HeldCartListing> lu = co_await guard(reading);
    if (!lu) {
        showSnack(operationImpossible);
        co_return;
    }
    const HeldCartListing& listing = *lu;
    if (listing.carts.isEmpty() && listing.unreadableIds.isEmpty()) {
        showSnack(QStringLiteral("Aucun panier en attente."));
        // The badge said there was something to open and the list is empty, so the count is read
        // again, which also disables the button.
        auto counting = loadHeldCartCount();
        co_await guard(counting);
        co_return;
    }
    auto* sheet = feuilleDesPaniers(listing, m_shop.currency, repository);
    sheet->setMaximumHeight(int(height() * 0.6));
    auto showing = showSheet(sheet);
    const QVariantMap choice = (co_await guard(showing)).toMap();
    // Dismissing the sheet yields an empty map. This must be tested before the flags: with neither
    // set, the final branch would otherwise discard a cart nobody chose.
    if (choice.isEmpty())
        co_return;
    const QString id = choice.value(QStringLiteral("id")).toString();
    if (choice.value(QStringLiteral("note")).toBool()) {
        for (const HeldCart& cart : listing.carts)
            if (cart.id == id) {
                auto noting = sortirLaNote(cart);
                co_await guard(noting);
            }
    } else if (choice.value(QStringLiteral("resume")).toBool()) {
        auto resuming = resumeCart(id);
        co_await guard(resuming);
    } else {
        // Abandoning is what remains when both flags are false. It asks for no confirmation, and
        // on failure the count is left alone and no success message appears.
        auto discarding = failureOfAction(repository.discard(id));
        const bool echoue = bool((co_await guard(discarding)).failure);
        if (echoue) {
            showSnack(operationImpossible);
            co_return;
        }
        auto counting = loadHeldCartCount();
        co_await guard(counting);
        showSnack(QStringLiteral("Panier abandonné."));
    }
}

// Works in a fixed order: confirm if already taken back, read the row and current stock, compare,
// put the present cart aside, fill the counter, and last delete the held row. The id is a copy
// because the coroutine uses it after many suspensions.
QCoro::Task<> NewSaleScreen::resumeCart(QString heldCartId)
{
    const ScreenGuard guard(this);
    HeldCartRepository& repository = m_container.read(heldCartRepositoryProvider);
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    // Declared outside the try block because the cart and the comparison result are both used
    // after it.
    std::optional<HeldCart> cart;
    HeldCartRevalidation checked;
    if (panierFige())
        co_return;
    if (repository.dejaRepris(heldCartId)) {
        Navigator* navigator = Navigator::of(this);
        if (!navigator)
            co_return;
        auto asking = navigator->showDialog(dialogueDejaRepris());
        const QVariant again = co_await guard(asking);
        if (!again.toBool())
            co_return;
    }
    // The held row goes only once its lines are in the cart: a failure on the way leaves it held.
    try {
        auto reading = repository.heldCart(heldCartId);
        cart = co_await guard(reading);
        // A row that has disappeared since the list was read comes back empty, and the attempt
        // ends quietly. panierFige() is tested again after the reads because a suspension gives
        // the counter time to change.
        if (panierFige() || !cart)
            co_return;
        auto productsReading = catalog.localProductsToSearch(m_shop.id);
        ProduitsCherchables products = co_await guard(productsReading);
        if (panierFige())
            co_return;
        // Sets, so a product is queried once however many lines it has: two variants of the same
        // product on two lines lead to one variant read.
        QSet<QString> withVariants;
        QSet<QString> withSerials;
        for (const CartLine& line : cart->lines) {
            if (line.variantId)
                withVariants.insert(line.productId);
            if (!line.serialNumbers.isEmpty())
                withSerials.insert(line.productId);
        }
        for (const QString& productId : std::as_const(withVariants)) {
            auto variantsReading = catalog.localVariants(productId, false);
            const QList<ProductVariant> variants = co_await guard(variantsReading);
            if (panierFige())
                co_return;
            // These stocks go into m_cart even though its lines are not replaced yet, because the
            // comparison below takes them from m_cart.variantStock().
            for (const ProductVariant& variant : variants)
                m_cart.rememberVariantStock(variant.id, variant.currentStock);
        }
        // No value means that no line carries serial numbers and nothing was looked up. An empty
        // set means units were looked up and none is available. The comparison receives these as
        // distinct cases.
        std::optional<QSet<QString>> serials;
        if (!withSerials.isEmpty()) {
            serials.emplace();
            for (const QString& productId : std::as_const(withSerials)) {
                auto unitsReading
                    = m_container.read(inventoryRepositoryProvider).availableSerialUnits(m_shop.id, productId);
                const QList<SerialUnit> units = co_await guard(unitsReading);
                for (const SerialUnit& unit : units)
                    serials->insert(unit.serialNumber);
            }
            if (panierFige())
                co_return;
        }
        // Must run before products is moved into setProducts(), since it reads the stock ceilings
        // from that list.
        checked = revalidateHeldCartLines(
            cart->lines, serials, plafondsDeStockPourReprise(products.produits), m_cart.variantStock());
        // The cart on the counter is put aside first, so nothing is lost by taking another back.
        if (!m_cart.isEmpty()) {
            // If this throws, the catch below ends the attempt with the counter's lines not yet
            // replaced and the requested row still held.
            auto holding = repository.hold(m_shop.id, m_cart.lines(), m_cart.discountType(), m_cart.discountValue());
            co_await guard(holding);
            if (panierFige())
                co_return;
        }
        // Applied once compared and indexed away from the interface; the cart's lines need not wait for it.
        setProducts(std::move(products), *m_variants);
    } catch (const std::exception&) {
        showSnack(QStringLiteral("Ce panier n'a pas pu être repris ; il reste en attente."));
        co_return;
    }
    // Takes the checked lines, not the held ones, so quantities already reflect current stock. The
    // discount comes from the held cart unchanged in type.
    m_cart.replace(checked.lines, cart->discountType, texteDeRemiseReprise(cart->discountValue));
    // findData() gives -1 for a type the list does not offer; the maximum turns that into 0, the
    // first entry, instead of clearing the selection.
    m_discountKind->setCurrentIndex(std::max(0, m_discountKind->findData(cart->discountType)));
    m_discountValue->setText(m_cart.discountText());
    m_discountPanelOpen = cart->discountType != QLatin1String("NONE");
    // Kept so that holdCart() can propose it if this cart is put aside again.
    m_resumedCartLabel = cart->label;
    renderCart();
    emit cartChanged();
    // A flag carries the failure out of the handler because C++ does not allow co_await inside a
    // catch block, and marking the row below has to be awaited.
    bool removed = true;
    try {
        auto discarding = repository.discard(heldCartId);
        co_await guard(discarding);
    } catch (const std::exception&) {
        removed = false;
    }
    if (!removed) {
        // The lines are on the counter and the row is still listed: it must not be sold a second time.
        try {
            // This is what dejaRepris() reports at the next attempt, which brings up the
            // confirmation dialog before the same lines can be taken again.
            auto marking = repository.marquerRepris(heldCartId);
            co_await guard(marking);
        } catch (const std::exception&) {
            // Marked in memory all the same, for as long as the application runs.
        }
    }
    // Counted after the deletion attempt, so the badge still includes the row when it could not be
    // removed.
    auto counting = loadHeldCartCount();
    co_await guard(counting);
    if (!removed)
        showSnack(QStringLiteral("Panier repris, mais il n'a pas pu être retiré des paniers en attente : il y reste "
                                 "marqué « déjà repris ». Ne l'encaissez pas une seconde fois."),
            8000);
    // The plain success message appears only if nothing was adjusted and the row is gone.
    // Otherwise the warning above or the stock dialog already says that the cart was taken back,
    // with what matters about it.
    if (checked.adjustments.isEmpty()) {
        if (removed)
            showSnack(QStringLiteral("Panier repris."));
    } else if (Navigator* navigator = Navigator::of(this)) {
        auto showing = navigator->showDialog(dialogueStockChange(checked.adjustments));
        co_await guard(showing);
    }
}
