#pragma once

#include "shared/widgets/form_field.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class ListeEnColonnes;

// One product as the picker offers it; the caller keeps its own record in `payload` to have it back.
struct ProductPickerEntry
{
    QString id;
    QString name;
    // Shown at the right of the row (a price, a stock).
    QString shownText;
    // The texts a search looks in (the name, a barcode…).
    QStringList searchedTexts;
    QVariant payload;
};
Q_DECLARE_METATYPE(ProductPickerEntry)

// The entries one of whose searched texts contains the query (trimmed, compared as every search of the device
// compares, see plierPourRecherche), in the given order; a blank query keeps them all.
QList<ProductPickerEntry> filterPickerEntries(const QList<ProductPickerEntry>& entries, const QString& query);

// Given the typed text trimmed (possibly empty), creates a product and completes with it, or with nothing.
using CreerProduit = std::function<QCoro::Task<std::optional<ProductPickerEntry>>(QString)>;

// A searchable list of products in a bottom sheet, with an optional entry that creates a product not yet in
// the catalogue. Closes with the chosen or created entry.
class ProductPickerSheet : public QWidget
{
    Q_OBJECT
public:
    ProductPickerSheet(const QList<ProductPickerEntry>& entries, const QString& title, CreerProduit onCreer = {},
        QWidget* parent = nullptr);

    // Opens the sheet over `context`'s navigator; nothing when it is dismissed or there is no navigator.
    static QCoro::Task<std::optional<ProductPickerEntry>> show(
        QWidget* context, QList<ProductPickerEntry> entries, QString title, CreerProduit onCreer = {});

private:
    void render();
    QWidget* row(const ProductPickerEntry& entry);
    QCoro::Task<> creer();

    QList<ProductPickerEntry> m_entries;
    // The entries the search keeps, one row each.
    QList<ProductPickerEntry> m_shown;
    CreerProduit m_onCreer;
    QLineEdit* m_search;
    QPushButton* m_create = nullptr;
    ListeEnColonnes* m_list;
    QLabel* m_empty;
};

// A form field whose value is a catalogue product: a tap opens the product picker sheet. The frame shows
// the product the screen gives (`setShown`), which the screen keeps from the pick action.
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
        std::function<QString(const std::optional<ProductPickerEntry>&)> validator;
    };

    ProductPickerField(const QString& key, std::function<void(const ProductPickerEntry&)> onPicked,
        const QList<ProductPickerEntry>& entries, const std::optional<ProductPickerEntry>& shown, Options options,
        QWidget* parent = nullptr);
    ProductPickerField(const QString& key, std::function<void(const ProductPickerEntry&)> onPicked,
        const QList<ProductPickerEntry>& entries, const std::optional<ProductPickerEntry>& shown = std::nullopt,
        QWidget* parent = nullptr)
        : ProductPickerField(key, std::move(onPicked), entries, shown, Options {}, parent)
    {
    }

    const std::optional<ProductPickerEntry>& value() const { return m_value; }
    // What the screen gives on its next build: the text follows it, and the value when it differs.
    void setShown(const std::optional<ProductPickerEntry>& shown);
    void setEntries(const QList<ProductPickerEntry>& entries) { m_entries = entries; }

signals:
    void changed();

protected:
    QString validationError() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> pick();
    void elide();

    std::function<void(const ProductPickerEntry&)> m_onPicked;
    QList<ProductPickerEntry> m_entries;
    Options m_options;
    std::optional<ProductPickerEntry> m_value;
    QPushButton* m_frame;
    QLabel* m_text;
    QString m_shownName;
};
