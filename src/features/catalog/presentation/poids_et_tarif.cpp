/*
 * Gives a product or one of its variants a weight and a rate, and switches weight pricing on or
 * off for a shop. PoidsEtTarifDialog loads the rates and any weight already set, shows the price
 * they yield, and saves or removes the assignment. It is reached through montrerPoidsEtTarif() or
 * embedded by PoidsEtTarifScreen, which first looks the product up in the local catalogue. The
 * dialog and the settings screen share a pattern: coroutines change the members, render() copies
 * them to the widgets, and a signal marks the end of the work.
 */
#include "features/catalog/presentation/poids_et_tarif.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/weight_pricing_repository.h"
#include "features/catalog/presentation/weight_rates_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds a wrapping label named by `key`, which is an object name and not a text to show; callers
// set the text afterwards. `small` adds a 12px font to the colour.
QLabel* lignePoidsEtTarif(const QString& key, const QColor& colour = AppColors::onSurface, bool small = false)
{
    auto* label = wrappingLabel();
    label->setObjectName(key);
    label->setStyleSheet(
        QStringLiteral("color: %1;%2").arg(colour.name(), small ? QStringLiteral(" font-size: 12px;") : QString()));
    return label;
}

} // namespace

PoidsEtTarifDialog::PoidsEtTarifDialog(ProviderContainer& container, Shop shop, QString productId, QString name,
    double currentPrice, std::optional<ProductVariant> variant, QWidget* parent)
    : AppDialog(QStringLiteral("Poids — ") + name, parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_productId(std::move(productId)),
      m_currentPrice(currentPrice),
      m_variant(std::move(variant))
{
    setObjectName(QStringLiteral("poids-et-tarif"));
    setMaximumWidth(560);
    m_status = lignePoidsEtTarif(QStringLiteral("poids-etat"));
    content()->addWidget(m_status);
    m_form = new QWidget;
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(0, 0, 0, 0);
    m_weight = new TextFormField(QStringLiteral("Poids (g)"));
    m_weight->setObjectName(QStringLiteral("poids-grammes"));
    // Admits digits, dots and commas, so "3,5" can be typed, but so can "3,,5". Whether the text
    // is a number is decided later by nombreDeTarif().
    m_weight->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_weight));
    f->addWidget(m_weight);
    m_rate = new DropdownFormField(QStringLiteral("Tarif"));
    m_rate->setObjectName(QStringLiteral("poids-tarif"));
    f->addWidget(m_rate);
    m_price = lignePoidsEtTarif(QStringLiteral("prix-calcule"));
    f->addWidget(m_price);
    m_current = lignePoidsEtTarif(QStringLiteral("prix-actuel"), AppColors::onSurfaceVariant, true);
    f->addWidget(m_current);
    // Only a variant can have its price updated on saving. For a plain product the box is absent,
    // m_alsoVariant stays null, and a note explains when the price will follow.
    if (m_variant) {
        m_alsoVariant = new QCheckBox(QStringLiteral("Mettre aussi le prix de cette variante"));
        m_alsoVariant->setChecked(true);
        f->addWidget(m_alsoVariant);
    } else {
        m_alsoVariant = nullptr;
        auto* note = lignePoidsEtTarif(QStringLiteral("poids-note"), AppColors::onSurfaceVariant, true);
        note->setText(
            QStringLiteral("Le prix de la fiche sera mis à jour au prochain « Recalculer les prix » du tarif."));
        f->addWidget(note);
    }
    m_error = lignePoidsEtTarif(QStringLiteral("poids-erreur"), AppColors::error);
    f->addWidget(m_error);
    content()->addWidget(m_form);
    m_remove = addButton(QStringLiteral("Retirer le poids"));
    m_remove->setObjectName(QStringLiteral("retirer-poids"));
    m_close = addButton(QStringLiteral("Fermer"));
    m_close->setObjectName(QStringLiteral("fermer-poids"));
    m_save = addButton(QStringLiteral("Enregistrer"), true);
    m_save->setObjectName(QStringLiteral("enregistrer-poids"));
    connect(m_remove, &QPushButton::clicked, this, [this] { retirer(); });
    connect(m_close, &QPushButton::clicked, this, [this] { Navigator::of(this)->close(this, false); });
    connect(m_save, &QPushButton::clicked, this, [this] { enregistrer(); });
    // A change of weight or rate makes the last error stale, so it is cleared before the price is
    // computed again.
    connect(m_weight->edit(), &QLineEdit::textChanged, this, [this] {
        m_error->clear();
        render();
    });
    connect(m_rate, &DropdownFormField::chosen, this, [this] {
        m_error->clear();
        render();
    });
    render();
    // Loading waits for the event loop, so the caller has the finished dialog, and can connect to
    // chargementTermine(), before any answer arrives. With `this` as context the call is dropped
    // if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { charger(); });
}

