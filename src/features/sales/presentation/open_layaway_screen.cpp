/*
 * Builds the form that opens a layaway and sends it to the repository. State lives in the members,
 * and render() draws from them: it drops the old form and builds a new one around the one quantity
 * field that survives. Products are read once, just after construction, and until then a busy
 * indicator stands in for the form. ouvrir() checks customer, product and quantity, sends them,
 * then closes the screen with true or shows the error in the action bar with the choices kept.
 */
#include "features/sales/presentation/open_layaway_screen.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/customer/presentation/customer_list_screen.h"
#include "features/sales/data/layaway_providers.h"
#include "platform/errors/app_errors.h"
#include "platform/errors/message_d_etat.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

// Entry 0 of the list is the prompt, so product i sits at entry i + 1. Both the loop and the
// handler rely on this shift, and on the products staying in the order given.
QWidget* champProduitDEpargne(const QList<Product>& products, const std::optional<Product>& chosen,
    const QString& currency, std::function<void(const Product&)> onPicked)
{
    auto* field = new QWidget;
    field->setObjectName(QStringLiteral("layawayProductPicker"));
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(QStringLiteral("Produit"), TextRole::labelLarge));
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("choisir-un-produit"));
    combo->setToolTip(QStringLiteral("Choisir un produit"));
    combo->addItem(QStringLiteral("Choisir un produit"));
    for (const Product& p : products) {
        combo->addItem(p.name + QStringLiteral(" · ") + formatMoneyForDocument(p.salePrice, currency), p.id);
        // The field is built anew at each redraw, so the earlier choice has to be selected again
        // here. It is matched by id, and without a match the prompt stays on show.
        if (chosen && chosen->id == p.id)
            combo->setCurrentIndex(combo->count() - 1);
    }
    // activated answers the user's choice and not setCurrentIndex(), so restoring the choice above
    // does not call back. The list is captured by copy because the handler outlives this function.
    // With three products, entry 3 gives products.at(2) and entry 0 gives nothing.
    QObject::connect(combo, &QComboBox::activated, field, [products, onPicked](int index) {
        if (index >= 1 && index <= products.size())
            onPicked(products.at(index - 1));
    });
    column->addWidget(combo);
    return field;
}

OpenLayawayScreen::OpenLayawayScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("open-layaway-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Nouvelle épargne")));
    m_formLayout = new QVBoxLayout;
    layout->addLayout(m_formLayout, 1);

    // Kept across redraws so that typing is never interrupted.
    m_quantity = new QLineEdit(QStringLiteral("1"));
    m_quantity->setObjectName(QStringLiteral("quantite"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each change of the text redraws the form, which is how the agreed price follows the
    // quantity.
    connect(m_quantity, &QLineEdit::textChanged, this, [this] { render(); });

    m_button = new LoadingFilledButton(QStringLiteral("Ouvrir l’épargne"), [this] { ouvrir(); });
    m_button->setObjectName(QStringLiteral("ouvrir-epargne"));
    m_actionBar = new FormActionBar(m_button);
    layout->addWidget(m_actionBar);
    render();
    // Loading waits for the event loop, so the creator has time to connect to produitsCharges.
    // With this as the timer's context, a screen destroyed before then does not start it.
    QTimer::singleShot(0, this, [this] { charger(); });
}

OpenLayawayScreen::~OpenLayawayScreen()
{
    // Between two forms (while the products load) the quantity field has no parent to take it along.
    if (!m_quantity->parent())
        delete m_quantity;
}

double OpenLayawayScreen::quantite() const
{
    return lireNombreSaisi(m_quantity->text()).value_or(0);
}

// Empty until a product is chosen, which keeps the price box out of the form. A price of 1500 with
// "1,5" typed gives 2250; a quantity that cannot be read gives 0, not an empty result.
std::optional<double> OpenLayawayScreen::total() const
{
    if (!m_product)
        return std::nullopt;
    return m_product->salePrice * quantite();
}

void OpenLayawayScreen::choisirClient(const Customer& customer)
{
    m_customer = customer;
    render();
}

void OpenLayawayScreen::choisirProduit(const Product& product)
{
    m_product = product;
    render();
}

// Keeps the active products of the shop. A failed read leaves an error and an empty list, but the
// form is still drawn and produitsCharges is still emitted, so a listener is not left waiting.
QCoro::Task<> OpenLayawayScreen::charger()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id);
        const QList<Product> products = co_await guard(reading);
        for (const Product& p : products)
            if (p.active)
                m_products.append(p);
    } catch (const std::exception&) {
        m_error = QStringLiteral("Impossible de charger les produits.");
    }
    m_loading = false;
    render();
    emit produitsCharges();
}

