#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class Form;
class LoadingFilledButton;
class QLabel;
class QVBoxLayout;
class TextFormField;

// What the part's form changes: barcode (none when blank), name, quantity per complete unit, price alone.
struct ChangementDeMorceau
{
    std::optional<QString> code;
    QString nom;
    double parUnite = 1;
    double prix = 0;
};

// The form that changes one part; none when cancelled.
class DialogueModification
{
public:
    static QCoro::Task<std::optional<ChangementDeMorceau>> show(
        QWidget* context, ProductPart part, QString currency, QString productName);
};

// A product sold whole and piece by piece: the declaration of its parts, or the parts with their stock and
// their actions. Closes with true after a declaration.
class ProductPartsScreen : public QWidget
{
    Q_OBJECT
public:
    ProductPartsScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent = nullptr);

    QList<ProductPart> parts() const { return m_parts; }
    QString errorText() const { return m_error.value_or(QString()); }

signals:
    void chargementTermine();
    void actionTerminee();

private:
    struct LigneMorceau
    {
        TextFormField* name;
        TextFormField* price;
        TextFormField* barcode;
    };

    QCoro::Task<> load();
    QCoro::Task<> lireLeCache();
    QCoro::Task<> lireLesCodesDesAutresMorceaux();
    QCoro::Task<> enregistrer();
    QCoro::Task<> actions(ProductPart part);
    QCoro::Task<> appeler(QCoro::Task<ProductPart> action, QString message);
    QCoro::Task<> basculerActivation(ProductPart part);
    QCoro::Task<> modifier(ProductPart part);
    QCoro::Task<> corrigerStock(ProductPart part);
    void snack(const QString& text);
    void render();
    QWidget* buildDeclaration();
    QWidget* buildExisting();
    void addRow();
    QString sousTitre(const ProductPart& part) const;
    QString refusDuCode(int row) const;

    ProviderContainer& m_container;
    Shop m_shop;
    Product m_product;
    QList<ProductPart> m_parts;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    QHash<QString, QString> m_autresCodes;
    QList<LigneMorceau> m_rows;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    // The declaration form, kept while it is shown so that what is typed survives a reload.
    QWidget* m_declaration = nullptr;
    Form* m_form = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    TextFormField* m_complets = nullptr;
    QLabel* m_errorLabel = nullptr;
    LoadingFilledButton* m_save = nullptr;
};
