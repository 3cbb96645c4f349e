#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "core/scan/detecteur_de_douchette.h"
#include "features/catalog/domain/index_des_codes.h"
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/counter_cart.h"
#include "features/sales/domain/counter_checkout.h"
#include "features/sales/domain/held_cart.h"
#include "features/sales/domain/receipt_data.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/question_avant_de_quitter.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPromise>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppBar;
class ClockTimer;
class CopieDesProduits;
class CounterCartPane;
class ChipRow;
class CounterProductGrid;
struct CounterTileLook;
struct ProduitsCherchables;
class RelectureAutomatique;
class QAction;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// "Nouvelle vente": the counter. The shop's local catalogue shown at once and refreshed in the background,
// search as you type in a field that also takes a keyboard-wedge scanner's bursts, the cart with its
// quantities, discount and total, and the hand-off to payment, recording and receipt. Once the receipt of a
// recorded sale is closed, the counter closes with the result true: each sale starts on a new counter.
// Left with articles in its cart (Escape, the back arrow), it asks first: what was rung up is typed input.
class NewSaleScreen : public QWidget, public QuestionAvantDeQuitter
{
    Q_OBJECT
public:
    static constexpr int scanDebounceMs = 90;
    static constexpr int refreshIntervalMs = 300 * 1000;
    static constexpr int confirmationMs = 900;
    static constexpr int longPressMs = 500;
    static constexpr int tileHeight = 104;
    // Below this width the cart sits under the products; from it, beside them.
    static constexpr int twoPaneWidth = 760;

    NewSaleScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);
    ~NewSaleScreen() override;

    const QList<CartLine>& cart() const { return m_cart.lines(); }
    bool isLoading() const { return m_loading; }
    bool tillClosed() const { return m_tillClosed; }
    double subtotal() const { return m_cart.subtotal(); }
    double discountAmount() const { return m_cart.discountAmount(); }
    double total() const { return m_cart.total(); }
    int cartFlex() const;
    // The text of the confirmation on display, empty when none.
    QString confirmation() const;
    bool isStacked() const;
    // The stock line of a product's tile.
    static QString productListSubtitleSuffix(const Product& product);

    // A change of the application's state, as the platform reports it.
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // What shows the receipt of a recorded sale; replaceable so a failing receipt can be tried.
    using ReceiptOpener = std::function<QCoro::Task<>(QWidget* counter, Shop shop, ReceiptData receipt)>;
    void setReceiptOpener(ReceiptOpener opener) { m_receiptOpener = std::move(opener); }

    // The flows a tap, a long press and a read code start.
    QCoro::Task<> addOneDirectly(Product product);
    QCoro::Task<> promptQuantityAndAdd(Product product);
    QCoro::Task<> goToPayment();
    // The payment screen is open or the sale is being recorded: nothing changes the cart meanwhile.
    bool panierFige() const { return m_cart.isFrozen(); }

    // Held carts.
    int heldCartCount() const { return m_heldCartCount; }
    QCoro::Task<> holdCart();
    QCoro::Task<> showHeldCarts();
    QCoro::Task<> resumeCart(QString heldCartId);

    // An adding flow, or a read code's, ended (its guard let go): the codes read meanwhile go on.
    void addingEnded();
    void codeEnded();

signals:
    void productsLoaded();
    void tillStateLoaded();
    void cartChanged();
    void saleFinished();
    void heldCartsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Articles in the cart, not frozen by a payment under way.
    bool aDesModifications() const override;

