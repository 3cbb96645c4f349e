// The counter's cart side: the cart pane and the gestures on its lines, the sale bar (discount, total, payment)
// and the hand-off of the cart to the checkout.
#include "core/formatting/money_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/counter_cart_pane.h"
#include "features/sales/presentation/counter_dialogs.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/payment_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/snack_bar_avec_action.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QLabel* labelNamed(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    return label;
}

} // namespace

// Each gesture passes only the line's index, its position in m_cart.lines() at that moment. The
// handlers therefore cope themselves with an index that no longer matches a line.
CounterCartPane* NewSaleScreen::buildCartPane()
{
    CartLineTile::Actions actions;
    actions.onAddOne = [this](int i) { changeQuantity(i, 1); };
    actions.onRemoveOne = [this](int i) { changeQuantity(i, -1); };
    actions.onRemoveLine = [this](int i) { removeLine(i); };
    actions.onEditAmount = [this](int i) { modifierMontantForfait(i); };
    return new CounterCartPane(std::move(actions));
}

// Creates the widgets once and wires their signals. Nearly all the texts and visibilities are left
// to renderBottom(), so the bar is blank in places until that first runs. m_bottom is returned
// without a parent, for the caller to place.
QWidget* NewSaleScreen::buildSaleBar(AppBar* bar)
{
    m_bottom = new QWidget;
    m_bottom->setObjectName(QStringLiteral("barre-vente"));
    auto* bottomLayout = new QVBoxLayout(m_bottom);
    auto* discountLine = new QHBoxLayout;
    m_discountToggle = new QPushButton;
    m_discountToggle->setObjectName(QStringLiteral("remise"));
    m_discountToggle->setProperty("variant", QStringLiteral("text"));
    // Only the flag flips here; renderBottom() turns it into the panel's visibility and the
    // button's icon.
    connect(m_discountToggle, &QPushButton::clicked, this, [this] {
        m_discountPanelOpen = !m_discountPanelOpen;
        renderBottom();
    });
    discountLine->addWidget(m_discountToggle);
    discountLine->addStretch();
    m_totalLabel = labelNamed(QStringLiteral("total-vente"));
    QFont bold = m_totalLabel->font();
    bold.setBold(true);
    m_totalLabel->setFont(bold);
    discountLine->addWidget(m_totalLabel);
    bottomLayout->addLayout(discountLine);
    m_discountPanel = new QWidget;
    auto* panelLayout = new QHBoxLayout(m_discountPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_discountKind = new QComboBox;
    m_discountKind->setObjectName(QStringLiteral("type-remise"));
    m_discountKind->addItem(QStringLiteral("Aucune remise"), QStringLiteral("NONE"));
    m_discountKind->addItem(QStringLiteral("Remise : montant fixe"), QStringLiteral("FIXED"));
    m_discountKind->addItem(QStringLiteral("Remise : pourcentage"), QStringLiteral("PERCENTAGE"));
    // activated fires for the user's choice only, so the setCurrentIndex(0) of resetCounter() does
    // not come back through here.
    connect(m_discountKind, &QComboBox::activated, this, [this] {
        m_cart.setDiscountType(m_discountKind->currentData().toString());
        renderBottom();
    });
    panelLayout->addWidget(m_discountKind);
    // The starting "0" is given before textChanged is connected: renderBottom() also touches the
    // unit label, the subtotal line and the payment button, which do not exist yet.
    m_discountValue = new QLineEdit(QStringLiteral("0"));
    m_discountValue->setObjectName(QStringLiteral("valeur-remise"));
    // Unlike activated above, textChanged also fires when code sets a different text, so a reset
    // of the field reaches the cart by this path too.
    connect(m_discountValue, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_cart.setDiscountText(text);
        renderBottom();
    });
    panelLayout->addWidget(m_discountValue, 1);
    m_discountValueLabel = labelNamed(QStringLiteral("unite-remise"));
    m_discountValueLabel->setBuddy(m_discountValue);
    panelLayout->addWidget(m_discountValueLabel);
    bottomLayout->addWidget(m_discountPanel);
    m_subtotalLine = labelNamed(QStringLiteral("sous-total"));
    bottomLayout->addWidget(m_subtotalLine);
    m_pay = new QPushButton(QStringLiteral("Passer au paiement"));
    m_pay->setObjectName(QStringLiteral("passer-au-paiement"));
    m_pay->setMinimumHeight(48);
    connect(m_pay, &QPushButton::clicked, this, [this] { goToPayment(); });
    bottomLayout->addWidget(m_pay);
    installerPaniersEnAttente(bar, bottomLayout);
    return m_bottom;
}

