/*
 * Shows the variants of one product and lets the user add, edit, withdraw or recount them. The
 * form dialog returns its fields as a JSON object, where a missing key means the field was left
 * blank or not offered. The actions turn their input into a catalogue call and pass it to run,
 * which leaves the busy state, the reload and the failure message to the base class. render()
 * rebuilds the whole body from m_variants, m_message, m_busy and m_weightMenu, so a change to any
 * of them shows only after another render().
 */
#include "features/catalog/presentation/product_variants_screen.h"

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
#include "features/catalog/presentation/product_form_pieces.h"
#include "features/catalog/presentation/variants_unavailable_banner.h"
#include "features/inventory/data/inventory_providers.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stock_correction_dialog.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

// The server's "message", a repository's sentence, else the fallback.
QString texteDErreur(const std::exception_ptr& failure, const QString& fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError&) {
        return serverMessageOr(failure, fallback);
    } catch (const StateError& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return fallback;
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> VariantFormDialog::show(
    QWidget* context, Product product, std::optional<ProductVariant> variant)
{
    // Looked up before any widget is made, so leaving here has nothing to clean up. The caller
    // gets the same empty result as for a cancelled form.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const bool editing = variant.has_value();
    auto* dialog
        = new AppDialog(editing ? QStringLiteral("Modifier la déclinaison") : QStringLiteral("Nouvelle déclinaison"));
    dialog->setObjectName(QStringLiteral("dialogue-declinaison"));
    auto* form = new Form;
    auto* l = new QVBoxLayout(form);
    l->setContentsMargins(0, 0, 0, 0);
    auto* first = new TextFormField(product.variantAxis1Label.value_or(QStringLiteral("Caractéristique")));
    first->setObjectName(QStringLiteral("declinaison-valeur1"));
    first->setText(editing ? variant->axis1Value : QString());
    first->setValidator(
        [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Obligatoire.") : QString(); });
    l->addWidget(first);
    TextFormField* second = nullptr;
    // The second field exists only when the product names a second axis. The pointer stays null
    // otherwise, and the handler below tests it before reading.
    if (product.variantAxis2Label && !product.variantAxis2Label->isEmpty()) {
        second = new TextFormField(*product.variantAxis2Label);
        second->setObjectName(QStringLiteral("declinaison-valeur2"));
        second->setText(editing ? variant->axis2Value.value_or(QString()) : QString());
        l->addWidget(second);
    }
    auto* price = new TextFormField(QStringLiteral("Prix (") + deviseEcrite(product.currency) + QLatin1Char(')'));
    price->setObjectName(QStringLiteral("declinaison-prix"));
    // An inherited price is left out of the field. Were it filled in, saving the form untouched
    // would send it back as the variant's own price, and the variant would stop following the
    // product.
    price->setText(editing && variant->hasOwnPrice ? formatAmountForInput(variant->salePrice) : QString());
    price->setValidator([](const QString& t) { return typedPriceError(t, true); });
    l->addWidget(price);
    auto* help = new QLabel(QStringLiteral("Laisser vide pour garder le prix du produit"));
    help->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurfaceVariant.name()));
    l->addWidget(help);
    TextFormField* stock = nullptr;
    // Opening stock is asked for only at creation. An existing variant's stock is changed through
    // adjustStock, so an edit's result has no initialStock key.
    if (!editing) {
        stock = new TextFormField(QStringLiteral("Stock initial"));
        stock->setObjectName(QStringLiteral("declinaison-stock"));
        stock->setText(QStringLiteral("0"));
        l->addWidget(stock);
    }
    dialog->content()->addWidget(form);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* ok = dialog->addButton(editing ? QStringLiteral("Enregistrer") : QStringLiteral("Ajouter"), true);
    ok->setObjectName(QStringLiteral("declinaison-valider"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // The pointers are captured by copy, so the handler does not depend on this coroutine's
    // locals. The fields they point to sit inside the dialog, which is also the connection's
    // context.
    QObject::connect(ok, &QPushButton::clicked, dialog, [=] {
        // A refused form leaves the dialog open with what was typed, and nothing is returned yet.
        if (!validerEtMontrer(form))
            return;
        // Blank optional fields add no key. With "Rouge" as first value and the rest blank, an
        // edit returns only axis1Value, which editVariant reads as no second value and no own
        // price.
        QJsonObject fields { { QStringLiteral("axis1Value"), first->text().trimmed() } };
        if (second && !second->text().trimmed().isEmpty())
            fields.insert(QStringLiteral("axis2Value"), second->text().trimmed());
        if (!price->text().trimmed().isEmpty()) {
            const std::optional<double> value = lireNombreSaisi(price->text());
            fields.insert(QStringLiteral("salePrice"), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
        }
        if (stock)
            fields.insert(QStringLiteral("initialStock"), lireNombreSaisi(stock->text()).value_or(0));
        // The navigator carries the answer as a QVariant, so the object travels as a map and is
        // turned back into JSON after the wait.
        Navigator::of(dialog)->close(dialog, fields.toVariantMap());
    });
    auto result = navigator->showDialog(dialog);
    // Focus is asked for once the dialog has been handed to the navigator, so typing can start in
    // the first field.
    first->edit()->setFocus();
    const QVariant answer = co_await std::move(result);
    // An invalid answer means the dialog closed without fields. A validated form cannot be
    // mistaken for it, as its map holds at least axis1Value.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return QJsonObject::fromVariantMap(answer.toMap());
}

ProductVariantsScreen::ProductVariantsScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent)
    : ProductRecordsScreen(
        container, std::move(shop), std::move(product), QStringLiteral("product-variants-screen"), parent)
{
    // Called here and not in the base constructor, because it draws through render(), which is
    // pure virtual until this class is under construction.
    demarrer();
}

QCoro::Task<> ProductVariantsScreen::load()
{
    // The id is copied into the reader, which runs twice, before and after the server refresh, and
    // so does not need to reach back into the screen.
    const QString productId = m_product.id;
    return chargerLesFiches<ProductVariant>(
        &m_variants, [productId](CatalogRepository& catalog) { return catalog.localVariants(productId, false); });
}

// Decides whether the rows offer the weight entry. It starts beside load() and may finish before
// or after it, so it draws again by itself. Anyone but an owner or manager leaves early with
// m_weightMenu unchanged, and so does a failed read: the list works without the entry, so no
// message is shown.
QCoro::Task<> ProductVariantsScreen::lireLeRole()
{
    const ScreenGuard guard(this);
    try {
        auto readingRights = lireLesDroits(m_container.read(sessionStoreProvider));
        const Droits droits = co_await guard(readingRights);
        if (!droits.proprietaireOuGerant())
            co_return;
        auto weighing = m_container.read(prixAuPoidsReglageProvider).actif(m_shop.id);
        const bool on = co_await guard(weighing);
        // The weight dialog belongs to weight pricing; offered once it is registered.
        m_weightMenu = on && m_container.read(registreDuMenuProvider).ecranLie(QStringLiteral("poids-et-tarif"));
        render();
    } catch (const std::exception&) {
    }
}

// Ties the shared change routine to this screen's error texts. The fallback is captured by value
// because it is needed only once the action has failed, long after the caller's argument may be
// gone.
QCoro::Task<> ProductVariantsScreen::run(QCoro::Task<ActionOutcome> action, QString fallback)
{
    return runChange(
        std::move(action), [fallback](const std::exception_ptr& failure) { return texteDErreur(failure, fallback); });
}

QCoro::Task<> ProductVariantsScreen::addVariant()
{
    // Keeps a second form from opening while a change is running. The screen is not yet busy while
    // the form itself is open: runChange sets that once there is something to send.
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    auto asking = VariantFormDialog::show(this, m_product);
    const std::optional<QJsonObject> fields = co_await guard(asking);
    if (!fields)
        co_return;
    auto running
        = run(failureOfAction(m_container.read(catalogRepositoryProvider).addVariant(m_product.id, m_shop.id, *fields)),
            QStringLiteral("Impossible d'ajouter cette déclinaison."));
    co_await guard(running);
}

QCoro::Task<> ProductVariantsScreen::editVariant(ProductVariant variant)
{
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    auto asking = VariantFormDialog::show(this, m_product, variant);
    const std::optional<QJsonObject> fields = co_await guard(asking);
    if (!fields)
        co_return;
    const QJsonObject& f = *fields;
    // A missing key reads as undefined and an unreadable price as null. Neither is a double, so
    // both become nullopt below, while a typed 0 stays a price of 0.
    const QJsonValue price = f.value(QStringLiteral("salePrice"));
    // An emptied second value or price is sent empty: the variant then sells at the product's price.
    auto running
        = run(failureOfAction(m_container.read(catalogRepositoryProvider)
                                  .updateVariant(f.value(QStringLiteral("axis1Value")).toString(),
                                      f.contains(QStringLiteral("axis2Value"))
                                          ? std::optional(f.value(QStringLiteral("axis2Value")).toString())
                                          : std::nullopt,
                                      m_product.id, price.isDouble() ? std::optional(price.toDouble()) : std::nullopt,
                                      m_shop.id, variant.id, variant.barcode)),
            QStringLiteral("Impossible de modifier cette déclinaison."));
    co_await guard(running);
}

QCoro::Task<> ProductVariantsScreen::toggleActive(ProductVariant variant)
{
    const ScreenGuard guard(this);
    if (m_busy)
        co_return;
    // The new state is the opposite of the one the row was drawn with, since `variant` is a copy
    // taken at that moment. No dialog comes first, so the change starts at once.
    auto running = run(failureOfAction(m_container.read(catalogRepositoryProvider)
                                           .setVariantActive(!variant.active, m_product.id, m_shop.id, variant.id)),
        QStringLiteral("Impossible de modifier cette déclinaison."));
    co_await guard(running);
}

QCoro::Task<> ProductVariantsScreen::adjustStock(ProductVariant variant)
{
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    // The right to correct is checked before the dialog opens, so nobody types a count that would
    // then be refused.
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool allowed = co_await guard(checking);
    if (!allowed) {
        // A refusal never reaches runChange, which normally emits this signal, so it is emitted
        // here for whoever waits for the action to end.
        emit actionTerminee();
        co_return;
    }
    auto asking = StockCorrectionDialog::show(this, variant.label(), variant.currentStock);
    const std::optional<double> counted = co_await guard(asking);
    if (!counted)
        co_return;
    // The dialog gives back the counted quantity, and it goes to the repository as it is, with a
    // fixed reason text; no difference from currentStock is worked out here.
    auto running = run(failureOfAction(m_container.read(catalogRepositoryProvider)
                                           .adjustVariantStock(QStringLiteral("Correction de saisie"), m_product.id,
                                               m_shop.id, variant.id, *counted)),
        QStringLiteral("Impossible de corriger ce stock."));
    co_await guard(running);
}

void ProductVariantsScreen::render()
{
    double total = 0;
    ProductRecordsView view;
    for (const ProductVariant& v : m_variants.items) {
        // Withdrawn variants keep their row but do not count: 5 active and 3 withdrawn give a
        // total of 5.
        if (v.active)
            total += v.currentStock;
        view.rows.append(buildRow(v));
    }
    QStringList axes;
    // Unnamed axes are skipped, so the summary never shows a stray separator. "Taille" and
    // "Couleur" give "(Taille / Couleur)", "Taille" alone gives "(Taille)", and with none the
    // brackets go too.
    for (const std::optional<QString>& axis : { m_product.variantAxis1Label, m_product.variantAxis2Label })
        if (axis && !axis->isEmpty())
            axes.append(*axis);
    view.loading = m_variants.loading;
    view.variantsUnavailable = m_variants.variantsUnavailable;
    view.summaryKey = QStringLiteral("resume-declinaisons");
    view.summaryTitle = formatQuantity(total) + QStringLiteral(" en stock");
    view.summaryText = axes.isEmpty()
        ? QStringLiteral("Toutes déclinaisons confondues")
        : QStringLiteral("Toutes déclinaisons confondues (") + axes.join(QStringLiteral(" / ")) + QLatin1Char(')');
    view.message = m_message;
    view.messageKey = QStringLiteral("erreur-declinaisons");
    view.emptyText = QStringLiteral("Aucune déclinaison pour ce produit.");
    // The button is new at each drawing, so its name and its loading state have to be set again
    // every time.
    view.action = new LoadingFilledButton(QStringLiteral("Ajouter une déclinaison"), [this] { addVariant(); });
    view.action->setObjectName(QStringLiteral("ajouterDeclinaison"));
    view.action->setLoading(m_busy);
    showView(view);
}

QWidget* ProductVariantsScreen::buildRow(const ProductVariant& variant)
{
    // The handlers of a row hold their own copy of the variant, because a reload replaces the
    // items in m_variants. The card stays tappable during a change, so its handler tests m_busy,
    // whereas the two buttons are disabled.
    auto* card = new CarteATaper([this, variant] {
        if (!m_busy)
            editVariant(variant);
    });
    card->setObjectName(QStringLiteral("declinaison-") + variant.id);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(variant.label());
    QFont font = title->font();
    font.setStrikeOut(!variant.active);
    title->setFont(font);
    texts->addWidget(title);
    auto* sub = new QLabel(variant.active ? formatQuantity(variant.currentStock) + QStringLiteral(" en stock")
                                          : QStringLiteral("Retirée de la vente"));
    if (!variant.active)
        setTextColor(sub, AppColors::error);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(formatMoneyForDocument(variant.salePrice, variant.currency)));
    auto* correct = new QToolButton;
    correct->setObjectName(QStringLiteral("corriger-") + variant.id);
    correct->setToolTip(QStringLiteral("Corriger le stock"));
    correct->setIcon(appIcon(AppIcon::edit, AppColors::onSurfaceVariant));
    // Fixed when the row is built. It follows m_busy because runChange draws again both when it
    // starts and when it ends.
    correct->setEnabled(!m_busy);
    connect(correct, &QToolButton::clicked, this, [this, variant] { adjustStock(variant); });
    row->addWidget(correct);
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("menu-declinaison-") + variant.id);
    menuButton->setIcon(appIcon(AppIcon::moreVert, AppColors::onSurfaceVariant));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setEnabled(!m_busy);
    // The button is made the menu's parent since setMenu does not take ownership; the menu then
    // goes with the row at the next drawing.
    auto* menu = new QMenu(menuButton);
    // m_weightMenu starts the entry off or on for the whole list, and lireLeRole draws again after
    // setting it, which rebuilds these menus.
    if (m_weightMenu)
        menu->addAction(QStringLiteral("Poids et tarif"), this, [this, variant] {
            ouvrirLEcranLie(m_container, this, QStringLiteral("poids-et-tarif"),
                { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
                    { QStringLiteral("productId"), m_product.id }, { QStringLiteral("variantId"), variant.id } });
        });
    menu->addAction(variant.active ? QStringLiteral("Retirer de la vente") : QStringLiteral("Remettre en vente"), this,
        [this, variant] { toggleActive(variant); });
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    card->body()->addLayout(row);
    return card;
}

#include "moc_product_variants_screen.cpp"
