#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/custom_unit.h"
#include "features/catalog/domain/packaging_rules.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class DropdownFormField;
class QLabel;
class QPushButton;
class TextFormField;

// The drop-down that says whether a typed price is per retail sub-unit or per whole packaging; none when
// the choice does not apply to the unit and size.
DropdownFormField* packagingPriceModeField(const QString& label, const QString& mode,
    std::function<void(QString)> onChosen, std::optional<double> packagingSize, const QString& unitCode);
// The same for a quantity.
DropdownFormField* packagingUnitModeField(const QString& mode, std::function<void(QString)> onChosen,
    std::optional<double> packagingSize, const QString& unitCode,
    const QString& label = QStringLiteral("Saisir la quantité en"));

// The packaging a product form holds now: the size typed (none when unreadable) and the unit chosen.
struct ProductFormPackaging
{
    std::optional<double> size;
    QString unit;
};

// The place of one packaging mode drop-down in a product form, remade for the current packaging: empty
// where the choice does not apply or is not offered.
class PackagingModeHolder : public QWidget
{
public:
    enum class Kind { price, quantity };
    PackagingModeHolder(
        Kind kind, QString label, QString mode, std::function<void()> onChosen = {}, QWidget* parent = nullptr);
    QString mode() const { return m_mode; }
    void rebuild(const ProductFormPackaging& packaging, bool offered = true);

private:
    Kind m_kind;
    QString m_label;
    QString m_mode;
    std::function<void()> m_onChosen;
};

// The wholesale block of a product form, as wholesalePriceFields builds it.
class WholesalePriceFields : public QWidget
{
public:
    QString mode() const { return m_mode->mode(); }
    // Both inputs read in the retail unit, both or neither.
    WholesaleInput input() const;
    void clear();
    // Follows the packaging: the mode drop-down, and the unit in the quantity's label and hint.
    void refresh();

private:
    friend WholesalePriceFields* wholesalePriceFields(QString, std::optional<double>, std::optional<double>,
        std::function<ProductFormPackaging()>, std::function<std::optional<double>()>, std::function<void()>);
    explicit WholesalePriceFields(std::function<ProductFormPackaging()> packaging);

    std::function<ProductFormPackaging()> m_packaging;
    PackagingModeHolder* m_mode = nullptr;
    TextFormField* m_price = nullptr;
    TextFormField* m_minQuantity = nullptr;
};

// The controls of the wholesale block, in order: its heading and hint, the mode that governs both inputs, the
// price and the quantity it starts from. `packaging` gives the form's packaging now, `retailPrice` its retail
// price per retail unit (none while unreadable); `onModeChosen` runs after a new mode is chosen.
WholesalePriceFields* wholesalePriceFields(QString mode, std::optional<double> price, std::optional<double> minQuantity,
    std::function<ProductFormPackaging()> packaging, std::function<std::optional<double>()> retailPrice,
    std::function<void()> onModeChosen);

// A photo and its type, as picked for a product.
struct ProductPhoto
{
    QByteArray bytes;
    QString contentType;
};

// The product's photo in a form: add, replace or remove it. Removing only reports none.
class ProductPhotoField : public QWidget
{
    Q_OBJECT
public:
    ProductPhotoField(std::function<void(std::optional<ProductPhoto>)> onChanged,
        std::optional<QByteArray> currentPhoto, QWidget* parent = nullptr);
    void setCurrentPhoto(std::optional<QByteArray> bytes);
    std::optional<QByteArray> shownPhoto() const;

private:
    QCoro::Task<> pick();
    void render();

    std::function<void(std::optional<ProductPhoto>)> m_onChanged;
    std::optional<QByteArray> m_current;
    std::optional<QByteArray> m_picked;
    bool m_removed = false;
    QLabel* m_picture;
    QPushButton* m_add;
    QPushButton* m_replace;
    QPushButton* m_remove;
};

// Asks for a new custom unit of the organisation and creates it; none when cancelled.
QCoro::Task<std::optional<CustomUnit>> showAddCustomUnitDialog(
    QWidget* context, ProviderContainer& container, QString organizationId);