// The cart changes and is redrawn at once; recording the addition for the frequent products then
// goes on in the background, and the caller does not wait for it.
void NewSaleScreen::addToCart(const Product& product, double quantity, std::optional<ProductPart> part,
    std::optional<ProductVariant> variant, std::optional<double> prixForfait)
{
    m_cart.add(product, quantity, std::move(part), std::move(variant), prixForfait);
    renderCart();
    QPointer<NewSaleScreen> self(this);
    // The lambda captures nothing and takes all it needs as parameters: those live in the
    // coroutine's frame, whereas captures would die with the temporary closure at the first
    // suspension. The container comes by reference, so it must outlive the recording.
    [](QPointer<NewSaleScreen> self, ProviderContainer& container, QString shopId, QString productId) -> QCoro::Task<> {
        // A recording that fails is dropped without a message: the line is already in the cart,
        // and only the reload of the frequent products is skipped.
        try {
            auto recording = container.read(catalogRepositoryProvider).recordProductAdded(shopId, productId);
            co_await std::move(recording);
        } catch (...) {
            co_return;
        }
        // The counter may have been closed while the recording was awaited; the QPointer is then
        // null.
        if (!self)
            co_return;
        auto reloading = self->loadFrequentProducts();
        co_await std::move(reloading);
    }(self, m_container, m_shop.id, product.id);
}

void NewSaleScreen::changeQuantity(int index, double change)
{
    // Read before the change, while the index still designates this line. An index out of range
    // gives an empty name instead of reading past the list.
    const QString name = index >= 0 && index < m_cart.size() ? m_cart.lines()[index].displayName() : QString();
    const CounterCart::QuantityChange changed = m_cart.changeQuantity(index, change);
    // A refusal leaves the display as it is and tells the stock left: with 3 available the message
    // says that only 3 remain. A missing figure is shown as 0.
    if (changed.outcome == CounterCart::QuantityChange::refused) {
        showSnack(QStringLiteral("Stock insuffisant : il ne reste que ") + formatQuantity(changed.available.value_or(0))
                + QStringLiteral(" en stock pour ") + name + QStringLiteral("."),
            4000, false);
        return;
    }
    if (changed.outcome != CounterCart::QuantityChange::ignored)
        renderCart();
}

// The removed line is copied out of the cart so that the snack bar can put it back at the same
// index. An index that removes nothing ends here, without redrawing.
void NewSaleScreen::removeLine(int index)
{
    const std::optional<CartLine> line = m_cart.removeAt(index);
    if (!line)
        return;
    renderCart();
    // The previous removal's offer ends before the new one starts, timer and snack bar both, so
    // only the latest removed line can be brought back.
    m_undoTimer->stop();
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    navigator->hideCurrentSnackBar();
    // The snack bar belongs to the navigator and may outlast this screen, hence the QPointer and
    // the copies of the line and index. If restore() declines, nothing is redrawn.
    QPointer<NewSaleScreen> self(this);
    navigator->showSnackBar(snackBarAvecAction(
        line->displayName() + QStringLiteral(" retiré du panier."), QStringLiteral("Annuler"),
        [self, line = *line, index] {
            if (self && self->m_cart.restore(index, line))
                self->renderCart();
        },
        10000));
    m_undoTimer->start(1000);
}