QCoro::Task<> OpenLayawayScreen::choisirClientDansLaListe()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto pushing = navigator->push(new CustomerListScreen(m_container, m_shop, true));
    const QVariant result = co_await guard(pushing);
    // A result that holds no customer leaves the earlier choice as it was.
    if (result.canConvert<Customer>() && result.isValid())
        choisirClient(result.value<Customer>());
}

QCoro::Task<> OpenLayawayScreen::ouvrir()
{
    // A second press while the first request is under way would open a second layaway.
    if (m_sending)
        co_return;
    const double quantity = quantite();
    // Written as !(quantity > 0) so that a NaN is refused along with zero and negative quantities.
    if (!m_customer || !m_product || !(quantity > 0)) {
        m_error = QStringLiteral("Choisissez un client, un produit, et une quantité supérieure à zéro.");
        render();
        emit ouvertureTerminee();
        co_return;
    }
    const ScreenGuard guard(this);
    m_sending = true;
    m_error.reset();
    render();
    // The failure is kept for after the try block, so m_sending is cleared in one place for both
    // outcomes.
    std::exception_ptr failure;
    try {
        auto opening = m_container.read(layawayRepositoryProvider)
                           .openLayaway(m_customer->id, { { m_product->id, quantity } }, m_shop.id);
        co_await guard(opening);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    m_sending = false;
    if (!failure) {
        // The signal goes out before close(), and no member is used once the screen has been
        // closed.
        emit ouvertureTerminee();
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, true);
        co_return;
    }
    m_error = messageDEtatOu(failure, QStringLiteral("Impossible d’ouvrir l’épargne. Réessayez."));
    render();
    emit ouvertureTerminee();
}

void OpenLayawayScreen::render()
{
    m_button->setLoading(m_sending);
    m_actionBar->setErrorMessage(m_error.value_or(QString()));
    if (m_form) {
        m_formLayout->removeWidget(m_form);
        // The quantity field must leave the old form before that form is deleted, or it would go
        // with it. deleteLater() keeps the old widgets alive until control is back in the event
        // loop, in case one of their handlers is still running.
        m_quantity->setParent(nullptr);
        m_form->deleteLater();
        m_form = nullptr;
    }
    if (m_loading) {
        m_form = auCentre(new BusyIndicator(36, AppColors::primary));
        m_formLayout->addWidget(m_form);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(12);

    auto* customer = new QPushButton;
    customer->setObjectName(QStringLiteral("layawayCustomerPicker"));
    customer->setProperty("variant", "outlined");
    customer->setIcon(appIcon(AppIcon::search, AppColors::onSurfaceVariant));
    customer->setText(m_customer ? m_customer->name : QStringLiteral("Appuyer pour choisir"));
    customer->setCursor(Qt::PointingHandCursor);
    connect(customer, &QPushButton::clicked, this, [this] { choisirClientDansLaListe(); });
    rows->addWidget(styledLabel(QStringLiteral("Client"), TextRole::labelLarge));
    rows->addWidget(customer);
    rows->addWidget(styledLabel(QStringLiteral("Il faudra savoir à qui remettre la marchandise."), TextRole::bodySmall,
        AppColors::onSurfaceVariant));

    // choisirProduit() redraws and so discards the very list whose signal is being handled. The
    // zero timer lets that signal finish first, and the product is copied because the reference
    // may not last until then.
    rows->addWidget(champProduitDEpargne(m_products, m_product, m_shop.currency,
        [this](const Product& p) { QTimer::singleShot(0, this, [this, p] { choisirProduit(p); }); }));

    rows->addWidget(styledLabel(QStringLiteral("Quantité"), TextRole::labelLarge));
    rows->addWidget(m_quantity);

    if (const std::optional<double> agreed = total()) {
        auto* box = new Carte;
        box->setObjectName(QStringLiteral("prix-convenu"));
        box->body()->addWidget(styledLabel(QStringLiteral("Prix convenu"), TextRole::labelLarge));
        QLabel* price = styledLabel(formatMoneyForDocument(*agreed, m_shop.currency), TextRole::titleLarge);
        price->setObjectName(QStringLiteral("prix-convenu-montant"));
        box->body()->addWidget(price);
        QLabel* note = styledLabel(
            QStringLiteral("Ce prix ne changera plus, même si le produit augmente pendant que le client épargne."),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        note->setWordWrap(true);
        box->body()->addWidget(note);
        rows->addWidget(box);
    }
    QLabel* stock = styledLabel(QStringLiteral("Le produit reste vendable à quelqu’un d’autre pendant que le client "
                                               "épargne : il ne sort du stock qu’au retrait."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    stock->setWordWrap(true);
    rows->addWidget(stock);
    rows->addStretch();
    scroll->setWidget(inner);
    m_form = scroll;
    m_formLayout->addWidget(m_form);
    // Moving the field to a new parent costs it the focus. Without this line, typing would stop
    // after the first key.
    m_quantity->setFocus();
}

#include "moc_open_layaway_screen.cpp"
