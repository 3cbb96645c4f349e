/*
 * A form widget that gathers the fields of a product, loads and saves through coroutine members,
 * and keeps the outcome in itself for whoever opened it. That caller reads the outcome back
 * through result(), series() and errorText(), and can follow progress through the two signals. The
 * input widgets, the loaded data and the flags are members, so the state survives each suspension
 * of a coroutine.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/detecteur_de_code_deja_pris.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/presentation/product_creation.h"
#include "features/catalog/presentation/product_form_fields.h"
#include "features/catalog/presentation/product_form_pieces.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class AppErrorText;
class Form;
class LoadingFilledButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class SerialNumberCollector;
class TextFormField;

// Creates one product, or a series of them, on the device (so offline too): the essentials first, the rest
// optional. Closes with true once something was created, after the follow-up screen the product asks for.
class AddProductScreen : public QWidget
{
    Q_OBJECT
public:
    // The container is kept by reference and must outlive this screen, while the shop and the
    // barcode are kept as values.
    AddProductScreen(ProviderContainer& container, Shop shop, std::optional<QString> initialBarcode = std::nullopt,
        QWidget* parent = nullptr);

    // What the form handed back, once it did.
    const std::optional<ProductCreationResult>& result() const { return m_result; }
    // Refers to the member itself, so copy the list if it is needed after the screen is destroyed.
    const QList<Product>& series() const { return m_series; }
    // Empty when there is no error, so a caller can test the text without handling an optional.
    QString errorText() const { return m_error.value_or(QString()); }
    // The margin hint under the purchase price, empty when none.
    QString marginHint() const;
    // Goes back as the back arrow does: with a series, closes with its last product.
    void goBack();

signals:
    void chargementsTermines();
    void creationTerminee();

private:
    QCoro::Task<> loadCustomUnits();
    QCoro::Task<> loadExistingProducts();
    QCoro::Task<> loadShopCategories();
    QCoro::Task<> submit(bool continuer);
    // The result is taken by value so that the coroutine owns it; a reference could dangle once
    // the caller's object is gone and the coroutine resumes.
    QCoro::Task<> finish(ProductCreationResult result);
    void produitCreeSansLaSuite(
        const Product& product, const QString& words, std::exception_ptr error, const QString& conseil = {});
    void preparerLeSuivant(const Product& product);
    void loadEnded();
    void showMessage(const QString& text, int durationMs);

    void refresh();
    void rebuildModes();
    ProductFormPackaging packaging() const;
    std::optional<double> packagingSizeValue() const;
    bool choiceApplies() const;
    bool decimalsAllowed() const;

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<QString> m_initialBarcode;

    // The widget pointers from here to m_finish have no default value, so each must be assigned
    // before it is read.
    QScrollArea* m_scroll;
    Form* m_form;
    QLabel* m_tip;
    TextFormField* m_name;
    QPushButton* m_rayonChip;
    TextFormField* m_salePrice;
    PackagingModeHolder* m_saleMode;
    TextFormField* m_purchasePrice;
    PackagingModeHolder* m_purchaseMode;
    QLabel* m_margin;
    QCheckBox* m_batches;
    QLabel* m_batchesHint;
    QCheckBox* m_variants;
    QLabel* m_variantsHint;
    TextFormField* m_axis1;
    TextFormField* m_axis2;
    QCheckBox* m_service;
    QLabel* m_serviceHint;
    QCheckBox* m_freePrice;
    QLabel* m_freePriceHint;
    QCheckBox* m_parts;
    QLabel* m_partsHint;
    QLabel* m_stockNote;
    SerialNumberCollector* m_collector;
    TextFormField* m_initialStock;
    TextFormField* m_minStock;
    PackagingModeHolder* m_stockMode;
    QCheckBox* m_serial;
    QLabel* m_serialHint;
    WholesalePriceFields* m_wholesale;
    CategoryFields* m_category;
    TextFormField* m_barcode;
    ExpiryDateRow* m_expiry;
    UnitOfMeasureField* m_unit;
    TextFormField* m_packagingSize;
    TextFormField* m_description;
    ProductPhotoField* m_photo;
    AppErrorText* m_errorLine;
    LoadingFilledButton* m_add;
    QPushButton* m_addAnother;
    QPushButton* m_finish;

    QStringList m_serialNumbers;
    QList<Product> m_existingProducts;
    // An empty m_existingProducts can mean either no products or not loaded yet, and this flag
    // tells the two apart.
    bool m_existingLoaded = false;
    DetecteurDeCodeDejaPris m_codeDetector;
    std::optional<ProductPhoto> m_photoPicked;
    QList<Product> m_series;
    std::optional<ProductCreationResult> m_result;
    std::optional<QString> m_error;
    bool m_saving = false;
    bool m_closing = false;
    // The start value matches the three load coroutines declared above, so a load added or removed
    // there has to change it too.
    int m_loadsLeft = 3;
};
