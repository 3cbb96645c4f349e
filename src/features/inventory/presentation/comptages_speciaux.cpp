/*
 * Runs the two counts that a plain quantity field can't handle: complete units of a product also
 * sold in parts, and units followed by serial number. Each is a coroutine that asks through a
 * dialog, waits for the answer and turns it into a small result struct, with nullopt for a
 * cancelled count. The first only reports what the user chose and leaves recording to its caller;
 * the second also hands the scanned list to the repository before it returns.
 */
#include "features/inventory/presentation/comptages_speciaux.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_typography.h"
#include "features/inventory/data/inventory_repository.h"
#include "features/inventory/presentation/serial_inventory_dialog.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/zone_defilante.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

// Refuses in two steps, each with its own message: first text that is no number or is below zero,
// then a fraction. So "-1" gets the first message, "2.5" the second, and 0 passes, since an empty
// shelf is a valid count.
std::optional<QString> validerEnsemblesComplets(const QString& texte)
{
    const std::optional<double> value = lireNombreSaisi(texte);
    if (!value || *value < 0)
        return QStringLiteral("Entrez un nombre valide (0 ou plus).");
    if (*value != std::floor(*value))
        return QStringLiteral("Un ensemble complet se compte à l'unité.");
    return std::nullopt;
}

QCoro::Task<std::optional<ResultatEnsembles>> showCompleteUnitsCountDialog(
    QWidget* context, QString texteInitial, Product product)
{
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(product.name);
    dialog->setObjectName(QStringLiteral("dialogue-ensembles-complets"));
    dialog->setMaximumWidth(560);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* explanation = styledLabel(
        QStringLiteral("Ce produit se vend aussi en morceaux. Comptez les ensembles COMPLETS que vous avez en rayon."),
        TextRole::bodySmall);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    auto* field = new TextFormField(product.name + QStringLiteral(" complets comptés"));
    field->setObjectName(QStringLiteral("ensembles-comptes"));
    field->setText(texteInitial);
    field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The field takes an empty string as "no error", so the nullopt of a valid text is turned into
    // one here.
    field->setValidator([](const QString& text) { return validerEnsemblesComplets(text).value_or(QString()); });
    column->addWidget(field);
    for (const auto& [name, excess] : product.orphanParts()) {
        QLabel* orphan = styledLabel(QStringLiteral("+ ") + formatQuantity(excess) + QLatin1Char(' ') + name.toLower()
                + QStringLiteral(" seul, non recompté ici"),
            TextRole::bodySmall);
        orphan->setObjectName(QStringLiteral("morceau-orphelin"));
        column->addWidget(orphan);
    }
    auto* scroll = zoneDefilante(form);
    dialog->content()->addWidget(scroll);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("ensembles-annuler"));
    QPushButton* parts = dialog->addButton(QStringLiteral("Compter les morceaux"));
    parts->setObjectName(QStringLiteral("ensembles-vers-morceaux"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Valider"), true);
    ok->setObjectName(QStringLiteral("ensembles-valider"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QObject::connect(parts, &QPushButton::clicked, dialog,
        [dialog] { Navigator::of(dialog)->close(dialog, QStringLiteral("versLesMorceaux")); });
    // The dialog stays open while the text is refused. Once it is valid, the number is whole and
    // converts to int without losing a fraction.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, field] {
        if (field->validate())
            Navigator::of(dialog)->close(dialog, int(lireNombreSaisi(field->text()).value_or(0)));
    });
    QObject::connect(field->edit(), &QLineEdit::returnPressed, ok, &QPushButton::click);
    auto asking = navigator->showDialog(dialog);
    // The focus has to be set before the wait below, which lasts until the dialog is closed.
    field->edit()->setFocus();
    const QVariant answer = co_await std::move(asking);
    if (!answer.isValid())
        co_return std::nullopt;
    // The type of the answer tells the buttons apart: a string for the parts, an int for a count.
    // This test must come before toInt, which would turn the string into 0 and so into a count of
    // zero units.
    if (answer.typeId() == QMetaType::QString)
        co_return ResultatEnsembles { ComptageEnsembles::versLesMorceaux, std::nullopt };
    co_return ResultatEnsembles { ComptageEnsembles::valide, answer.toInt() };
}

QCoro::Task<std::optional<ResultatInventaireSerie>> inventorierParScan(
    QWidget* context, QString note, Product product, InventoryRepository& stock, QString shopId)
{
    const ScreenGuard guard(context);
    QList<SerialUnit> units;
    // A failed reading leaves the list empty: the scan still opens, with no expected serial
    // number.
    try {
        auto reading = stock.availableSerialUnits(shopId, product.id);
        units = co_await guard(reading);
    } catch (const std::exception&) {
    }
    QStringList expected;
    for (const SerialUnit& unit : units)
        expected.append(unit.serialNumber);
    auto asking = SerialInventoryDialog::show(context, product, expected);
    const std::optional<QStringList> scanned = co_await guard(asking);
    if (!scanned)
        co_return std::nullopt;
    // Kept outside a try block so that an exception reaches the caller, which picks its message by
    // the exception's type.
    auto recording = stock.recordSerialInventory(shopId, product.id, *scanned, note);
    co_await guard(recording);
    // With 5 units known and 4 scanned, this gives attendus 5 and a list of 4 serial numbers.
    co_return ResultatInventaireSerie { int(units.size()), *scanned };
}
