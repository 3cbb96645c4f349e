#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/detecteur_de_code_deja_pris.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/presentation/product_form_fields.h"
#include "features/catalog/presentation/product_form_pieces.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class AppErrorText;
class Form;
class LoadingFilledButton;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class TextFormField;

// Edits one product of one shop, as the opener read it: the form, the stock (shown, never changed here),
// the warnings before a change that sets the stock back to zero, and the product's actions. Closes with
// true after a change.
class EditProductScreen : public QWidget
{
    Q_OBJECT
public:
    EditProductScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent = nullptr);

    QString errorText() const { return m_error.value_or(QString()); }
    bool isBusy() const { return m_saving || m_deactivating || m_deleting; }
    // The text of the stock line and of the reset warning (empty when none).
    QString stockLine() const;
    QString resetWarning() const;

signals:
    void chargementsTermines();
    void actionTerminee();

private:
    QCoro::Task<> loadRole();
    QCoro::Task<> loadCustomUnits();
    QCoro::Task<> loadExistingPhoto();
    QCoro::Task<> loadExistingProducts();
    QCoro::Task<> loadShopCategories();
    QCoro::Task<> submit();
    QCoro::Task<> deactivate();
    QCoro::Task<> deleteProduct();
    // Asks, then deletes or deactivates the product; `enCours` is the flag its button shows.
    QCoro::Task<> actionConfirmee(
        QString titre, QString texte, QString bouton, QString nom, bool& enCours, bool supprimer, QString repli);
    // Shows `flag` while the action runs; closes with true once it went through, else shows why it failed.
    QCoro::Task<> runAction(
        QCoro::Task<ActionOutcome> action, bool& flag, std::function<QString(const std::exception_ptr&)> describe);
    QCoro::Task<> declareVariants();
    QCoro::Task<> enableBatchTracking();
    void openSubScreen(QWidget* screen);
    void loadEnded();

    void refresh();
    void rebuildModes();
    QWidget* buildTiles();
    ProductFormPackaging packaging() const;
    std::optional<double> packagingSizeValue() const;
    std::optional<double> salePriceValue() const;
    bool choiceApplies() const;
    bool wouldBeDivisibleForRetail() const;
    void closeWithTrue();

    ProviderContainer& m_container;
    Shop m_shop;
    Product m_product;

    Form* m_form;
    QToolButton* m_deactivate = nullptr;
    QToolButton* m_delete;
    TextFormField* m_name;
    QCheckBox* m_service;
    QLabel* m_serviceHint;
    QCheckBox* m_freePrice;
    QLabel* m_freePriceHint;
    QWidget* m_tiles;
    TextFormField* m_salePrice;
    TextFormField* m_purchasePrice;
    PackagingModeHolder* m_saleMode;
    PackagingModeHolder* m_purchaseMode;
    TextFormField* m_minStock;
    PackagingModeHolder* m_minStockMode;
    QCheckBox* m_serial;
    QLabel* m_serialHint;
    WholesalePriceFields* m_wholesale;
    CategoryFields* m_category;
    TextFormField* m_barcode;
    QLabel* m_barcodeCollision;
    ExpiryDateRow* m_expiry;
    UnitOfMeasureField* m_unit;
    TextFormField* m_packagingSize;
    TextFormField* m_description;
    QLabel* m_warning;
    ProductPhotoField* m_photo;
    QLabel* m_stockLine;
    AppErrorText* m_errorLine;
    LoadingFilledButton* m_save;

    bool m_wasDivisibleForRetail;
    bool m_isService;
    bool m_tracksSerialNumbers;
    bool m_freePriceOn;
    QList<Product> m_existingProducts;
    DetecteurDeCodeDejaPris m_codeDetector;
    bool m_owner = false;
    std::optional<ProductPhoto> m_newPhoto;
    std::optional<QString> m_error;
    bool m_saving = false;
    bool m_deactivating = false;
    bool m_deleting = false;
    int m_loadsLeft = 5;
};