QCoro::Task<std::optional<double>> NewSaleScreen::demanderMontantForfait(
    QString currency, QString title, double initialAmount, QString actionLabel)
{
    return CounterNumberDialog::ask(this, new ForfaitPromptDialog(title, currency, initialAmount, actionLabel));
}

QCoro::Task<> NewSaleScreen::modifierMontantForfait(int index)
{
    // The awaits below go through this guard; the code after them uses members with no check of
    // its own that the screen still exists.
    const ScreenGuard guard(this);
    // The range is tested before the line is read, and only a line with a free price goes on to
    // the dialog.
    if (panierFige() || index < 0 || index >= m_cart.size() || !m_cart.lines()[index].freePrice)
        co_return;
    // A copy, since the cart's list may change while the dialog is open.
    const CartLine line = m_cart.lines()[index];
    auto asking
        = demanderMontantForfait(line.currency, line.displayName(), line.unitPrice, QStringLiteral("Enregistrer"));
    const std::optional<double> amount = co_await guard(asking);
    // Checked again because the cart may have been frozen during the wait. No amount means no
    // change.
    if (panierFige() || !amount)
        co_return;
    // The line is found by its identity, not by the index, which may designate another line by
    // now.
    if (m_cart.setFreePrice(line.identity(), *amount))
        renderCart();
}

// Grows by steps and stops at 4: an empty cart gives 1, one or two lines give 2, three to five
// give 3, six or more give 4.
int NewSaleScreen::cartFlex() const
{
    const qsizetype lines = m_cart.size();
    return lines == 0 ? 1 : lines <= 2 ? 2 : lines <= 5 ? 3 : 4;
}

// The cart is cleared first, because setting the field back to "0" may already trigger
// renderBottom(). The closing renderCart() then draws the final state, with the panel shut.
void NewSaleScreen::resetCounter()
{
    m_cart.clear();
    m_discountKind->setCurrentIndex(0);
    m_discountValue->setText(QStringLiteral("0"));
    m_discountPanelOpen = false;
    renderCart();
}

// Runs a sale in strict order: freeze the cart, take the payment, record it, open the receipt,
// finish. Each early exit after the freeze calls renderBottom(), so that the payment button
// follows the cart's state.
QCoro::Task<> NewSaleScreen::goToPayment()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // What the payment screen shows is what is recorded: the cart is frozen until it closes, and what would
    // still change it (a scan under way, the undo of a removed line) ends here.
    const std::optional<double> totalDue = m_checkout->freeze();
    if (!totalDue)
        co_return;
    m_scanDebounce->stop();
    m_undoTimer->stop();
    navigator->hideCurrentSnackBar();
    renderBottom();
    SalesRepository& sales = m_container.read(salesRepositoryProvider);
    const QString shopId = m_shop.id;
    // Captures no screen: the shop's id is copied, and the repository is held by reference, so it
    // must live as long as the payment screen.
    auto lookup = [&sales, shopId](QString customerId) { return sales.pendingCreditFor(customerId, shopId); };
    auto paying = navigator->push(new PaymentScreen(m_container, m_shop, *totalDue, lookup));
    const QVariant answer = co_await guard(paying);
    // A payment screen closed without a payment answers with something else, such as an empty
    // QVariant: the checkout is cancelled and nothing is recorded.
    if (!answer.canConvert<PaymentRecord>()) {
        m_checkout->cancel();
        renderBottom();
        co_return;
    }
    auto recording = m_checkout->record(answer.value<PaymentRecord>());
    CheckoutOutcome outcome = co_await guard(recording);
    // An unrecorded sale stops before finish() and saleFinished, and the cashier stays on the
    // counter with the reason shown.
    if (!outcome.recorded()) {
        renderBottom();
        showSnack(outcome.failure, 5000);
        co_return;
    }
    QString receiptProblem;
    try {
        auto opening = m_receiptOpener(this, m_shop, std::move(*outcome.receipt));
        co_await guard(opening);
    } catch (const std::exception& error) {
        // The sale is already recorded, so a receipt that fails to open must not pass for a failed
        // sale. The message is kept until the counter is ready again.
        receiptProblem = QString::fromUtf8(error.what());
    }
    m_checkout->finish();
    emit saleFinished();
    // The sale ends with its receipt: the counter closes with it, and the next sale starts on a new counter.
    if (receiptProblem.isEmpty())
        if (Navigator* closing = Navigator::of(this); closing && closing->close(this, true))
            co_return;
    // Reached when the receipt failed or the counter could not be closed: it is made ready for
    // another sale, and the products are read again.
    renderBottom();
    pretAScanner();
    loadProducts();
    if (!receiptProblem.isEmpty())
        showSnack(QStringLiteral("Vente enregistrée, mais le ticket n'a pas pu s'afficher : ") + receiptProblem, 5000);
}

