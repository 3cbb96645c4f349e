/*
 * Shows what became of stock movements that have not reached the server, and lets the user look at
 * the refused ones or drop them. The banner is a plain widget built from two counts and two
 * callbacks, and knows nothing of the repository. The two coroutines are what such callbacks can
 * lead to: one reads the refused operations and lists them, the other asks for confirmation and
 * then discards them. Neither changes the counts shown in the banner, so the caller has to read
 * them again after a discard.
 */
#include "features/inventory/presentation/corrections_refusees.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/data/inventory_repository.h"
#include "features/inventory/domain/stock_movement_payload.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads the kind from the operation's payload and translates it. A payload that can't be read and
// an empty kind both end as "Mouvement", so the list has a label for each operation.
QString texteDuMouvementRefuse(const PendingOperation& operation)
{
    static const QHash<QString, QString> kinds { { QStringLiteral("ENTRY"), QStringLiteral("Entrée de stock") },
        { QStringLiteral("EXIT"), QStringLiteral("Sortie de stock") },
        { QStringLiteral("LOSS"), QStringLiteral("Perte") },
        { QStringLiteral("ADJUSTMENT"), QStringLiteral("Ajustement (inventaire)") },
        { QStringLiteral("SERIAL_INVENTORY"), QStringLiteral("Inventaire par numéro de série") } };
    const std::optional<StockMovementPayload> movement = stockMovementPayload.tryRead(operation);
    const QString kind = movement ? movement->kind : QString();
    if (kind.isEmpty())
        return QStringLiteral("Mouvement");
    // The second argument is the fallback: a kind absent from the table is shown as it was stored
    // instead of as an empty line.
    return kinds.value(kind, kind);
}

// Builds one text button of the banner. The action is moved into the connection, which has the
// button itself as context, so both disappear with the button when the banner is rebuilt.
QPushButton* boutonTexteDuBandeau(const QString& texte, const QString& nom, std::function<void()> action)
{
    auto* bouton = new QPushButton(texte);
    bouton->setObjectName(nom);
    bouton->setProperty("variant", QStringLiteral("text"));
    QObject::connect(bouton, &QPushButton::clicked, bouton, [action = std::move(action)] { action(); });
    return bouton;
}

} // namespace

QWidget* bandeauDeSynchronisation(
    int enAttente, int refuses, std::function<void()> voirLeDetail, std::function<void()> ignorer)
{
    // Callers must test for null before they add the banner to a layout. Otherwise the widget
    // comes back without a parent, and the layout that receives it gives it one.
    if (enAttente == 0 && refuses == 0)
        return nullptr;
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("bandeau-synchronisation"));
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, 0, 0, 4);
    // Both callbacks are used in this block only: a banner with nothing but waiting movements
    // offers no button.
    if (refuses > 0) {
        QLabel* refused = styledLabel(QString::number(refuses)
                + QStringLiteral(" correction(s) ont été refusées par le serveur après plusieurs tentatives et ne "
                                 "seront plus retentées automatiquement (ce n'est pas un problème de connexion)."),
            TextRole::bodySmall, AppColors::error);
        refused->setWordWrap(true);
        column->addWidget(refused);
        auto* actions = new QHBoxLayout;
        actions->addWidget(
            boutonTexteDuBandeau(QStringLiteral("Voir le détail"), QStringLiteral("voir-les-refus"), voirLeDetail));
        actions->addWidget(boutonTexteDuBandeau(QStringLiteral("Ignorer"), QStringLiteral("ignorer-refus"), ignorer));
        actions->addStretch(1);
        column->addLayout(actions);
    }
    if (enAttente > 0) {
        QLabel* pending
            = styledLabel(QString::number(enAttente) + QStringLiteral(" mouvement(s) en attente de synchronisation."),
                TextRole::bodySmall, AppColors::onSurfaceVariant);
        // The gap separates this line from the buttons above it; alone in the banner, the line
        // needs none.
        if (refuses > 0)
            pending->setContentsMargins(0, 4, 0, 0);
        column->addWidget(pending);
    }
    return banner;
}