QString PoidsEtTarifDialog::errorText() const
{
    return m_error->text();
}

// Finds the selected rate by id in the loaded list. There is none while the rates are not loaded,
// when nothing is selected, or when the id is not in the list.
std::optional<WeightRate> PoidsEtTarifDialog::tarif() const
{
    const std::optional<QString> id = m_rate->value();
    for (const WeightRate& rate : m_rates.value_or(QList<WeightRate>()))
        if (id && rate.id == *id)
            return rate;
    return std::nullopt;
}

// Needs a readable weight above zero and a selected rate; otherwise there is no price, and
// render() hides the line.
std::optional<double> PoidsEtTarifDialog::prixCalcule() const
{
    const std::optional<double> weight = nombreDeTarif(m_weight->text());
    const std::optional<WeightRate> rate = tarif();
    if (!weight || *weight <= 0 || !rate)
        return std::nullopt;
    return rate->priceFor(*weight);
}

void PoidsEtTarifDialog::render()
{
    // The form and the save button appear only once rates exist and loading succeeded. In the
    // other cases the status line takes their place, and a load error wins over "Chargement…"
    // because m_rates is still empty then.
    const bool ready = m_rates && !m_rates->isEmpty() && !m_loadError;
    if (m_loadError)
        m_status->setText(*m_loadError);
    else if (!m_rates)
        m_status->setText(QStringLiteral("Chargement…"));
    else if (m_rates->isEmpty())
        m_status->setText(QStringLiteral("Aucun tarif au poids pour le moment : créez-en un dans « Tarifs au poids » "
                                         "(depuis le catalogue), puis revenez ici."));
    m_status->setVisible(!ready);
    m_form->setVisible(ready);
    const std::optional<double> price = prixCalcule();
    m_price->setText(
        price ? QStringLiteral("Prix calculé : ") + formatMoneyForDocument(*price, m_shop.currency) : QString());
    m_price->setVisible(price.has_value());
    // The current price is shown only for comparison: with 12000 now and 12500 computed both lines
    // appear, with 12000 on both sides just the computed one does.
    const bool differs = price && *price != m_currentPrice;
    m_current->setText(differs
            ? QStringLiteral("Prix actuel : ") + formatMoneyForDocument(m_currentPrice, m_shop.currency)
            : QString());
    m_current->setVisible(differs);
    m_error->setVisible(!m_error->text().isEmpty());
    // Removing makes sense only for a weight that was found when loading.
    m_remove->setVisible(m_item.has_value());
    m_save->setVisible(ready);
    for (QPushButton* b : { m_remove, m_close, m_save })
        b->setEnabled(!m_busy);
    m_save->setText(m_busy ? QStringLiteral("…") : QStringLiteral("Enregistrer"));
}

