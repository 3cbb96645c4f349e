#pragma once

#include "features/catalog/domain/product.h"
#include "shared/widgets/form_field.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Given the typed text trimmed (possibly empty), creates a product and completes with it, or with nothing.
using CreerProduit = std::function<QCoro::Task<std::optional<Product>>(QString)>;

// A searchable list of products in a bottom sheet, with an optional entry that creates a product not yet in
// the catalogue. Closes with the chosen or created Product.
class ProductPickerSheet : public QWidget
{
    Q_OBJECT
public:
    ProductPickerSheet(const QList<Product>& products, const QString& currency, const QString& title,
        CreerProduit onCreer = {}, QWidget* parent = nullptr);

    // Opens the sheet over `context`'s navigator; nothing when it is dismissed or there is no navigator.
    static QCoro::Task<std::optional<Product>> show(
        QWidget* context, QList<Product> products, QString currency, QString title, CreerProduit onCreer = {});

private:
    void render();
    QCoro::Task<> creer();

    QList<Product> m_products;
    QString m_currency;
    CreerProduit m_onCreer;
    QLineEdit* m_search;
    QPushButton* m_create = nullptr;
    QVBoxLayout* m_list;
};

// A form field whose value is a catalogue product: a tap opens the product picker sheet. The frame shows
// the product the screen gives (`showProduct`), which the screen keeps from the pick action.
class ProductPickerField : public FormField
{
    Q_OBJECT
public:
    struct Options
    {
        QString label = QStringLiteral("Produit");
        CreerProduit onCreer;
        QString sheetTitle = QStringLiteral("Choisir un produit");
        // The error of a value, empty when valid.
        std::function<QString(const std::optional<Product>&)> validator;
    };

    ProductPickerField(const QString& currency, const QString& key, std::function<void(const Product&)> onPicked,
        const QList<Product>& products, const std::optional<Product>& shown, Options options,
        QWidget* parent = nullptr);
    ProductPickerField(const QString& currency, const QString& key, std::function<void(const Product&)> onPicked,
        const QList<Product>& products, const std::optional<Product>& shown = std::nullopt, QWidget* parent = nullptr)
        : ProductPickerField(currency, key, std::move(onPicked), products, shown, Options {}, parent)
    {
    }

    const std::optional<Product>& value() const { return m_value; }
    // What the screen gives on its next build: the text follows it, and the value when it differs.
    void setShown(const std::optional<Product>& shown);
    void setProducts(const QList<Product>& products) { m_products = products; }

signals:
    void changed();

protected:
    QString validationError() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> pick();
    void elide();

    QString m_currency;
    std::function<void(const Product&)> m_onPicked;
    QList<Product> m_products;
    Options m_options;
    std::optional<Product> m_value;
    QPushButton* m_frame;
    QLabel* m_text;
    QString m_shownName;
};
