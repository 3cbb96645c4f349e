/*
 * Shows a form that moves stock from a product of this shop to a matching product of another shop,
 * and sends the transfer. Handlers change the members first and then call render(), which throws
 * the form away and builds a new one from them; of the form's widgets, the quantity and note
 * fields alone outlive this. load() fills the shops and products, and choosing a destination shop
 * loads that shop's products in turn. submit() needs the organisation, the destination shop and
 * both products, and it keeps one operation identifier across attempts whose outcome is unknown.
 */
#include "features/inventory/presentation/stock_transfer_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/product_search.h"
#include "features/catalog/domain/quantite_en_colis.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/stock_movement_dialogs.h"
#include "features/shop/data/shop_providers.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/product_picker.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace mode = quantite_en_colis;

namespace {

const QString kEchec = QStringLiteral("Impossible d'effectuer ce transfert. Vérifiez votre connexion et réessayez.");
const QString kSansReponse = QStringLiteral("Le serveur n'a pas confirmé le transfert : il a peut-être déjà été fait. "
                                            "Réessayez sans rien changer : il ne sera pas compté deux fois.");

// Sent, and the server did not say what became of it.
bool issueInconnue(const HttpError& failure)
{
    // No response or a status such as 503 leaves open whether the stock moved, while a 409 is a
    // definite answer. submit() keeps the operation identifier in the first case and drops it in
    // the second.
    return !failure.hasResponse() || failure.status() >= 500;
}

// A shop's product as the picker offers it, with its price.
ProductPickerEntry pickerEntry(const Product& product, const QString& currency)
{
    // The whole product travels in the payload, so the callbacks in render() get it back with
    // value<Product>() and need no search by id.
    return { product.id, product.name, formatMoneyForDocument(product.salePrice, currency), productSearchTexts(product),
        QVariant::fromValue(product) };
}

QList<ProductPickerEntry> pickerEntries(const QList<Product>& products, const QString& currency)
{
    QList<ProductPickerEntry> entries;
    entries.reserve(products.size());
    for (const Product& product : products)
        entries.append(pickerEntry(product, currency));
    return entries;
}

// Nothing chosen stays nullopt, the value that the pickers' validators reject.
std::optional<ProductPickerEntry> pickerEntry(const std::optional<Product>& product, const QString& currency)
{
    return product ? std::optional(pickerEntry(*product, currency)) : std::nullopt;
}

} // namespace