QCoro::Task<> PoidsEtTarifDialog::charger()
{
    const ScreenGuard guard(this);
    WeightPricingRepository& repository = m_container.read(weightPricingRepositoryProvider);
    try {
        auto readingRates = repository.listRates(m_shop.id);
        QList<WeightRate> rates = co_await guard(readingRates);
        auto readingItems = repository.listItems(m_shop.id);
        const QList<WeightItem> items = co_await guard(readingItems);
        // The list covers the whole shop, so the entry for this product or variant is picked out
        // by its key. No match means no weight is set yet and m_item stays empty.
        for (const WeightItem& item : items)
            if (item.key() == cle())
                m_item = item;
        // Set only after both reads have succeeded: if reading the weights fails, m_rates stays
        // empty and the form cannot be used on partial data. It also comes before the fields are
        // filled, because filling the weight triggers render(), which looks rates up here.
        m_rates = rates;
        QList<DropdownFormField::Choice> choices;
        for (const WeightRate& rate : rates)
            choices.append({ rate.id, rate.name });
        m_rate->setChoices(choices);
        if (m_item) {
            m_weight->setText(WeightRate::_trim(m_item->weightGrams));
            // The saved rate is restored with its weight; without a saved weight, a sole rate is
            // preselected since there is nothing to choose between.
            m_rate->setValue(m_item->rateId);
        } else if (rates.size() == 1) {
            m_rate->setValue(rates.first().id);
        }
    } catch (const std::exception&) {
        m_loadError = serverMessageOr(
            std::current_exception(), QStringLiteral("Impossible de charger les tarifs. Vérifiez votre connexion."));
    }
    render();
    emit chargementTermine();
}

QCoro::Task<> PoidsEtTarifDialog::enregistrer()
{
    const ScreenGuard guard(this);
    // The fields are read once, before any wait, so what is checked here is also what is saved.
    const std::optional<double> weight = nombreDeTarif(m_weight->text());
    const std::optional<WeightRate> rate = tarif();
    const std::optional<double> price = prixCalcule();
    QString error;
    // The first failing check gives the message. The limit of 10000 g is inclusive: 10000 passes,
    // 10001 does not. The last branch is reached only when weight and rate are both good but the
    // rate yields no price.
    if (!weight || *weight <= 0)
        error = QStringLiteral("Indiquez le poids en grammes (par exemple 3,5).");
    else if (*weight > 10000)
        error = QStringLiteral("Ce poids est invraisemblable : il s’écrit en grammes.");
    else if (!rate)
        error = QStringLiteral("Choisissez un tarif.");
    else if (!price)
        error = QStringLiteral("Le prix calculé est nul : vérifiez le poids et le tarif.");
    if (!error.isEmpty()) {
        m_error->setText(error);
        render();
        // Sent for a refused entry too, so a listener hears of the end of each attempt, not just
        // of those that reached the repository.
        emit actionTerminee();
        co_return;
    }
    // An empty variant id makes the weight belong to the product itself.
    const WeightItem item { m_productId, m_variant ? std::optional(m_variant->id) : std::nullopt, *weight, rate->id };
    // This lambda is itself a coroutine, so its captures must outlive its waits. executer() takes
    // it by value and keeps it in its own frame until the work is done.
    auto running = executer(
        [this, item, price]() -> QCoro::Task<> {
            const ScreenGuard guard(this);
            auto assigning = m_container.read(weightPricingRepositoryProvider).assign({ item }, m_shop.id);
            co_await guard(assigning);
            // The weight is assigned first, and the variant's price is touched only if that
            // succeeded and the box is still ticked. For a plain product the work stops here,
            // before m_alsoVariant, which is null, could be used.
            if (!m_variant || !m_alsoVariant->isChecked())
                co_return;
            // Apart from the price, the variant's own axis values and barcode are passed back as
            // they were.
            auto updating = m_container.read(catalogRepositoryProvider)
                                .updateVariant(m_variant->axis1Value, m_variant->axis2Value, m_productId, *price,
                                    m_shop.id, m_variant->id, m_variant->barcode);
            co_await guard(updating);
        },
        QStringLiteral("Impossible d’enregistrer. Vérifiez votre connexion."));
    co_await guard(running);
}

// Not a coroutine: it returns the task of executer(), whose busy state, error handling and closing
// it shares with enregistrer().
QCoro::Task<> PoidsEtTarifDialog::retirer()
{
    return executer([this]() { return m_container.read(weightPricingRepositoryProvider).unassign(cle(), m_shop.id); },
        QStringLiteral("Impossible de retirer ce poids. Réessayez."));
}

