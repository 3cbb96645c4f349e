#include "features/sales/presentation/counter_pickers.h"

#include "core/formatting/money_format.h"
#include "design/app_theme.h"
#include "shared/widgets/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

double leftOf(const ProductPart& part, const QHash<QString, double>& partsInCart, double completeInCart)
{
    return part.currentStock - partsInCart.value(part.id) - completeInCart * part.quantityPerUnit;
}

// One choice: title, subtitle and price; a row with nothing left is disabled and struck through.
QPushButton* ligneDeChoix(const QString& key, const QString& title, const QString& subtitle, const QString& price,
    bool available, QWidget* sheet, const QVariant& result)
{
    auto* row = new QPushButton(title + QStringLiteral("\n") + subtitle + QStringLiteral("    ") + price);
    row->setObjectName(key);
    row->setEnabled(available);
    row->setMinimumHeight(52);
    row->setStyleSheet(QStringLiteral("text-align:left; padding:6px 12px;"));
    QFont font = row->font();
    font.setStrikeOut(!available);
    row->setFont(font);
    QObject::connect(row, &QPushButton::clicked, sheet, [sheet, result] {
        if (Navigator* navigator = Navigator::of(sheet))
            navigator->close(sheet, result);
    });
    return row;
}

QVBoxLayout* enTete(QWidget* sheet, const QString& title, const QString& subtitle)
{
    auto* layout = new QVBoxLayout(sheet);
    auto* name = new QLabel(title);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    if (!subtitle.isEmpty())
        layout->addWidget(new QLabel(subtitle));
    return layout;
}

} // namespace

VariantPickerSheet::VariantPickerSheet(const Product& product, const QList<ProductVariant>& variants,
    const QHash<QString, double>& inCart, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variant-picker"));
    QStringList axes;
    for (const auto& axis : { product.variantAxis1Label, product.variantAxis2Label })
        if (axis && !axis->trimmed().isEmpty())
            axes.append(*axis);
    QVBoxLayout* layout
        = enTete(this, product.name, axes.isEmpty() ? QString() : QStringLiteral("Choisir : ") + axes.join(" / "));
    for (const ProductVariant& variant : variants) {
        const double left = variant.currentStock - inCart.value(variant.id);
        layout->addWidget(ligneDeChoix(QStringLiteral("variante-") + variant.id, variant.label(),
            left > 0 ? formatQuantity(left) + QStringLiteral(" en stock") : QStringLiteral("Rupture"),
            formatMoneyForDocument(variant.salePrice, variant.currency), left > 0, this, QVariant::fromValue(variant)));
    }
    layout->addStretch();
}

double ensemblesAssemblables(
    const QList<ProductPart>& parts, const QHash<QString, double>& partsInCart, double completeInCart)
{
    if (parts.isEmpty())
        return 0;
    std::optional<double> smallest;
    for (const ProductPart& part : parts) {
        if (!part.active)
            return 0;
        const double count = part.quantityPerUnit > 0
            ? std::floor(leftOf(part, partsInCart, completeInCart) / part.quantityPerUnit)
            : 0;
        smallest = smallest ? std::min(*smallest, count) : count;
    }
    return *smallest;
}

PartPickerSheet::PartPickerSheet(const Product& product, const QList<ProductPart>& parts,
    const QHash<QString, double>& partsInCart, double completeInCart, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("part-picker"));
    QVBoxLayout* layout = enTete(this, product.name, QStringLiteral("Vendre l’ensemble, ou un morceau seul ?"));
    const double sets = ensemblesAssemblables(parts, partsInCart, completeInCart);
    QString reason;
    if (sets <= 0) {
        bool anyActive = false;
        bool allEmpty = true;
        QStringList missing;
        for (const ProductPart& part : parts) {
            const double left = leftOf(part, partsInCart, completeInCart);
            if (part.active) {
                anyActive = true;
                allEmpty = allEmpty && left <= 0;
            }
            if (!part.active || part.quantityPerUnit <= 0 || left < part.quantityPerUnit)
                missing.append(part.name);
        }
        if (anyActive && allEmpty)
            reason = QStringLiteral("Rupture");
        else if (!missing.isEmpty())
            reason = QStringLiteral("Il manque : ") + missing.join(", ");
        else
            reason = QStringLiteral("Il manque un morceau");
    }
    layout->addWidget(ligneDeChoix(QStringLiteral("partie-complet"), product.name + QStringLiteral(" complet"),
        sets > 0 ? formatQuantity(sets) + QStringLiteral(" assemblables") : reason,
        formatMoneyForDocument(product.salePrice, product.currency), sets > 0, this,
        QVariant::fromValue(PartChoice {})));
    for (const ProductPart& part : parts) {
        if (!part.active)
            continue;
        const double left = leftOf(part, partsInCart, completeInCart);
        layout->addWidget(ligneDeChoix(QStringLiteral("partie-") + part.id, part.name + QStringLiteral(" seul"),
            left > 0 ? formatQuantity(left) + QStringLiteral(" en stock") : QStringLiteral("Rupture"),
            formatMoneyForDocument(part.salePrice, product.currency), left > 0, this,
            QVariant::fromValue(PartChoice { part })));
    }
    layout->addStretch();
}
