/*
 * Asks the cashier for a number or a choice in dialogs that close through the Navigator with their
 * result. CounterNumberDialog holds the common path: submit runs the check it was given, reads the
 * number, passes it through accepted and closes with it, while ask shows the dialog and turns the
 * closing value into an optional. The free-price dialog supplies only its texts and a check. The
 * quantity dialog also overrides accepted, so that what it checks and what it returns go through
 * the same conversion to retail units.
 */
#include "features/sales/presentation/counter_dialogs.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/catalog/domain/tolerance_de_stock.h"
#include "features/catalog/domain/units_of_measure.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* ligneCounterDialogs(const QString& text, const QString& name)
{
    auto* label = wrappingLabel(text);
    label->setObjectName(name);
    return label;
}

} // namespace

CounterNumberDialog::CounterNumberDialog(const QString& title, const QString& label, const QString& initial,
    const QString& help, const QString& actionLabel, Check check, QWidget* parent)
    : AppDialog(title, parent), m_check(std::move(check))
{
    setObjectName(QStringLiteral("dialogue-nombre"));
    content()->addWidget(ligneCounterDialogs(label, QStringLiteral("nombre-libelle")));
    m_field = new QLineEdit(initial);
    m_field->setObjectName(QStringLiteral("nombre-saisi"));
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    content()->addWidget(m_field);
    m_help = ligneCounterDialogs(QString(), QStringLiteral("nombre-aide"));
    content()->addWidget(m_help);
    // Called once the label is in the layout: a label with no parent, made visible, would open as
    // a window of its own.
    setHelp(help);
    m_error = ligneCounterDialogs(QString(), QStringLiteral("nombre-erreur"));
    setTextColor(m_error, AppColors::error);
    m_error->hide();
    content()->addWidget(m_error);
    QPushButton* cancel = addButton(QStringLiteral("Annuler"));
    QPushButton* ok = addButton(actionLabel, true);
    ok->setObjectName(QStringLiteral("nombre-valider"));
    // Closes with no value, which ask reports as nothing.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    connect(ok, &QPushButton::clicked, this, &CounterNumberDialog::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &CounterNumberDialog::submit);
    m_field->setFocus();
}

// An empty help hides its line, so that it takes no room under the field.
void CounterNumberDialog::setHelp(const QString& help)
{
    m_help->setText(help);
    m_help->setVisible(!help.isEmpty());
}

void CounterNumberDialog::submit()
{
    // A message from the check keeps the dialog open with the typed text in place, ready to be
    // corrected.
    const QString problem = m_check(m_field->text());
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        return;
    }
    // The check gives back only a message, so the text is read again for its number. If a check
    // accepts a text that cannot be read as one, the dialog simply stays open.
    const std::optional<double> typed = lireNombreSaisi(m_field->text());
    if (!typed)
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, accepted(*typed));
}

QCoro::Task<std::optional<double>> CounterNumberDialog::ask(QWidget* context, CounterNumberDialog* dialog)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        // ask takes the dialog over: with no navigator to show it, it is deleted here and the
        // caller gets the same answer as for a dismissal. The caller must not use its pointer
        // afterwards.
        delete dialog;
        co_return std::nullopt;
    }
    // The pointer turns null if the field is destroyed while the dialog is being shown, and the
    // focus is then left alone.
    QPointer<QLineEdit> field(dialog->m_field);
    auto asking = navigator->showDialog(dialog);
    if (field)
        field->setFocus();
    const QVariant result = co_await std::move(asking);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toDouble();
}