// Runs one piece of work with the buttons disabled. On success the dialog closes with true; on
// failure it stays open with the server's message or `fallback`, and the buttons come back for
// another try.
QCoro::Task<> PoidsEtTarifDialog::executer(std::function<QCoro::Task<>()> travail, QString fallback)
{
    const ScreenGuard guard(this);
    m_busy = true;
    m_error->clear();
    render();
    try {
        auto running = travail();
        co_await guard(running);
        emit actionTerminee();
        // m_busy is left set on this path, so the buttons stay disabled while the dialog goes
        // away.
        Navigator::of(this)->close(this, true);
        co_return;
    } catch (const std::exception&) {
        m_error->setText(serverMessageOr(std::current_exception(), fallback));
    }
    m_busy = false;
    render();
    emit actionTerminee();
}

// True means a weight was saved or removed. "Fermer" answers false, and so does a dismissal
// without a value, because an invalid variant converts to false.
QCoro::Task<bool> montrerPoidsEtTarif(QWidget* context, ProviderContainer& container, QString productId, Shop shop,
    QString name, double currentPrice, std::optional<ProductVariant> variant)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto showing = navigator->showDialog(
        new PoidsEtTarifDialog(container, std::move(shop), std::move(productId), name, currentPrice, variant));
    const QVariant answer = co_await std::move(showing);
    co_return answer.toBool();
}

