/*
 * Builds one row of the guided inventory from a product, its counted state and the text already
 * typed. The product's own traits decide how it is counted, so the row ends either in an icon, for
 * a product handled through the tap, or in a control used on the spot. It keeps no result of its
 * own: taps, typed text and validation all leave through the callbacks it was given.
 */
#include "features/inventory/presentation/ligne_d_inventaire.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/inventory/domain/inventaire_guide.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QLabel* iconeDInventaire(AppIcon icon, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    return label;
}

LigneDInventaire::LigneDInventaire(
    const Product& p, bool compte, const QString& saisie, GestesDeLigneDInventaire gestes)
    : CarteATaper(gestes.ouvrir)
{
    const QString id = p.id;
    setObjectName(QStringLiteral("ligne-inventaire-") + id);
    auto* layout = new QHBoxLayout;
    // The object name changes with the state as well as the icon, so a lookup by name also tells
    // whether the product is counted.
    QLabel* state = compte ? iconeDInventaire(AppIcon::checkCircle, QColor(0x2e, 0x7d, 0x32))
                           : iconeDInventaire(AppIcon::cancel, AppColors::onSurfaceVariant);
    state->setObjectName(compte ? QStringLiteral("compte-") + id : QStringLiteral("non-compte-") + id);
    layout->addWidget(state);
    auto* texts = new QVBoxLayout;
    QLabel* name = styledLabel(p.name, TextRole::titleSmall);
    name->setWordWrap(true);
    texts->addWidget(name);
    QLabel* line = styledLabel(ligneDuProduitAInventorier(p), TextRole::bodySmall, AppColors::onSurfaceVariant);
    line->setWordWrap(true);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    // The order settles products with several traits: one with both variants and batches gets the
    // chevron, not the information icon. These first two kinds have no control of their own and
    // rely on the tap on the row.
    if (p.variantAxis1Label || p.composed) {
        layout->addWidget(iconeDInventaire(AppIcon::chevronRight, AppColors::onSurfaceVariant));
    } else if (p.tracksBatches) {
        layout->addWidget(iconeDInventaire(AppIcon::info, AppColors::onSurfaceVariant));
    } else if (p.tracksSerialNumbers) {
        auto* scan = new QPushButton(appIcon(AppIcon::qrCode, AppColors::primary), QStringLiteral("Scanner"));
        scan->setObjectName(QStringLiteral("scanner-") + id);
        connect(scan, &QPushButton::clicked, this, gestes.valider);
        layout->addWidget(scan);
    } else {
        auto* field = new QLineEdit(saisie);
        field->setObjectName(QStringLiteral("compte-saisi-") + id);
        field->setPlaceholderText(QStringLiteral("Compté"));
        field->setAccessibleName(QStringLiteral("Compté"));
        field->setMinimumWidth(72);
        field->setMaximumWidth(100);
        // A hint for on-screen keyboards only; it does not check the text that reaches `saisie`.
        field->setInputMethodHints(effectiveQuantityAllowsDecimal(p.packagingSize, p.unitOfMeasure)
                ? Qt::ImhFormattedNumbersOnly
                : Qt::ImhDigitsOnly);
        // textEdited fires for the user's typing and not for text set by code, so the starting
        // text is never reported as a new entry.
        connect(field, &QLineEdit::textEdited, this, gestes.saisie);
        connect(field, &QLineEdit::returnPressed, this, gestes.valider);
        layout->addWidget(field);
        auto* check = new QToolButton;
        check->setObjectName(QStringLiteral("valider-compte-") + id);
        check->setIcon(appIcon(AppIcon::checkCircle, AppColors::primary));
        check->setToolTip(QStringLiteral("Valider ce comptage"));
        connect(check, &QToolButton::clicked, this, gestes.valider);
        layout->addWidget(check);
    }
    body()->addLayout(layout);
}