SharedCodeDialog::SharedCodeDialog(const QString& code, const QStringList& choices, QWidget* parent)
    : AppDialog(QStringLiteral("Plusieurs produits partagent ce code"), parent)
{
    setObjectName(QStringLiteral("code-partage"));
    content()->addWidget(ligneCounterDialogs(QStringLiteral("Le code ") + code + QStringLiteral(" correspond à ")
            + QString::number(choices.size())
            + QStringLiteral(" produits. Choisissez celui qu'il vous faut, puis corrigez les fiches en double dès que "
                             "possible."),
        QStringLiteral("code-partage-texte")));
    // The result is the position in choices, so the caller must keep its own list in the same
    // order to find the product again.
    for (int i = 0; i < choices.size(); ++i) {
        auto* option = new QPushButton(literalButtonText(choices[i]));
        option->setObjectName(QStringLiteral("code-choix-") + QString::number(i));
        option->setFlat(true);
        connect(option, &QPushButton::clicked, this, [this, i] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->close(this, i);
        });
        content()->addWidget(option);
    }
}

ForfaitPromptDialog::ForfaitPromptDialog(
    const QString& name, const QString& currency, double initialAmount, const QString& actionLabel)
    : CounterNumberDialog(name, QStringLiteral("Montant (") + deviseEcrite(currency) + QStringLiteral(")"),
        initialAmount > 0 ? formatAmountForInput(initialAmount) : QString(),
        QStringLiteral("Montant convenu avec le client."),
        actionLabel.isEmpty() ? QStringLiteral("Ajouter") : actionLabel, [](const QString& text) {
            // Unreadable text, 0 and negative numbers all get the same message; 0.5 passes. The
            // field starts empty when the initial amount is 0 or less, so confirming it untouched
            // is refused as well.
            const std::optional<double> value = lireNombreSaisi(text);
            return value && *value > 0 ? QString() : QStringLiteral("Entrez un montant valide.");
        })
{
    // Replaces the name the base constructor has just set.
    setObjectName(QStringLiteral("dialogue-forfait"));
}

// The constructor and resolveRetailQuantity both ask here, so the packaging choice is offered
// under the same condition that makes it count.
bool QuantityPromptDialog::offersPackagingChoice(std::optional<double> packagingSize, const QString& unit)
{
    // A size of 0 would turn every packaging into nothing.
    return unitAllowsRetailSplitting(unit) && packagingSize && *packagingSize > 0;
}

// In "PACKAGE" mode with a size of 12, typing 2 gives 24. When the unit or the size does not offer
// the choice, the mode is ignored and the number comes back as typed.
double QuantityPromptDialog::resolveRetailQuantity(
    const QString& mode, std::optional<double> packagingSize, const QString& unit, double number)
{
    if (mode == QStringLiteral("PACKAGE") && offersPackagingChoice(packagingSize, unit))
        return number * *packagingSize;
    return number;
}

std::optional<QString> QuantityPromptDialog::validateRetailQuantity(const QString& mode,
    std::optional<double> packagingSize, const QString& text, const QString& unit, bool allowZero,
    std::optional<double> maxQuantity)
{
    const std::optional<double> number = lireNombreSaisi(text);
    // 0 passes only with allowZero; a negative number or unreadable text is refused in both cases.
    if (!number || (allowZero ? *number < 0 : *number <= 0))
        return allowZero ? QStringLiteral("Entrez une quantité valide (0 ou plus).")
                         : QStringLiteral("Entrez une quantité valide.");
    // The tests below judge the converted quantity, not the typed one. For a unit sold in whole
    // numbers, 0.5 of a packaging of 12 gives 6 and passes, while 0.5 of a packaging of 5 gives
    // 2.5 and is refused.
    const double quantity = resolveRetailQuantity(mode, packagingSize, unit, *number);
    if (!effectiveQuantityAllowsDecimal(packagingSize, unit) && hasFractionalPart(quantity)) {
        const std::optional<QString> retail = retailUnitLabelFor(unit);
        if (mode == QStringLiteral("PACKAGE") && retail)
            return QStringLiteral("Cette quantité ne correspond pas à un nombre entier de ") + *retail
                + QStringLiteral("(s) une fois convertie.");
        return QStringLiteral("Cette unité ne permet pas de quantité décimale.");
    }
    // The limit is in retail units, like the converted quantity; with no limit given, the stock is
    // not looked at.
    if (maxQuantity && depasseLeStock(quantity, *maxQuantity))
        return QStringLiteral("Stock insuffisant : il ne reste que ") + formatQuantity(*maxQuantity)
            + QStringLiteral(" en stock.");
    return std::nullopt;
}

