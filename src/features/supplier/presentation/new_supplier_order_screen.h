#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_order.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class Form;
class QComboBox;
class QLabel;
class FormActionBar;
class LoadingFilledButton;
class QVBoxLayout;
class TextFormField;
class LigneDeCommande;
class ProductPickerField;

// Writes a purchase order to one supplier, or changes one still a draft or sent; closes with the recorded
// SupplierOrder. Quantities and costs typed by whole packagings are recorded by the retail unit.
class NewSupplierOrderScreen : public QWidget
{
    Q_OBJECT
public:
    NewSupplierOrderScreen(ProviderContainer& container, Shop shop, Supplier supplier,
        std::optional<SupplierOrder> order = std::nullopt, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<Product>& products() const { return m_products; }
    QList<LigneDeCommande*> rows() const { return m_rows; }
    void addRow();

    // 12 for 12.0, 2.5 for 2.5: the quantity as an input field's text.
    static QString plainQuantity(double quantity);

signals:
    void produitsLus();
    void enregistrementTermine();

private:
    QCoro::Task<> loadProducts();
    // The picker's creation entry: the quick sheet, then the product made in the catalogue (offline too).
    QCoro::Task<std::optional<Product>> creerProduit(QString typed);
    QCoro::Task<> submit();
    void removeRow(LigneDeCommande* row);
    void renumber();
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    Supplier m_supplier;
    std::optional<SupplierOrder> m_order;
    QList<Product> m_products;
    QList<LigneDeCommande*> m_rows;
    bool m_loading = true;
    bool m_submitting = false;

    QWidget* m_loadingView;
    QWidget* m_formView;
    Form* m_form;
    QVBoxLayout* m_rowsLayout;
    TextFormField* m_note;
    LoadingFilledButton* m_button;
    FormActionBar* m_actions;
};

// One line of the order form: the product, how the quantity is typed, the quantity and the unit cost.
class LigneDeCommande : public QFrame
{
    Q_OBJECT
public:
    // `creer`, given the typed text trimmed, creates a product and completes with it, or with nothing.
    LigneDeCommande(const Shop& shop, std::function<QList<Product>()> products,
        std::function<bool(const LigneDeCommande*)> repeated,
        std::function<QCoro::Task<std::optional<Product>>(QString)> creer = {}, QWidget* parent = nullptr);

    std::optional<Product> product() const { return m_product; }
    void setProduct(const std::optional<Product>& product);
    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    TextFormField* quantityField() const { return m_quantity; }
    TextFormField* costField() const { return m_cost; }
    QWidget* removeButton() const { return m_remove; }
    void refreshChoices();
    void setRemovable(bool removable);

    std::optional<QString> pendingProductId;

signals:
    void removeRequested();

private:
    void refreshMode();

    Shop m_shop;
    std::function<QList<Product>()> m_products;
    std::optional<Product> m_product;
    QString m_mode;
    ProductPickerField* m_picker;
    QComboBox* m_modeChoice;
    QWidget* m_modeRow;
    TextFormField* m_quantity;
    TextFormField* m_cost;
    QLabel* m_costNote;
    QWidget* m_remove;
};
