/*
 * Asks the short questions of a guided count, each in its own dialog. The show methods share one
 * path: find the navigator, build the dialog, let each button close it with a QVariant, then wait
 * and convert that value for the caller. A dialog dismissed without a button gives an invalid
 * QVariant, and each method maps it to its own "no answer" value. The quick count differs: it
 * builds on the stock movement dialog and keeps only the quantity of what was entered. Nothing is
 * recorded here; callers act on the answers.
 */
#include "features/inventory/presentation/dialogues_de_comptage.h"

#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/inventory/presentation/stock_movement_dialogs.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A stock movement dialog reduced to one quantity, prefilled with the current stock. It remembers
// whether the user typed anything, because the prefilled text and a typed one are read in
// different ways.
class QuickCountDialog : public DialogueDeMouvement
{
public:
    explicit QuickCountDialog(Product product) : DialogueDeMouvement(product.name, std::move(product))
    {
        setObjectName(QStringLiteral("dialogue-comptage-rapide"));
        // The quantity field has to be added first: the lines below write the stock into it and
        // connect to its editor.
        addQuantity(QStringLiteral("Quantité comptée"), true, std::nullopt);
        ecrireLeStockDansLeMode();
        // textEdited fires for the user's typing and not for setText, so the prefilled stock and
        // its rewriting on a mode change leave m_edite false.
        connect(m_quantity->edit(), &QLineEdit::textEdited, this, [this] { m_edite = true; });
        // The button belongs to the base dialog and is reached by its object name; if that name
        // changes there, the button just keeps its usual label.
        if (auto* save = findChild<QPushButton*>(QStringLiteral("enregistrer-mouvement")))
            save->setText(QStringLiteral("Valider"));
    }

protected:
    // Changing between retail units and packagings writes the stock again in the new mode, without
    // touching m_edite.
    void onModeChanged() override { ecrireLeStockDansLeMode(); }
    std::optional<SaisieDeMouvement> result() override
    {
        SaisieDeMouvement answer;
        // Untouched, the field is not parsed: the stock comes straight from the product. A stock
        // of 14 confirmed as it stands gives 14, even in a mode whose text can't express 14
        // exactly.
        answer.quantity = m_edite ? typedRetailQuantity() : m_product.stockOnHand();
        return answer;
    }

private:
    bool m_edite = false;
};

} // namespace

// Waits for the general movement dialog and passes on the quantity alone; a cancelled dialog stays
// distinct from a count of zero.
QCoro::Task<std::optional<double>> DialogueDeComptageRapide::show(QWidget* context, Product product)
{
    auto asking = montrerDialogueDeMouvement(context, new QuickCountDialog(std::move(product)));
    const std::optional<SaisieDeMouvement> answer = co_await std::move(asking);
    if (!answer)
        co_return std::nullopt;
    co_return answer->quantity;
}

// Lists the hits as buttons and uses their position as the answer, so hits must keep its order
// until the dialog closes. It is taken by value, which keeps it in the coroutine for the whole
// wait.
QCoro::Task<std::optional<CodeTrouve>> DialogueCodePartage::show(QWidget* context, QString code, QList<CodeTrouve> hits)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Plusieurs produits partagent ce code"));
    dialog->setObjectName(QStringLiteral("code-partage"));
    dialog->setMaximumWidth(560);
    QLabel* text = styledLabel(QStringLiteral("Le code ") + code + QStringLiteral(" correspond à ")
            + QString::number(hits.size())
            + QStringLiteral(" produits actifs. Choisissez celui qu'il vous faut, puis corrigez les fiches en double "
                             "dès que possible."),
        TextRole::bodyMedium);
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    for (int i = 0; i < hits.size(); ++i) {
        auto* entry = new QPushButton(literalButtonText(hits.at(i).libelle()));
        entry->setObjectName(QStringLiteral("choix-code-") + QString::number(i));
        entry->setProperty("variant", QStringLiteral("text"));
        // The index is captured by value: each button closes with its own position, so the third
        // one answers 2.
        QObject::connect(
            entry, &QPushButton::clicked, dialog, [dialog, i] { Navigator::of(dialog)->close(dialog, i); });
        dialog->content()->addWidget(entry);
    }
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    // This test must stay before toInt: an invalid answer converts to 0, and dismissing the dialog
    // would then choose the first product.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return hits.value(answer.toInt());
}