QuantityPromptDialog::QuantityPromptDialog(const Product& product, std::optional<double> maxQuantity, QWidget* parent)
    : CounterNumberDialog(
        product.name, QStringLiteral("Quantité à ajouter au panier"), QStringLiteral("1"), QString(),
        QStringLiteral("Ajouter"),
        [this, maxQuantity](const QString& text) {
            // The base receives this function before m_mode and m_product exist. That works
            // because it is only stored there and first runs in submit, so the base constructor
            // must never call the check. No message becomes an empty string, which is how a Check
            // says the text is valid.
            return validateRetailQuantity(
                m_mode, m_product.packagingSize, text, m_product.unitOfMeasure, false, maxQuantity)
                .value_or(QString());
        },
        parent),
      m_product(product)
{
    setObjectName(QStringLiteral("dialogue-quantite"));
    // Without the choice m_modes stays null and the mode stays "RETAIL" for the life of the
    // dialog.
    if (offersPackagingChoice(product.packagingSize, product.unitOfMeasure)) {
        const QString unit = unitLabelFor(product.unitOfMeasure);
        const QString retail = retailUnitLabelFor(product.unitOfMeasure).value_or(QString());
        m_modes = new QComboBox;
        m_modes->setObjectName(QStringLiteral("vendre-en"));
        m_modes->setAccessibleName(QStringLiteral("Vendre en"));
        m_modes->addItem(retail + QStringLiteral(" (au détail)"), QStringLiteral("RETAIL"));
        m_modes->addItem(unit + QStringLiteral(" entier (= ") + formatQuantity(*product.packagingSize)
                + QStringLiteral(" ") + retail + QStringLiteral(")"),
            QStringLiteral("PACKAGE"));
        // Connected after the items are added, because adding the first one selects it and would
        // already call setMode. That first item is "RETAIL", the same as the initial m_mode.
        connect(m_modes, &QComboBox::currentIndexChanged, this, [this] { setMode(m_modes->currentData().toString()); });
        // Positions 0 and 1 put the choice above the label and field that the base constructor has
        // already added.
        content()->insertWidget(
            0, ligneCounterDialogs(QStringLiteral("Vendre en"), QStringLiteral("vendre-en-libelle")));
        content()->insertWidget(1, m_modes);
    }
    // The mode does not change here, but the field's keyboard hint and the help, passed empty to
    // the base, are set from it.
    setMode(m_mode);
}

// A packaging can be typed as a fraction even when the retail unit must be whole, since half of 12
// is 6. Whether the result is whole is left to validateRetailQuantity.
bool QuantityPromptDialog::allowsDecimal() const
{
    return m_mode == QStringLiteral("PACKAGE")
        || effectiveQuantityAllowsDecimal(m_product.packagingSize, m_product.unitOfMeasure);
}

void QuantityPromptDialog::setMode(const QString& mode)
{
    m_mode = mode;
    const bool decimals = allowsDecimal();
    // The hint only suggests a keyboard; it filters nothing, so the check still has to refuse a
    // decimal typed anyway.
    field()->setInputMethodHints(decimals ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    setHelp(decimals ? QStringLiteral("Quantité décimale acceptée, ex. 2,5") : QString());
}

// Applies the conversion the check used, so the number returned is the one compared with the
// stock: 2 packagings of 12 come back as 24.
double QuantityPromptDialog::accepted(double typed) const
{
    return resolveRetailQuantity(m_mode, m_product.packagingSize, m_product.unitOfMeasure, typed);
}

#include "moc_counter_dialogs.cpp"