StockTransferScreen::StockTransferScreen(ProviderContainer& container, Shop origin, QWidget* parent)
    : QWidget(parent), m_container(container), m_origin(std::move(origin)), m_mode(mode::auDetail)
{
    setObjectName(QStringLiteral("stock-transfer-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QStringLiteral("Transfert de stock"));
    layout->addWidget(m_bar);
    m_bodyLayout = colonneDuCorps(layout);

    // The two text fields live as long as the screen, so that their text survives every redraw.
    m_quantity = new TextFormField(QStringLiteral("Quantité"), this);
    m_quantity->setObjectName(QStringLiteral("quantite-transfert"));
    // Reads the members when it runs, not when it is set, so it follows the current product and
    // mode. Without a product it asks only for a number above zero: "0" or unreadable text is
    // refused. With one, the packaging, unit and stock on hand of the origin product go into the
    // check.
    m_quantity->setValidator([this](const QString& text) -> QString {
        if (!m_originProduct) {
            const std::optional<double> typed = lireNombreSaisi(text);
            return typed && *typed > 0 ? QString() : QStringLiteral("Indiquez une quantité positive.");
        }
        return mode::erreurDeQuantite(m_mode, m_originProduct->packagingSize, text, m_originProduct->unitOfMeasure,
            false, m_originProduct->stockOnHand())
            .value_or(QString());
    });
    m_note = new TextFormField(QStringLiteral("Note (optionnel)"), this);
    m_note->setObjectName(QStringLiteral("note-transfert"));
    m_quantity->hide();
    m_note->hide();

    render();
    // Runs once control is back in the event loop, so whoever builds the screen can connect to
    // chargementTermine first. With this as context, the call is dropped if the screen is
    // destroyed before then.
    QTimer::singleShot(0, this, [this] { load(); });
}

// One matching trait is enough to leave a product out. The origin and destination lists both pass
// through here, so neither end of a transfer can be such a product.
QList<Product> StockTransferScreen::transferableProducts(const QList<Product>& products)
{
    QList<Product> out;
    for (const Product& p : products) {
        if (!p.variantAxis1Label && !p.tracksBatches && !p.isService && !p.composed && !p.tracksSerialNumbers)
            out.append(p);
    }
    return out;
}

// The origin is left out by id, so a shop is not offered as its own destination. An organisation
// with one shop gives an empty list, and render() then shows a message in place of the drop-down.
QList<Shop> StockTransferScreen::autresBoutiques(const QList<Shop>& shops, const QString& originId)
{
    QList<Shop> out;
    for (const Shop& shop : shops) {
        if (shop.id != originId)
            out.append(shop);
    }
    return out;
}

// Works in two passes: the local copy, which can be shown at once, then the server's. The
// organisation, the local pass and the two refreshes each have their own catch, so one failure
// does not stop the next step, and chargementTermine follows the last redraw even if they all
// fail.
QCoro::Task<> StockTransferScreen::load()
{
    const ScreenGuard guard(this);
    m_loading = true;
    std::optional<QString> organizationId;
    try {
        auto reading = m_container.read(sessionStoreProvider).organizationId();
        organizationId = co_await guard(reading);
    } catch (const std::exception&) {
    }
    ShopRepository& shops = m_container.read(shopRepositoryProvider);
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    const QString originId = m_origin.id;
    try {
        auto readingShops = shops.localShops();
        const QList<Shop> others = autresBoutiques(co_await guard(readingShops), originId);
        auto readingProducts = catalog.localProducts(originId);
        const QList<Product> products = transferableProducts(co_await guard(readingProducts));
        // The local copy is shown only when it has both another shop and a product to move. With
        // two shops and no product, for example, the busy indicator stays, since the form would
        // otherwise say the catalogue is empty before the server has answered.
        if (!others.isEmpty() && !products.isEmpty()) {
            m_organizationId = organizationId;
            m_otherShops = others;
            m_originProducts = products;
            m_loading = false;
            render();
        }
    } catch (const std::exception&) {
    }

    std::optional<QList<Shop>> refreshedShops;
    try {
        auto refreshing = shops.refreshFromBackend();
        refreshedShops = co_await guard(refreshing);
    } catch (const std::exception&) {
    }
    std::optional<QList<Product>> refreshedProducts;
    try {
        auto refreshing = catalog.refreshFromBackend(m_origin.id, true);
        refreshedProducts = (co_await guard(refreshing)).products.toList();
    } catch (const std::exception&) {
    }
    // Set here as well, because the local pass skips it when one of its lists is empty, and
    // submit() refuses to send without it.
    m_organizationId = organizationId;
    // A failed refresh leaves in place what the local pass stored instead of emptying it. Shops
    // and products are handled apart, so one can be fresh while the other is still the local copy.
    if (refreshedShops)
        m_otherShops = autresBoutiques(*refreshedShops, m_origin.id);
    if (refreshedProducts)
        m_originProducts = transferableProducts(*refreshedProducts);
    m_loading = false;
    render();
    emit chargementTermine();
}

// The mode goes back to auDetail because the former one was picked for another product's
// packaging. The typed quantity stays, and the validator will judge it by the new product.
void StockTransferScreen::chooseOriginProduct(const Product& product)
{
    m_originProduct = product;
    m_mode = mode::auDetail;
    render();
}

// The former product and list are cleared before anything is awaited, so a product of the previous
// shop cannot be sent along with the new shop. An unset id, or one that is not in m_otherShops,
// leaves no destination at all.
QCoro::Task<> StockTransferScreen::chooseDestinationShop(std::optional<QString> shopId)
{
    const ScreenGuard guard(this);
    m_destinationShop.reset();
    for (const Shop& shop : m_otherShops) {
        if (shopId && shop.id == *shopId)
            m_destinationShop = shop;
    }
    m_destinationProduct.reset();
    m_destinationProducts.clear();
    // Taken before the early return too, so that clearing the choice also outdates a read still
    // under way. If shop A is chosen and then B, B holds the later generation, and A's slow answer
    // is dropped before it touches the list.
    const quint64 generation = m_destinationGeneration.begin();
    if (!m_destinationShop) {
        render();
        co_return;
    }
    m_loadingDestination = true;
    render();
    // Copied because m_destinationShop may already be another shop when the refresh comes back and
    // the local read needs the id.
    const QString destinationId = m_destinationShop->id;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    std::optional<QList<Product>> products;
    try {
        auto refreshing = catalog.refreshFromBackend(destinationId, true);
        products = (co_await guard(refreshing)).products.toList();
    } catch (const std::exception&) {
    }
    // The local copy is read only when the refresh threw. An empty list from the server is an
    // answer and is kept as it is.
    if (!products) {
        try {
            auto reading = catalog.localProducts(destinationId);
            products = co_await guard(reading);
        } catch (const std::exception&) {
        }
    }
    // A later choice of shop wins over this one.
    if (!m_destinationGeneration.isLatest(generation))
        co_return;
    // When both reads fail, the list is empty, but the busy state still ends and
    // destinationChargee is still emitted.
    m_destinationProducts = transferableProducts(products.value_or(QList<Product>()));
    m_loadingDestination = false;
    render();
    emit destinationChargee();
}

void StockTransferScreen::chooseDestinationProduct(const Product& product)
{
    m_destinationProduct = product;
    render();
}

// The text in the quantity field is kept, but the validator and submit() read it through the mode,
// so the same digits can stand for another quantity afterwards.
void StockTransferScreen::setMode(const QString& chosen)
{
    m_mode = chosen;
    render();
}

// m_sending is set and drawn before the first wait, so a second press during the send returns at
// the first test. Every path that leaves the screen open after a send has to clear it again.
QCoro::Task<> StockTransferScreen::submit()
{
    if (m_sending || !validerEtMontrer(m_form))
        co_return;
    // The form's validators cannot cover everything: a destination shop without products has no
    // picker to complain, and a missing organisation has no field. This test stops those cases
    // before the optionals are dereferenced below.
    if (!m_organizationId || !m_destinationShop || !m_originProduct || !m_destinationProduct) {
        m_error = QStringLiteral("Sélectionnez la boutique de destination et les deux produits.");
        render();
        co_return;
    }
    const ScreenGuard guard(this);
    m_sending = true;
    m_error.reset();
    render();
    // The request works from a copy, since chooseOriginProduct() can replace the member during the
    // wait.
    const Product origin = *m_originProduct;
    const double quantity = mode::quantiteAuDetail(
        m_mode, origin.packagingSize, origin.unitOfMeasure, lireNombreSaisi(m_quantity->text()).value_or(0));
    // A note made only of spaces counts as none. In demande a missing note becomes an empty
    // string, which cannot be mistaken for a real one, as a real note is never empty after
    // trimming.
    const QString noteText = m_note->text().trimmed();
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    // Holds all that makes two transfers the same. Sending again with equal values reuses the
    // identifier; changing the quantity from 5 to 6, or just the note, gives a new one, because
    // the server would otherwise take it for the earlier transfer.
    const QVariantList demande { *m_organizationId, m_origin.id, origin.id, m_destinationShop->id,
        m_destinationProduct->id, quantity, note.value_or(QString()) };
    if (!m_essai || m_essai->demande != demande)
        m_essai = EssaiDeTransfert { demande, QUuid::createUuid().toString(QUuid::WithoutBraces) };
    const QString clientOperationId = m_essai->clientOperationId;
    std::optional<QString> error;
    bool refuse = false;
    // The copy is told to read again even when the screen has gone by the answer.
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    try {
        auto sending = m_container.read(inventoryRepositoryProvider)
                           .transferStock(*m_organizationId, m_origin.id, origin.id, m_destinationShop->id,
                               m_destinationProduct->id, quantity, note, clientOperationId);
        co_await std::move(sending);
    } catch (const HttpError& failure) {
        // A 422 sets refuse and shows the server's own message if it has one. A 502 leaves refuse
        // false and shows the text that invites the user to retry unchanged.
        refuse = !issueInconnue(failure);
        error = refuse ? serverMessageOr(failure, kEchec) : kSansReponse;
    } catch (...) {
        // Failures other than HttpError say nothing about the outcome, so refuse stays false and a
        // retry carries the same identifier.
        error = kEchec;
    }
    // On success the catalogue is told first, since that needs no screen; the signal and the
    // closing happen only if the screen is alive. m_sending stays true, so the button cannot send
    // again while the screen closes.
    if (!error) {
        catalog.oublierLesRelectures();
        if (guard.alive()) {
            emit envoiTermine();
            if (Navigator* navigator = Navigator::of(this))
                navigator->close(this, true);
        }
        co_return;
    }
    if (!guard.alive())
        co_return;
    // Only a refusal tells that this one was not applied; anything else may still have been.
    if (refuse)
        m_essai.reset();
    // From here the members are touched, which is why guard.alive() is tested above. The typed
    // text and the choices remain, ready for a retry.
    m_error = error;
    m_sending = false;
    render();
    emit envoiTermine();
}

// Choices, error and busy flags are read from the members, so whatever a widget holds that is not
// stored there is lost at each call.
void StockTransferScreen::render()
{
    // Keep the text fields: they are reparented into the new form.
    m_quantity->setParent(this);
    m_note->setParent(this);
    m_quantity->hide();
    m_note->hide();
    // deleteLater() is needed because render() is often reached from a callback of a widget inside
    // this body, which must outlive its own handler. m_form is cleared as well, since it goes away
    // with the body.
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->deleteLater();
        m_body = nullptr;
        m_form = nullptr;
    }
    // No form exists in this state, and the two fields stay hidden children of the screen.
    if (m_loading) {
        m_body = new QWidget;
        auto* l = new QVBoxLayout(m_body);
        l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
        m_bodyLayout->addWidget(m_body);
        return;
    }
    m_form = new Form;
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(
        styledLabel(QStringLiteral("Depuis : ") + m_origin.name, TextRole::labelLarge, AppColors::onSurfaceVariant));

    if (!m_originProducts.isEmpty()) {
        ProductPickerField::Options options;
        options.label = QStringLiteral("Produit à transférer");
        options.sheetTitle = QStringLiteral("Produit à transférer");
        options.validator = [](const std::optional<ProductPickerEntry>& p) {
            return p ? QString() : QStringLiteral("Choisissez le produit à transférer.");
        };
        auto* picker = new ProductPickerField(
            QStringLiteral("produit-origine"),
            [this](const ProductPickerEntry& p) { chooseOriginProduct(p.payload.value<Product>()); },
            pickerEntries(m_originProducts, m_origin.currency), pickerEntry(m_originProduct, m_origin.currency),
            options);
        column->addWidget(picker);
    } else {
        column->addWidget(styledLabel(QStringLiteral("Aucun produit dans le catalogue de cette boutique."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant));
    }

    if (!m_otherShops.isEmpty()) {
        auto* destination = new DropdownFormField(QStringLiteral("Boutique de destination"));
        destination->setObjectName(QStringLiteral("boutique-destination"));
        QList<DropdownFormField::Choice> choices;
        for (const Shop& shop : m_otherShops)
            choices.append({ shop.id, shop.name });
        destination->setChoices(choices);
        destination->setRequired(true);
        destination->setHint(QStringLiteral("Choisissez la boutique qui reçoit le stock"));
        // Set before the signal is connected, so that restoring the earlier choice cannot start
        // another load of the destination.
        destination->setValue(m_destinationShop ? std::optional<QString>(m_destinationShop->id) : std::nullopt);
        connect(
            destination, &DropdownFormField::chosen, this, [this](const QString& id) { chooseDestinationShop(id); });
        column->addWidget(destination);
    } else {
        column->addWidget(styledLabel(QStringLiteral("Aucune autre boutique dans l'organisation."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant));
    }

    if (m_destinationShop) {
        // The busy test has to come first: the list is already cleared while the load runs, and
        // would otherwise be shown as a shop without products.
        if (m_loadingDestination) {
            column->addWidget(new BusyIndicator(24, AppColors::primary), 0, Qt::AlignLeft);
        } else if (!m_destinationProducts.isEmpty()) {
            ProductPickerField::Options options;
            options.label = QStringLiteral("Produit équivalent (destination)");
            options.sheetTitle = QStringLiteral("Produit équivalent");
            options.validator = [](const std::optional<ProductPickerEntry>& p) {
                return p ? QString() : QStringLiteral("Choisissez le produit de destination.");
            };
            // Prices are written in the receiving shop's currency, which may differ from the
            // origin's used above.
            const QString& currency = m_destinationShop->currency;
            column->addWidget(new ProductPickerField(
                QStringLiteral("produit-destination"),
                [this](const ProductPickerEntry& p) { chooseDestinationProduct(p.payload.value<Product>()); },
                pickerEntries(m_destinationProducts, currency), pickerEntry(m_destinationProduct, currency), options));
        } else {
            QLabel* none = styledLabel(QStringLiteral("Cette boutique n'a encore aucun produit équivalent — "
                                                      "créez-le d'abord dans son catalogue."),
                TextRole::bodyMedium, AppColors::onSurfaceVariant);
            none->setWordWrap(true);
            column->addWidget(none);
        }
    }

    if (m_originProduct) {
        // pour() can return null; no mode field is drawn then, and m_mode keeps its value.
        if (auto* modeField = ChampModeDeSaisie::pour(*m_originProduct, m_mode, [this](const QString& chosen) {
                // After the drop-down's own signal: the form is rebuilt.
                QTimer::singleShot(0, this, [this, chosen] { setMode(chosen); });
            }))
            column->addWidget(modeField);
    }
    column->addWidget(m_quantity);
    m_quantity->show();
    // This only decides whether the hint is shown; the validator has the last word. A product
    // whose unit takes no decimals still gets the hint in parColis mode.
    const bool decimal = m_originProduct
        && (effectiveQuantityAllowsDecimal(m_originProduct->packagingSize, m_originProduct->unitOfMeasure)
            || m_mode == mode::parColis);
    if (decimal)
        column->addWidget(styledLabel(
            QStringLiteral("Quantité décimale acceptée, ex. 2,5"), TextRole::bodySmall, AppColors::onSurfaceVariant));
    column->addWidget(m_note);
    m_note->show();
    if (m_error) {
        QLabel* error = styledLabel(*m_error, TextRole::bodyMedium, AppColors::error);
        error->setObjectName(QStringLiteral("erreur-transfert"));
        error->setWordWrap(true);
        column->addWidget(error);
    }
    auto* send = new LoadingFilledButton(QStringLiteral("Transférer"), [this] { submit(); });
    send->setObjectName(QStringLiteral("transferer"));
    send->setLoading(m_sending);
    column->addWidget(send);
    column->addStretch(1);

    // The scrolling wrapper is what gets stored, as it is the widget the next call must take out
    // of the layout.
    m_body = ColonneDeFormulaire::defilante(m_form);
    m_bodyLayout->addWidget(m_body);
}

#include "moc_stock_transfer_screen.cpp"