// Reads the refused operations first and builds the dialog afterwards, so its content is a
// snapshot: a movement refused while it is open doesn't appear. The coroutine ends when the dialog
// is closed.
QCoro::Task<> montrerLesCorrectionsRefusees(
    QWidget* ecran, ProviderContainer& container, QString shopId, std::function<QString(QString)> nomDuProduit)
{
    const ScreenGuard guard(ecran);
    QList<PendingOperation> failed;
    try {
        auto reading = container.read(inventoryRepositoryProvider).failedMovements(shopId);
        failed = co_await guard(reading);
    } catch (const std::exception&) {
    }
    // Looked up after the reading, just before it is used; without a navigator there is nowhere to
    // show the dialog and the coroutine ends quietly.
    Navigator* navigator = Navigator::of(ecran);
    if (!navigator)
        co_return;
    auto* dialog = new AppDialog(QStringLiteral("Corrections refusées par le serveur"));
    dialog->setObjectName(QStringLiteral("corrections-refusees"));
    dialog->setMaximumWidth(720);
    if (failed.isEmpty()) {
        dialog->content()->addWidget(
            styledLabel(QStringLiteral("Aucune correction refusée pour l'instant."), TextRole::bodyMedium));
    } else {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        for (const PendingOperation& op : failed) {
            const std::optional<StockMovementPayload> movement = stockMovementPayload.tryRead(op);
            const QString productId = movement ? movement->productId : QString();
            // nomDuProduit is called only with a real id; an unreadable payload or an empty id
            // gets the fixed text instead.
            const QString name = productId.isEmpty() ? QStringLiteral("Produit inconnu") : nomDuProduit(productId);
            column->addWidget(styledLabel(name, TextRole::titleSmall));
            column->addWidget(styledLabel(texteDuMouvementRefuse(op), TextRole::bodySmall));
            // The server's answer is optional and may also be empty; in both cases the entry
            // simply has no error line.
            if (op.lastError && !op.lastError->isEmpty()) {
                QLabel* error = styledLabel(*op.lastError, TextRole::bodySmall, AppColors::error);
                error->setWordWrap(true);
                column->addWidget(error);
            }
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            column->addWidget(divider);
        }
        dialog->content()->addWidget(zoneDefilanteDeComptage(list));
    }
    QPushButton* close = dialog->addButton(QStringLiteral("Fermer"), true);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto showing = navigator->showDialog(dialog);
    co_await guard(showing);
}

// Gets its result from the user's choice and not from the discard. False means that nothing was
// touched; true means that the discard was attempted, which is why callers read the counts again
// instead of setting them to zero.
QCoro::Task<bool> ignorerLesCorrectionsRefusees(
    QWidget* ecran, ProviderContainer& container, QString shopId, int nombre)
{
    const ScreenGuard guard(ecran);
    auto asking = confirmerDansDialogue(ecran, QStringLiteral("Ignorer ces corrections ?"),
        QString::number(nombre)
            + QStringLiteral(" correction(s) ne seront plus jamais retentées ni affichées ici. Rien n'a été appliqué "
                             "côté serveur pour elles — pensez à recompter le produit concerné si besoin."),
        QStringLiteral("Annuler"), QStringLiteral("Ignorer"), QStringLiteral("ignorer-les-refus"));
    const bool ignorer = co_await guard(asking);
    if (!ignorer)
        co_return false;
    // An exception from the repository stops here and the result stays true, so the caller still
    // refreshes its counts and shows what is really left.
    try {
        auto discarding = container.read(inventoryRepositoryProvider).discardFailedMovements(shopId);
        co_await guard(discarding);
    } catch (const std::exception&) {
    }
    co_return true;
}
