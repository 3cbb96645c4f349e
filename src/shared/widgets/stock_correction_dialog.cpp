/*
 * Two dialogs that ask for a counted quantity, prefilled with the one on record, and return it
 * through a coroutine. Both read the input with lireNombreSaisi and hand the number over by
 * closing the dialog with it, which attendreUnNombre awaits. The first checks its field through a
 * Form and a validator that explains a refusal; the second tests the number in its click handler.
 */
#include "shared/widgets/stock_correction_dialog.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/attendre_un_nombre.h"
#include "shared/widgets/form.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// `libelle` is taken by value, so the coroutine owns its copy. Without a navigator around
// `context` the result is none, the same as for a cancel.
QCoro::Task<std::optional<double>> StockCorrectionDialog::show(QWidget* context, QString libelle, double enregistre)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Stock — ") + libelle);
    dialog->setObjectName(QStringLiteral("dialogue-correction-stock"));
    dialog->content()->addWidget(new QLabel(QStringLiteral("Enregistré : ") + formatQuantity(enregistre)
        + QStringLiteral(". Saisissez la quantité réellement en rayon.")));
    auto* form = new Form;
    auto* l = new QVBoxLayout(form);
    l->setContentsMargins(0, 0, 0, 0);
    auto* counted = new TextFormField(QStringLiteral("Quantité constatée"));
    counted->setObjectName(QStringLiteral("quantite-constatee"));
    // Confirming without typing submits the recorded quantity as formatQuantity wrote it.
    counted->setText(formatQuantity(enregistre));
    // An empty string means valid. Zero passes, as an empty shelf is a real count; -1 gets the
    // second message, and text that yields no number the first.
    counted->setValidator([](const QString& t) {
        const std::optional<double> value = lireNombreSaisi(t);
        if (!value)
            return QStringLiteral("Entrez une quantité.");
        return *value < 0 ? QStringLiteral("La quantité ne peut pas être négative.") : QString();
    });
    l->addWidget(counted);
    dialog->content()->addWidget(form);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Corriger"), true);
    ok->setObjectName(QStringLiteral("correction-valider"));
    // Closes without a value, which sets a cancel apart from a count of 0.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, form, counted] {
        // The dereference relies on the validator above, which refuses any text that yields no
        // number. Loosening that validator means testing the optional here as well.
        if (validerEtMontrer(form))
            Navigator::of(dialog)->close(dialog, *lireNombreSaisi(counted->text()));
    });
    auto asking = attendreUnNombre(navigator, dialog, counted);
    co_return co_await std::move(asking);
}

// Same flow as StockCorrectionDialog::show, but without a Form around the field.
QCoro::Task<std::optional<double>> DialogueComptageMorceau::show(QWidget* context, QString nom, double enregistre)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(nom);
    dialog->setObjectName(QStringLiteral("dialogue-comptage-morceau"));
    dialog->content()->addWidget(
        new QLabel(QStringLiteral("Le système en annonce ") + formatQuantity(enregistre) + QLatin1Char('.')));
    auto* counted = new TextFormField(QStringLiteral("Combien en avez-vous ?"));
    counted->setObjectName(QStringLiteral("comptage-quantite"));
    counted->setText(formatQuantity(enregistre));
    dialog->content()->addWidget(counted);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Corriger"), true);
    ok->setObjectName(QStringLiteral("comptage-corriger"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, counted] {
        const std::optional<double> value = lireNombreSaisi(counted->text());
        // Text that yields no number, or a negative one, leaves the dialog open with no message; 0
        // is accepted.
        if (value && *value >= 0)
            Navigator::of(dialog)->close(dialog, *value);
    });
    auto asking = attendreUnNombre(navigator, dialog, counted);
    co_return co_await std::move(asking);
}