// To be called after any change to the cart's lines: it brings the hint, pane, layout, bar and
// tiles into step, and emits cartChanged last, once they agree.
void NewSaleScreen::renderCart()
{
    m_hint->setVisible(m_cart.isEmpty());
    m_cartPane->setLines(m_cart.lines());
    arrange();
    renderBottom();
    // Out-of-stock marks follow the cart.
    if (!m_loading && !m_products->isEmpty() && m_main->isVisible())
        renderProducts();
    emit cartChanged();
}

// Redraws the bar from the cart and the panel flag, but leaves the discount field's text alone:
// typing there calls this very method.
void NewSaleScreen::renderBottom()
{
    const QString& discountType = m_cart.discountType();
    // The suffix belongs to the second branch only: NONE gives "Remise", PERCENTAGE gives "Remise
    // — pourcentage", and any other type reads as a fixed amount.
    m_discountToggle->setText(discountType == QStringLiteral("NONE") ? QStringLiteral("Remise")
                                                                     : QStringLiteral("Remise — ")
                + (discountType == QStringLiteral("PERCENTAGE") ? QStringLiteral("pourcentage")
                                                                : QStringLiteral("montant fixe")));
    m_discountToggle->setIcon(
        QIcon(counterIcon(m_discountPanelOpen ? AppIcon::expandMore : AppIcon::priceTag, AppColors::primary)));
    // Computed once, so that the total, subtotal and discount shown come from the same
    // calculation.
    const CartTotals totals = m_cart.totals();
    m_totalLabel->setText(QStringLiteral("Total : ") + formatMoneyForDocument(totals.total, m_shop.currency));
    m_discountPanel->setVisible(m_discountPanelOpen);
    m_discountValue->setVisible(discountType != QStringLiteral("NONE"));
    m_discountValue->setPlaceholderText(
        discountType == QStringLiteral("PERCENTAGE") ? QStringLiteral("Pourcentage") : QStringLiteral("Montant"));
    m_discountValue->setAccessibleName(m_discountValue->placeholderText());
    m_discountValueLabel->setVisible(discountType != QStringLiteral("NONE"));
    m_discountValueLabel->setText(
        discountType == QStringLiteral("PERCENTAGE") ? QStringLiteral("%") : deviseEcrite(m_shop.currency));
    // Hidden while the discount takes nothing off, even if a type is chosen. The amount is
    // positive and the minus sign is written in the text: 500 off shows as "-500" with its
    // currency.
    m_subtotalLine->setVisible(totals.discountAmount > 0);
    m_subtotalLine->setText(QStringLiteral("Sous-total : ") + formatMoneyForDocument(totals.subtotal, m_shop.currency)
        + QStringLiteral(" — remise : -") + formatMoneyForDocument(totals.discountAmount, m_shop.currency));
    // Disabled while the cart is frozen, so a second press cannot start another payment.
    m_pay->setEnabled(!m_cart.isEmpty() && !panierFige());
    renderHeldCartControls();
}
