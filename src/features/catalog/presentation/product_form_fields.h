#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/custom_unit.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class DropdownFormField;
class QLabel;
class QPushButton;

// The drop-down that says whether a typed price is per retail sub-unit or per whole packaging; none when
// the choice does not apply to the unit and size.
DropdownFormField* packagingPriceModeField(const QString& label, const QString& mode,
    std::function<void(QString)> onChosen, std::optional<double> packagingSize, const QString& unitCode);
// The same for a quantity.
DropdownFormField* packagingUnitModeField(const QString& mode, std::function<void(QString)> onChosen,
    std::optional<double> packagingSize, const QString& unitCode,
    const QString& label = QStringLiteral("Saisir la quantité en"));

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
