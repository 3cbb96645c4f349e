#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/custom_unit.h"
#include "features/catalog/domain/product.h"
#include "platform/errors/issue_d_action.h"
#include "shared/widgets/dropdown_form_field.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <optional>

class CatalogRepository;
class QLabel;
class QToolButton;
class TextFormField;
struct ProductPhoto;

// The pieces that the product creation form and the product edit screen share.

// A help text in small grey type under an input of a product form.
QLabel* productFormHint(const QString& text);
// A named text input of a product form, holding `text`.
TextFormField* productTextField(const QString& label, const QString& key, const QString& text = {});
// A typed price: "Entrez un prix valide." when it does not read or is negative; blank passes when optional.
QString typedPriceError(const QString& text, bool optional);
// A typed stock quantity: `message` when it does not read or is negative, and a fraction only where the unit
// takes decimals (the number as typed, before any packaging conversion).
QString typedStockError(const QString& text, bool decimalsAllowed, const QString& message);
// The trimmed text, none when blank.
std::optional<QString> trimmedOrNone(const QString& text);
// The purchase price's label and hint: a service's cost, else the purchase price, in the shop's currency.
void labelPurchasePrice(TextFormField* field, bool service, const QString& currency);
// The barcode's warning when another product carries it; a warning only, it never stops a save.
void warnOfTakenBarcode(TextFormField* barcode, const std::optional<Product>& holder);
// Sends a product's picked photo; when it could not go, the sentence for the snack bar after `saved`
// ("Produit enregistré", "Produit modifié"), else none.
QCoro::Task<std::optional<QString>> sendProductPhoto(
    CatalogRepository& catalog, ProductPhoto photo, QString productId, QString shopId, QString saved);

// The product's expiry date: the day, a calendar to pick one (today at the earliest) and, while a day is
// set, a button that clears it.
class ExpiryDateRow : public QWidget
{
    Q_OBJECT
public:
    ExpiryDateRow(ProviderContainer& container, std::optional<QDateTime> date, QWidget* parent = nullptr);
    std::optional<QDateTime> date() const { return m_date; }
    void clear();

signals:
    void changed();

private:
    QCoro::Task<> pick();
    void render();

    ProviderContainer& m_container;
    std::optional<QDateTime> m_date;
    QLabel* m_text;
    QToolButton* m_clear;
};

// The unit of measure: the built-in units, the organisation's own, the product's unit when neither lists
// it, and "+ Ajouter une unité..." which creates one and chooses it.
class UnitOfMeasureField : public DropdownFormField
{
    Q_OBJECT
public:
    UnitOfMeasureField(ProviderContainer& container, QString organizationId, QString unit, QWidget* parent = nullptr);
    QString unit() const { return m_unit; }
    // Reads the organisation's units; a failure keeps the list as it is.
    QCoro::Task<> loadCustomUnits();

signals:
    // The unit, or what it means, changed.
    void unitChanged();

private:
    QCoro::Task<> addCustomUnit();
    void setItems();

    ProviderContainer& m_container;
    QString m_organizationId;
    QString m_unit;
    QList<CustomUnit> m_customUnits;
};

// The category: the drop-down "Catégorie / rayon" over the shop's options, and under "Autres" the custom
// category with its help text. Starts on the product's category.
class CategoryFields : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryFields(std::optional<QString> category, QWidget* parent = nullptr);
    QString value() const { return m_value; }
    const QStringList& options() const { return m_options; }
    TextFormField* custom() const { return m_custom; }
    // Chooses an option as the user would.
    void choose(const QString& value);
    // The category to store: the option, or under "Autres" the custom text (none when blank).
    std::optional<QString> category() const;
    // Reads the shop's categories into the options; until the user chose, the product's category is placed
    // again among them. A failure keeps the defaults.
    QCoro::Task<> loadShopCategories(ProviderContainer& container, QString shopId);

signals:
    void changed();

private:
    void showChoices();
    void render();

    std::optional<QString> m_category;
    QStringList m_options;
    QString m_value;
    bool m_picked = false;
    DropdownFormField* m_dropdown;
    TextFormField* m_custom;
    QLabel* m_help;
};
