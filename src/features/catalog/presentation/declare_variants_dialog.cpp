/*
 * Asks how a product is to be split into variants and returns the answers as a map. The coroutine
 * builds the form, hands the dialog to the navigator and waits; the two buttons end that wait by
 * closing the dialog, with a map or with nothing. It sends nothing itself: the caller does that
 * with the map.
 */
#include "features/catalog/presentation/declare_variants_dialog.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_theme.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/form.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<std::optional<QVariantMap>> DeclareVariantsDialog::show(QWidget* context, Product product)
{
    // Without a navigator there is nowhere to show the dialog, so the caller gets the same answer
    // as for a cancel.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Décliner ce produit"));
    dialog->setObjectName(QStringLiteral("dialogue-declinaisons"));
    auto* form = new Form;
    auto* l = new QVBoxLayout(form);
    l->setContentsMargins(0, 0, 0, 0);
    auto* notice = new QLabel(QStringLiteral("Le stock actuel de ce produit (") + formatQuantity(product.currentStock)
        + QStringLiteral(
            ") repart à zéro : la marchandise sera comptée par déclinaison. Vous ressaisirez les quantités "
            "taille par taille."));
    notice->setWordWrap(true);
    notice->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 8px; padding: 8px;").arg(AppColors::tertiaryContainer.name()));
    l->addWidget(notice);
    // The text is trimmed before the test, so a field holding only spaces is refused too.
    auto obligatoire
        = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Obligatoire.") : QString(); };
    // Each call appends to the layout, so the order of the calls below is the order on screen.
    auto field = [l](const QString& label, const QString& key, const QString& text) {
        auto* f = new TextFormField(label);
        f->setObjectName(key);
        f->setText(text);
        l->addWidget(f);
        return f;
    };
    TextFormField* axis1
        = field(QStringLiteral("Première caractéristique"), QStringLiteral("axe1"), QStringLiteral("Taille"));
    axis1->setValidator(obligatoire);
    TextFormField* axis2
        = field(QStringLiteral("Seconde caractéristique"), QStringLiteral("axe2"), QStringLiteral("Couleur"));
    axis2->edit()->setPlaceholderText(QStringLiteral("Facultative — laisser vide si un seul axe"));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    l->addWidget(divider);
    l->addWidget(new QLabel(QStringLiteral("Première déclinaison")));
    TextFormField* value1 = field(QStringLiteral("Valeur (ex. 42)"), QStringLiteral("valeur1"), QString());
    value1->setValidator(obligatoire);
    TextFormField* value2 = field(QStringLiteral("Valeur 2 (ex. Noir)"), QStringLiteral("valeur2"), QString());
    TextFormField* stock = field(QStringLiteral("Stock initial"), QStringLiteral("stockInitial"), QStringLiteral("0"));
    dialog->content()->addWidget(form);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Décliner"), true);
    ok->setObjectName(QStringLiteral("declinerConfirmer"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [=] {
        // On an invalid form the handler returns without closing, and the typed text stays in
        // place.
        if (!validerEtMontrer(form))
            return;
        // The first variant alone. With "42", an empty second value and "10" typed, it becomes
        // axis1Value "42" and initialStock 10; a stock that does not read as a number becomes 0.
        QVariantMap variant { { QStringLiteral("axis1Value"), value1->text().trimmed() },
            { QStringLiteral("initialStock"), lireNombreSaisi(stock->text()).value_or(0) } };
        // An empty second value leaves the key out instead of sending an empty string, so readers
        // must test for its presence.
        if (!value2->text().trimmed().isEmpty())
            variant.insert(QStringLiteral("axis2Value"), value2->text().trimmed());
        QVariantMap result { { QStringLiteral("axis1Label"), axis1->text().trimmed() },
            { QStringLiteral("variants"), QVariantList { variant } } };
        if (!axis2->text().trimmed().isEmpty())
            result.insert(QStringLiteral("axis2Label"), axis2->text().trimmed());
        Navigator::of(dialog)->close(dialog, result);
    });
    auto result = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(result);
    // Cancelling closes without a value, which arrives here as an invalid QVariant; confirming
    // always brings a map.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toMap();
}