// Both buttons answer with a string, "count" or cle. Callers must therefore pass a cle that is
// neither "count" nor empty, or the two choices, or a choice and a dismissal, could no longer be
// told apart.
QCoro::Task<QString> DialogueChoixScanne::show(
    QWidget* context, QString titre, QString compter, QString autre, QString cle)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return QString();
    auto* dialog = new AppDialog(titre);
    dialog->setObjectName(QStringLiteral("choix-scanne"));
    dialog->setMaximumWidth(480);
    auto* count = new QPushButton(appIcon(AppIcon::checkCircle, AppColors::primary), compter);
    count->setObjectName(QStringLiteral("choix-compter"));
    count->setProperty("variant", QStringLiteral("text"));
    auto* other = new QPushButton(appIcon(AppIcon::edit, AppColors::primary), autre);
    // The name follows the key: "sheet" gives "choix-sheet" and "list" gives "choix-list".
    other->setObjectName(QStringLiteral("choix-") + cle);
    other->setProperty("variant", QStringLiteral("text"));
    dialog->content()->addWidget(count);
    dialog->content()->addWidget(other);
    QObject::connect(count, &QPushButton::clicked, dialog,
        [dialog] { Navigator::of(dialog)->close(dialog, QStringLiteral("count")); });
    QObject::connect(
        other, &QPushButton::clicked, dialog, [dialog, cle] { Navigator::of(dialog)->close(dialog, cle); });
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    // An invalid QVariant converts to an empty string, which is the answer for a dismissed dialog.
    co_return answer.toString();
}

// Shows one of two dialogs. With no lines there is nothing to finish, so that branch has a single
// OK and gives false whatever the user does; the other shows one wrapped label per line and offers
// to finish the rayon.
QCoro::Task<bool> DialogueBilanDuRayon::show(QWidget* context, QString rayon, QStringList lignes)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    if (lignes.isEmpty()) {
        auto* dialog = new AppDialog(QStringLiteral("Bilan du rayon"));
        dialog->setObjectName(QStringLiteral("bilan-vide"));
        dialog->content()->addWidget(
            styledLabel(QStringLiteral("Aucun produit compté pour l'instant dans ce rayon."), TextRole::bodyMedium));
        QPushButton* ok = dialog->addButton(QStringLiteral("OK"), true);
        QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
        auto showing = navigator->showDialog(dialog);
        co_await std::move(showing);
        co_return false;
    }
    auto* dialog = new AppDialog(QStringLiteral("Bilan du rayon — ") + rayon);
    dialog->setObjectName(QStringLiteral("bilan-du-rayon-dialogue"));
    dialog->setMaximumWidth(560);
    for (const QString& line : lignes) {
        QLabel* label = styledLabel(line, TextRole::bodyMedium);
        label->setWordWrap(true);
        dialog->content()->addWidget(label);
    }
    QPushButton* close = dialog->addButton(QStringLiteral("Fermer"));
    close->setObjectName(QStringLiteral("bilan-fermer"));
    QPushButton* finish = dialog->addButton(QStringLiteral("Terminer ce rayon"), true);
    finish->setObjectName(QStringLiteral("terminer-ce-rayon"));
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    QObject::connect(finish, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    // A dismissed dialog converts to false, the same as "Fermer": only the button for finishing
    // gives true.
    co_return answer.toBool();
}

// Returns nothing, but callers still wait for it, so what follows it runs after the message has
// been closed.
QCoro::Task<> DialogueDInformation::show(QWidget* context, QString titre, QString texte)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    auto* dialog = new AppDialog(titre);
    dialog->setObjectName(QStringLiteral("information-inventaire"));
    dialog->setMaximumWidth(560);
    QLabel* paragraph = styledLabel(texte, TextRole::bodyMedium);
    paragraph->setWordWrap(true);
    dialog->content()->addWidget(paragraph);
    QPushButton* ok = dialog->addButton(QStringLiteral("Compris"), true);
    ok->setObjectName(QStringLiteral("information-compris"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto showing = navigator->showDialog(dialog);
    co_await std::move(showing);
}
