#pragma once

#include "core/scan/detecteur_de_douchette.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"
#include "features/inventory/domain/serial_unit.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QWidget>
#include <optional>

class Clock;
class ClockTimer;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What the part picker answers: one part sold alone, or none for the complete set.
struct PartChoice
{
    std::optional<ProductPart> part;
};
Q_DECLARE_METATYPE(PartChoice)
Q_DECLARE_METATYPE(ProductVariant)

// The variants of one product with what is left of each once the cart is counted. Closes its sheet with
// the chosen ProductVariant; a variant with nothing left cannot be chosen.
class VariantPickerSheet : public QWidget
{
    Q_OBJECT
public:
    VariantPickerSheet(const Product& product, const QList<ProductVariant>& variants,
        const QHash<QString, double>& inCart, QWidget* parent = nullptr);
};

// Complete sets that can still be assembled from what is left of each part alone.
double ensemblesAssemblables(
    const QList<ProductPart>& parts, const QHash<QString, double>& partsInCart, double completeInCart);

// For a composed product: the complete set, or one of its active parts sold alone. Closes its sheet with
// a PartChoice.
class PartPickerSheet : public QWidget
{
    Q_OBJECT
public:
    PartPickerSheet(const Product& product, const QList<ProductPart>& parts, const QHash<QString, double>& partsInCart,
        double completeInCart, QWidget* parent = nullptr);
};

// The serial number of the unit to sell, read by the scanner, typed or tapped in the list. Closes its dialog
// with the stored serial number (text); a scanned code that matches no unit only filters the list.
class SerialUnitPickerDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int checkDelayMs = 150;

    SerialUnitPickerDialog(
        const QString& title, const QList<SerialUnit>& units, Clock& clock, QWidget* parent = nullptr);

private:
    void surTexteChange(const QString& text);
    void check(const QString& text, bool explain);
    void renderUnits();
    void choose(const QString& serialNumber);

    QList<SerialUnit> m_units;
    QString m_filter;
    DetecteurDeDouchette m_detecteur;
    ClockTimer* m_checkTimer;
    QLineEdit* m_field;
    QLabel* m_error;
    QLabel* m_count;
    QVBoxLayout* m_list;
    bool m_closed = false;
};