// Shows a busy indicator until charger() has found the product, then puts the dialog, or a
// message, in its place inside m_body.
PoidsEtTarifScreen::PoidsEtTarifScreen(
    ProviderContainer& container, Shop shop, QString productId, std::optional<QString> variantId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_productId(std::move(productId)),
      m_variantId(std::move(variantId))
{
    setObjectName(QStringLiteral("poids-et-tarif-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("Poids et tarif")));
    m_body = new QWidget;
    auto* b = new QVBoxLayout(m_body);
    b->setContentsMargins(16, 16, 16, 16);
    b->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    layout->addWidget(new ColonneDeFormulaire(m_body));
    layout->addStretch(1);
    QTimer::singleShot(0, this, [this] { charger(); });
}

QCoro::Task<> PoidsEtTarifScreen::charger()
{
    const ScreenGuard guard(this);
    std::optional<Product> product;
    std::optional<ProductVariant> variant;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    // Read before the waits: the screen may be gone when the answers come.
    const QString productId = m_productId;
    const std::optional<QString> variantId = m_variantId;
    try {
        auto reading = catalog.localProducts(m_shop.id, true);
        // The whole local list is scanned for the id. Variants are read only if the product was
        // found and a variant was asked for.
        for (const Product& p : co_await guard(reading))
            if (p.id == productId)
                product = p;
        if (product && variantId) {
            auto readingVariants = catalog.localVariants(productId, false);
            for (const ProductVariant& v : co_await guard(readingVariants))
                if (v.id == *variantId)
                    variant = v;
        }
    } catch (const std::exception&) {
    }
    // A layout gives up ownership of an item it returns from takeAt(), and the item does not own
    // its widget, so both are deleted here to clear the busy indicator.
    QLayout* layout = m_body->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A requested variant that is not found counts as a missing product, rather than falling back
    // to the product's own price. A failed read ends here as well, since `product` or `variant` is
    // then empty.
    if (!product || (m_variantId && !variant)) {
        layout->addWidget(new QLabel(QStringLiteral("Produit introuvable — il a peut-être été modifié depuis.")));
        co_return;
    }
    // The variant's label follows the product's name after a space, and its own sale price
    // replaces the product's as the price to compare with.
    const QString name = variant ? product->name + QLatin1Char(' ') + variant->label() : product->name;
    auto* dialog = new PoidsEtTarifDialog(
        m_container, m_shop, m_productId, name, variant ? variant->salePrice : product->salePrice, variant);
    layout->addWidget(dialog);
}

PrixAuPoidsSettingsScreen::PrixAuPoidsSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("prix-au-poids-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("Prix au poids")));
    auto* body = new QWidget;
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(16, 16, 16, 16);
    auto* card = new Carte;
    m_switch = new QCheckBox(QStringLiteral("Activer le prix au poids"));
    m_switch->setObjectName(QStringLiteral("activer-prix-au-poids"));
    card->body()->addWidget(m_switch);
    card->body()->addWidget(lignePoidsEtTarif(QStringLiteral("sous-titre"), AppColors::onSurfaceVariant, true));
    // The helper names the label but does not keep it in a member, so it is fetched back by object
    // name to receive its text.
    card->findChild<QLabel*>(QStringLiteral("sous-titre"))
        ->setText(QStringLiteral("Pour les bijoux : le prix d’une pièce suit son poids et le cours du métal."));
    b->addWidget(card);
    auto* heading = new QLabel(QStringLiteral("À quoi ça sert"));
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    b->addWidget(heading);
    auto* text = lignePoidsEtTarif(QStringLiteral("explication"));
    text->setText(QStringLiteral(
        "Vous créez un tarif par métal (« Or jaune », « Argent »…) avec le prix du gramme et la façon. Chaque pièce "
        "a un poids : son prix se calcule tout seul. Quand le cours change, un bouton recalcule tous les prix, "
        "après vous avoir montré combien vont changer."));
    b->addWidget(text);
    m_state = lignePoidsEtTarif(QStringLiteral("etat-prix-au-poids"), AppColors::onSurfaceVariant, true);
    b->addWidget(m_state);
    m_errorLine = lignePoidsEtTarif(QStringLiteral("erreur-prix-au-poids"), AppColors::error);
    b->addWidget(m_errorLine);
    b->addStretch(1);
    layout->addWidget(new ColonneDeFormulaire(body), 1);
    // Listens to clicked() and not toggled(): Qt does not emit clicked() for setChecked(), so
    // render() cannot start a save.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) { changer(on); });
    render();
    QTimer::singleShot(0, this, [this] { lire(); });
}

// m_on has three states: empty while the setting is being read, which disables the box, then true
// or false. Until it is known the text reads as switched off.
void PrixAuPoidsSettingsScreen::render()
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setEnabled(m_on.has_value());
    m_switch->setChecked(m_on.value_or(false));
    m_state->setText(m_on.value_or(false)
            ? QStringLiteral("Activé : ouvrez le Catalogue, puis l’icône balance (Tarifs au poids). Le poids d’une "
                             "pièce se règle depuis sa ligne, et l’import de produits accepte les colonnes « Poids "
                             "(g) » et « Tarif au poids ».")
            : QStringLiteral("Éteint : rien de tout cela n’apparaît dans l’application. Vos tarifs et vos poids déjà "
                             "enregistrés ne sont pas effacés : ils reviennent si vous rallumez."));
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

// A setting that cannot be read is shown as off, and the box becomes usable all the same, since
// m_on then has a value.
QCoro::Task<> PrixAuPoidsSettingsScreen::lire()
{
    const ScreenGuard guard(this);
    bool on = false;
    try {
        auto reading = m_container.read(prixAuPoidsReglageProvider).actif(m_shop.id);
        on = co_await guard(reading);
    } catch (const std::exception&) {
    }
    m_on = on;
    render();
    emit reglageLu();
}

// Shows the new state at once and saves afterwards. If switching from off to on fails, m_on goes
// back to false, the box is unticked by the second render() and the error line appears.
QCoro::Task<> PrixAuPoidsSettingsScreen::changer(bool on)
{
    const ScreenGuard guard(this);
    // Taken before m_on is overwritten, as it is the value to return to when saving fails.
    const bool before = m_on.value_or(false);
    m_on = on;
    m_error.reset();
    render();
    try {
        auto saving = m_container.read(prixAuPoidsReglageProvider).definir(m_shop.id, on);
        co_await guard(saving);
    } catch (const std::exception&) {
        m_on = before;
        m_error = QStringLiteral("Impossible d’enregistrer ce réglage. Réessayez.");
    }
    render();
    // Sent after a failure too; a listener learns the outcome from the state shown, not from the
    // signal.
    emit reglageEnregistre();
}

#include "moc_poids_et_tarif.cpp"
