/*
 * Gathers the queued operations that have waited too long into one OperationsEnSouffrance value,
 * then shows such a value as a rounded red banner. lire does the reading and picks the refusal to
 * quote; the constructor turns the result into an icon, a text from texte, an optional last-send
 * line and a button. The widget does not read the queue itself, so it shows the state it was given
 * until its owner builds another, and a click is only passed on as voirCeQuiAttend.
 */
#include "features/shop/presentation/stale_operations_banner.h"

#include "core/sync/sync_queue_service.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/fond_arrondi.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

QCoro::Task<OperationsEnSouffrance> OperationsEnSouffrance::lire(SyncQueueService* queue)
{
    auto readingStale = queue->stalePendingOperations();
    QList<PendingOperation> operations = co_await std::move(readingStale);
    auto readingAll = queue->pendingOperations();
    const QList<PendingOperation> unsent = co_await std::move(readingAll);
    for (const PendingOperation& operation : unsent) {
        // The count adds two sets that are expected not to overlap, since duplicates are not
        // removed. With 2 stale operations and 1 abandoned among 5 unsent, 3 go on to the filter.
        if (estAbandonneeParLaFile(operation))
            operations.append(operation);
    }
    // Only what the pending-operations screen would show this user.
    auto filtering = queue->aLaPortee(std::move(operations));
    // The list was moved into the filter and must not be used until this assignment refills it.
    // Sorting, counting and the choice of refusal all come after, so the number and the quoted
    // error speak of the same operations.
    operations = co_await std::move(filtering);
    // Oldest first, so that among refusals at the same moment the first recorded is quoted.
    std::stable_sort(operations.begin(), operations.end(),
        [](const PendingOperation& a, const PendingOperation& b) { return a.createdAt < b.createdAt; });

    OperationsEnSouffrance etat;
    try {
        auto readingLast = queue->derniereSynchronisationReussie();
        etat.dernierEnvoi = co_await std::move(readingLast);
    } catch (...) {
        etat.dernierEnvoi.reset();
    }
    etat.nombre = static_cast<int>(operations.size());
    // Points into operations, so the list must stay unchanged until lastError has been copied
    // below.
    const PendingOperation* latest = nullptr;
    QDateTime latestMoment;
    for (const PendingOperation& operation : std::as_const(operations)) {
        if (!estRefusee(operation))
            continue;
        // A refused operation with no recorded attempt is dated by its creation, so it can still
        // be compared.
        const QDateTime moment = operation.lastAttemptAt.value_or(operation.createdAt);
        // Strictly later, so a tie keeps the one sorted first: refusals at 10:00, 10:05 and 10:05
        // quote the second.
        if (!latest || moment > latestMoment) {
            latest = &operation;
            latestMoment = moment;
        }
    }
    // With nothing refused, refus stays empty and texte asks for a connection instead.
    if (latest)
        etat.refus = latest->lastError;
    co_return etat;
}

QString StaleOperationsBanner::texte(int nombre, const std::optional<QString>& refus)
{
    // A refusal takes priority over the connection advice, because reconnecting would not help.
    // The number still covers all the waiting operations, not just the refused ones.
    if (refus) {
        const QString debut = nombre == 1
            ? QStringLiteral("1 opération attend depuis plus de 24 heures, et le serveur la refuse : ")
            : QString::number(nombre)
                + QStringLiteral(
                    " opérations attendent depuis plus de 24 heures, et le serveur en refuse au moins une : ");
        return debut + *refus
            + QStringLiteral("\n\nCe n'est pas un problème de connexion : tant que la cause tient, cette donnée reste "
                             "sur ce téléphone seul, et les quantités affichées ici ne sont pas celles que voient les "
                             "autres téléphones.");
    }
    if (nombre == 1)
        return QStringLiteral(
            "1 opération est en attente depuis plus de 24 heures. Connectez-vous à Internet dès que possible : tant "
            "qu'elle n'est pas synchronisée, cette donnée n'existe que sur ce téléphone et serait perdue en cas de "
            "perte, casse ou changement d'appareil.");
    return QString::number(nombre)
        + QStringLiteral(" opérations sont en attente depuis plus de 24 heures. Connectez-vous à Internet dès que "
                         "possible : tant qu'elles ne sont pas synchronisées, ces données n'existent que sur ce "
                         "téléphone et seraient perdues en cas de perte, casse ou changement d'appareil.");
}

StaleOperationsBanner::StaleOperationsBanner(
    const OperationsEnSouffrance& etat, bool dernierEnvoiVerifie, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("bandeau-attente"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 10);
    layout->setSpacing(12);
    auto* icon = new QLabel;
    // Follows the same test as texte, so the icon and the wording agree.
    icon->setObjectName(etat.refus ? QStringLiteral("icone-refus") : QStringLiteral("icone-hors-ligne"));
    icon->setPixmap(
        appIcon(etat.refus ? AppIcon::errorOutline : AppIcon::cloudOff, AppColors::onErrorContainer).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    QLabel* main = styledLabel(texte(etat.nombre, etat.refus), TextRole::bodyMedium, AppColors::onErrorContainer);
    main->setObjectName(QStringLiteral("bandeau-attente-texte"));
    column->addWidget(main);
    // An empty date may mean that nothing was read yet or that there was no send; the flag keeps
    // the first case from being shown as the second.
    if (dernierEnvoiVerifie) {
        QLabel* last
            = styledLabel(ligneDernierEnvoi(etat.dernierEnvoi), TextRole::bodySmall, AppColors::onErrorContainer);
        last->setObjectName(QStringLiteral("bandeau-attente-dernier-envoi"));
        column->addWidget(last);
    }
    auto* voir = new QPushButton(QStringLiteral("Voir ce qui attend"));
    voir->setObjectName(QStringLiteral("voir-ce-qui-attend"));
    voir->setProperty("variant", QStringLiteral("text"));
    connect(voir, &QPushButton::clicked, this, &StaleOperationsBanner::voirCeQuiAttend);
    column->addWidget(voir, 0, Qt::AlignLeft);
    // The labels and the button get this widget as parent when their column joins the layout. The
    // stretch of 1 gives the column the width the icon leaves.
    layout->addLayout(column, 1);
}

void StaleOperationsBanner::paintEvent(QPaintEvent*)
{
    // QFrame's own painting is not called, so no frame is drawn; the child widgets paint
    // themselves over this background.
    QPainter painter(this);
    remplirArrondi(painter, rect(), 14, AppColors::errorContainer);
}

#include "moc_stale_operations_banner.cpp"