private:
    QCoro::Task<> loadProducts();
    // The device's products and variants shown (none shown with `skipWhenNone` when there are none); false once
    // the screen is gone.
    QCoro::Task<bool> showLocalProducts(bool skipWhenNone, std::optional<bool> variantsStale);
    QCoro::Task<QList<ProductVariant>> lireVariantes(QString shopId);
    QCoro::Task<> loadTillState();
    QCoro::Task<> loadFrequentProducts();
    QCoro::Task<> loadCustomUnits();
    QCoro::Task<> openTill();
    void rafraichirSiRegarde();

    // Catalogue side (new_sale_screen_catalogue.cpp).
    // Applied once compared and indexed away from the interface; a later call supersedes an earlier one.
    QCoro::Task<> setProducts(ProduitsCherchables products, QList<ProductVariant> variants);
    const QStringList& rayons();
    std::optional<QString> rayonActif();
    // The positions in the catalogue of the products shown, in its order.
    const QList<int>& filteredProducts();
    // The code index once ready: the one being built off the interface thread is awaited, never waited for on
    // it; none when the screen went meanwhile.
    QCoro::Task<std::shared_ptr<const IndexDesCodes>> indexReady();
    // The codes a new index of the shown catalogue may share: this counter's index, or the last counter's.
    std::shared_ptr<const IndexDesCodes> codesToShare() const;
    // This counter's index, kept for the next counter too.
    void setCodeIndex(std::shared_ptr<const IndexDesCodes> index);
    QCoro::Task<> showBeforeTheVariants(ProduitsCherchables products);
    // These products shown, with their shelves, in place of the last ones.
    void showProducts(std::shared_ptr<const ProductList> products, QStringList rayons);
    // The shop's variants held (m_variants): the codes waiting for them go on.
    void variantsKnown();
    void surTexteChange(const QString& text);
    void setQuery(const QString& query);
    QCoro::Task<> ajouterSiCestUnCode(QString text);
    // A scanner's burst read while another control had the focus. While a code or an article is being added
    // (a question open), it waits its turn: each code read is added, in the order read.
    void lireCodeDeLaDouchette(const QString& code);
    // The first code read meanwhile, when no code nor article is being added.
    void nextCodeInTurn();
    QCoro::Task<> lireLeCode(QString code);
    QCoro::Task<> traiterCodeLu(QString code);
    QCoro::Task<std::optional<CodeTrouve>> resolveAmbiguousBarcode(QString code, QList<CodeTrouve> hits);
    // Over the bar on display, or after it in the queue when `replace` is false.
    void showSnack(const QString& text, int durationMs = 4000, bool replace = true);

    // Cart side (new_sale_screen_cart.cpp).
    CounterCartPane* buildCartPane();
    QWidget* buildSaleBar(AppBar* bar);
    void addToCart(const Product& product, double quantity, std::optional<ProductPart> part = std::nullopt,
        std::optional<ProductVariant> variant = std::nullopt, std::optional<double> prixForfait = std::nullopt);
    void changeQuantity(int index, double change);
    void removeLine(int index);
    QCoro::Task<> modifierMontantForfait(int index);
    QCoro::Task<std::optional<double>> demanderMontantForfait(
        QString currency, QString title, double initialAmount, QString actionLabel = QStringLiteral("Ajouter"));
    void resetCounter();
    void renderCart();
    // The sale bar: the discount, the total and what may be done with the cart.
    void renderBottom();
    // The search emptied and focused, for the next scan.
    void pretAScanner();
    // The search takes the focus when no other field of the window has it.
    void offrirLaRecherche();

    // Adding (new_sale_screen_adding.cpp).
    // A product with variants or parts: the choice, then the quantity when asked for (a long press), else 1.
    QCoro::Task<> addChosenArticle(Product product, bool withQuantity);
    QCoro::Task<> addVariantDirectly(Product product, ProductVariant variant);
    QCoro::Task<> addPartDirectly(Product product, ProductPart part);
    // The sheet's answer; nothing once the screen is gone.
    QCoro::Task<QVariant> showSheet(QWidget* sheet);
    QCoro::Task<std::optional<ProductVariant>> pickVariant(Product product);
    QCoro::Task<std::optional<std::optional<ProductPart>>> pickPart(Product product);
    QCoro::Task<> addTrackedUnitToCart(Product product);
    QCoro::Task<std::optional<double>> askQuantity(Product product, std::optional<double> maximum);
    void confirmAdded(const QString& name, double quantity);

    // Display.
    void render();
    void renderProducts();
    void renderHeaders();
    void buildHeaderChips(const QStringList& all, const std::optional<QString>& active);
    void arrange();
    QWidget* tuileProduit(const Product& product);

    // Held carts (new_sale_screen_held_carts.cpp).
    void installerPaniersEnAttente(AppBar* bar, QBoxLayout* bottom);
    void renderHeldCartControls();
    QCoro::Task<> loadHeldCartCount();
    QCoro::Task<> sortirLaNote(HeldCart cart);

    ProviderContainer& m_container;
    Shop m_shop;
    std::shared_ptr<const ProductList> m_products = std::make_shared<ProductList>();
    std::shared_ptr<const QList<ProductVariant>> m_variants = std::make_shared<QList<ProductVariant>>();
    CounterCart m_cart;
    CounterCheckout* m_checkout;
    bool m_loading = true;
    std::optional<QString> m_readFailure; // why the device's products could not be read, when none are shown
    bool m_variantsStale = false;
    bool m_tillClosed = false;
    QString m_query;
    DetecteurDeDouchette m_detecteur;
    ClockTimer* m_scanDebounce;
    RelectureAutomatique* m_relecture;
    ClockTimer* m_undoTimer;
    ClockTimer* m_confirmationTimer;
    bool m_scanPending = false;
    std::shared_ptr<const IndexDesCodes> m_codeIndex;
    // The index being built away from the interface for these products, while it is.
    QFuture<std::shared_ptr<const IndexDesCodes>> m_indexing;
    std::shared_ptr<const ProductList> m_indexingFrom;
    // While the first catalogue is shown before its variants are read: finished once they are (or the screen
    // goes), the codes waiting for them.
    std::optional<QPromise<void>> m_variantsToCome;
    // The copy the shown products come from: its folded texts search them.
    std::shared_ptr<const CopieDesProduits> m_copie;
    LatestRequest m_catalogueDemande;
    QList<Product> m_frequentProducts;
    std::optional<QString> m_selectedRayon;
    bool m_discountPanelOpen = false;
    bool m_adding = false;
    bool m_readingCodes = false;
    QStringList m_codesWaiting; // read during a question, in the order read
    ReceiptOpener m_receiptOpener;

    // Cache of the filtered list: recomputed only when one of its inputs changed.
    std::shared_ptr<const ProductList> m_filteredFrom;
    QString m_filteredQuery;
    std::optional<QString> m_filteredRayon;
    QList<int> m_filtered;
    bool m_filteredValid = false;
    bool m_filteredChanged = true;
    std::shared_ptr<const ProductList> m_rayonsFrom;
    QStringList m_rayons;
    // What the header chips were last built for.
    QStringList m_headersShown;
    bool m_frequentRowShown = false;

    QVBoxLayout* m_body;
    QLabel* m_loadingLabel;
    QLabel* m_emptyCatalogue;
    QWidget* m_main;
    QBoxLayout* m_panes;
    QWidget* m_productPane;
    CounterCartPane* m_cartPane;
    QWidget* m_divider;
    QWidget* m_stale;
    QWidget* m_tillBanner;
    ChipRow* m_frequentRow;
    ChipRow* m_rayonRow;
    QLineEdit* m_search;
    QAction* m_clearSearch;
    CounterProductGrid* m_grid;
    QWidget* m_noMatch;
    QLabel* m_hint;
    QWidget* m_bottom;
    QPushButton* m_discountToggle;
    QLabel* m_totalLabel;
    QWidget* m_discountPanel;
    QComboBox* m_discountKind;
    QLineEdit* m_discountValue;
    // What the discount's value is counted in, beside it: a placeholder leaves as soon as a digit is typed.
    QLabel* m_discountValueLabel = nullptr;
    QLabel* m_subtotalLine;
    QPushButton* m_pay;
    QLabel* m_confirmation;
    int m_heldCartCount = 0;
    std::optional<QString> m_resumedCartLabel;
    QToolButton* m_heldCartsButton = nullptr;
    QPushButton* m_holdButton = nullptr;
};
