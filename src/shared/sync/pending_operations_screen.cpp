/*
 * Lists the operations still waiting in the sync queue as cards, and runs the retry or the abandon
 * started from a card. charger() reads the queue over several awaits, stores the result in the
 * members in one go, and afficher() rebuilds the content from those members. Once a retry or an
 * abandon has acted on the queue, it calls charger() again, so the list comes from the queue and
 * is not edited in place. m_envoi marks a retry under way: it disables the retry buttons and keeps
 * sync ticks from reloading. The coroutines hold a ScreenGuard because the screen may close while
 * they wait.
 */
#include "shared/sync/pending_operations_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/declared_payload.h"
#include "core/sync/freed_elsewhere.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/sync/detail_operation_resolver.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/sync/overtaken_retry_question.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// The stretches above and below share the spare height, and the horizontal alignment keeps the
// content at its own width instead of the page's. The returned page has no parent yet: afficher()
// gives it one by adding it to m_corps.
QWidget* centre(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget* texteCentre(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodyLarge, AppColors::onSurfaceVariant);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMaximumWidth(560);
    // In a row that gives it its width, so that its height follows the lines it wraps into: centred alone,
    // it kept the height of one width and lost the top and bottom of its lines at another.
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch();
    // The stretch factor serves the label first, up to its maximum of 560, and the side stretches
    // split what is left. On a page 1000 wide, the margins leave 952: the label takes 560 and each
    // side 196. On a page 400 wide, the label takes all 352 and wraps.
    rowLayout->addWidget(label, 1);
    rowLayout->addStretch();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(row);
    layout->addStretch();
    return page;
}

} // namespace

PendingOperationsScreen::PendingOperationsScreen(
    ProviderContainer& container, std::optional<QString> shopId, QWidget* parent)
    : QWidget(parent), m_container(container), m_shopId(std::move(shopId))
{
    setObjectName(QStringLiteral("pending-operations-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("En attente d’envoi"));
    // The desktop's stand-in for pulling the list down.
    QToolButton* refresh
        = bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Actualiser"));
    refresh->setObjectName(QStringLiteral("actualiser"));
    connect(refresh, &QToolButton::clicked, this, [this] { charger(); });
    layout->addWidget(bar);
    // Must exist before afficher() is called, since that adds the content to it. The first call
    // finds neither an error nor a list, so it shows the busy indicator until the first reading
    // ends.
    m_corps = new QVBoxLayout;
    layout->addLayout(m_corps, 1);
    afficher();
    // From the event loop, so that a first load ending without a wait is still heard by whoever opened the screen.
    QTimer::singleShot(0, this, [this] { charger(); });
    // A sending pass that ended meanwhile is followed: what it sent leaves the list. A retry reads the list
    // again itself once its pass is over.
    container.listen<int>(syncTickProvider, this, [this](const int&, const int&) {
        if (!m_envoi)
            charger();
    });
}

PendingOperationsScreen::~PendingOperationsScreen()
{
    // The resolver was given the shared pointer, not the screen, so the flag can still be read
    // once this object is gone. Relaxed order is enough because no other data is published through
    // the flag.
    m_parti->store(true, std::memory_order_relaxed);
}

// Everything is read into locals, and the members are written after the last await with no
// suspension in between, so a redraw during the reading still sees the previous state whole. Only
// a failure to read the operations themselves ends in an error. Without the last sending time, the
// details or the held operations, the list is still shown, just with less on it.
QCoro::Task<> PendingOperationsScreen::charger()
{
    const ScreenGuard guard(this);
    SyncQueueService& queue = m_container.read(syncQueueServiceProvider);
    DetailOperationResolver& resolver = m_container.read(detailOperationResolverProvider);
    // A sync tick, « Actualiser » and a retry may each read the list: only the latest reading is shown.
    const quint64 request = m_reading.begin();

    QList<PendingOperation> operations;
    bool lu = true;
    try {
        auto reading = queue.pendingOperations(m_shopId, std::nullopt, true);
        QList<PendingOperation> unsent = co_await guard(reading);
        // Only what this user may act on, kept in place rather than copied.
        auto filtering = queue.aLaPortee(std::move(unsent));
        operations = co_await guard(filtering);
    } catch (const std::exception&) {
        lu = false;
    }
    if (!lu) {
        // A reading that a later one has overtaken ends silently, leaving both the drawing and
        // charge() to the later one. Otherwise an old failure could cover a newer list.
        if (m_reading.isLatest(request)) {
            // The previous list stays in m_operations. afficher() tests the error first, so the
            // message covers that list until a later reading succeeds and resets m_erreur.
            m_erreur = QStringLiteral("Impossible de lire ce qui attend sur ce téléphone.");
            afficher();
            emit charge();
        }
        co_return;
    }

    std::optional<QDateTime> dernierEnvoi;
    // Tells two cases apart that both leave dernierEnvoi empty. When the reading worked and found
    // no date, the line is still shown and ligneDernierEnvoi() words it; when the reading failed,
    // construireListe() leaves the line out.
    bool connu = true;
    try {
        auto reading = queue.derniereSynchronisationReussie();
        dernierEnvoi = co_await guard(reading);
    } catch (const std::exception&) {
        connu = false;
    }

    QHash<QString, QString> details;
    try {
        auto resolving = resolver.resoudre(operations, m_parti);
        details = co_await guard(resolving);
    } catch (const std::exception&) {
        details.clear();
    }

    QHash<QString, QString> retenues;
    try {
        auto reading = queue.waitingOperations();
        retenues = co_await guard(reading);
    } catch (const std::exception&) {
        retenues.clear(); // shown as simply not sent yet
    }

    if (!m_reading.isLatest(request))
        co_return;
    // From here to charge() there is no await, so the list, its details and its held operations
    // change together. The exchange takes the old list out as the new one goes in, and passes it
    // to releaseElsewhere() instead of destroying it in the assignment.
    releaseElsewhere(std::exchange(m_operations, std::move(operations)));
    m_dernierEnvoi = dernierEnvoi;
    m_dernierEnvoiConnu = connu;
    releaseElsewhere(std::exchange(m_details, std::move(details)));
    m_retenues = retenues;
    m_erreur.reset();
    afficher();
    emit charge();
}

// Goes through fixed steps: stop if a creation must go first, ask if a newer operation has
// overtaken this one, put it back in the queue, run a sending pass, reload, then report. The
// report comes last because it depends on whether the reloaded list still holds the id.
QCoro::Task<> PendingOperationsScreen::reessayer(PendingOperation operation)
{
    const ScreenGuard guard(this);
    const QString id = operation.id;
    if (const std::optional<QString> creation = awaitedCreationName(id)) {
        // Sent now, it would name a record the server does not know yet.
        if (Navigator* navigator = Navigator::of(this)) {
            SnackBar snackBar;
            snackBar.message = QStringLiteral("Elle attend la création %1 : réessayez d’abord celle-ci, elle "
                                              "partira ensuite.")
                                   .arg(*creation);
            snackBar.durationMs = 6000;
            navigator->showSnackBar(snackBar);
        }
        co_return;
    }
    // Set before the first await, and the redraw disables the retry button on every card, so a
    // second tap cannot start another retry while this one waits. It stays set through the
    // question and the pass. Each path that goes on with the screen open must clear it and redraw,
    // or the buttons would stay disabled.
    m_envoi = true;
    afficher();
    auto asking = confirmOvertakenRetry(operation);
    const bool confirmed = co_await guard(asking);
    if (!confirmed) {
        m_envoi = false;
        afficher();
        co_return;
    }
    SyncQueueService& queue = m_container.read(syncQueueServiceProvider);
    // Read before the awaits: the screen may close while the operation is put back, and the pass goes on then.
    ConnectivitySyncCoordinator& coordinator = m_container.read(connectivitySyncCoordinatorProvider);
    bool repris = true;
    try {
        auto resetting = queue.reprendre(QStringList { id });
        co_await std::move(resetting);
    } catch (...) {
        repris = false;
    }
    if (repris) {
        // The pass never fails: its own failures are logged by the coordinator.
        auto pass = coordinator.periodicSync();
        co_await std::move(pass);
    }
    // The two awaits above do not go through the guard, so that the sending continues after the
    // screen has closed. This point can therefore be reached when the screen no longer exists: no
    // member may be touched before this check.
    if (!guard.alive())
        co_return;
    m_envoi = false;
    afficher();
    auto reloading = charger();
    co_await guard(reloading);
    // What became of it, said where the user looks: sent, or why it is still here.
    std::optional<PendingOperation> still;
    for (const PendingOperation& listed : m_operations.value_or(QList<PendingOperation>())) {
        if (listed.id == id)
            still = listed;
    }
    // Never tried since it was put back: a pass already running took the request, or an earlier operation holds
    // it. The screen simply reloads; nothing tried the server, nothing is said of it.
    if (repris && still && !still->lastAttemptAt)
        co_return;
    // Three outcomes are told apart. If the operation could not be put back, that is said whatever
    // the list holds. If it is no longer listed, it is reported as sent. If it is still listed,
    // its lastError is quoted, and a missing or empty one is worded as an unreachable server.
    if (Navigator* navigator = Navigator::of(this)) {
        SnackBar snackBar;
        if (!repris)
            snackBar.message = QStringLiteral("Impossible de la remettre en route. Réessayez dans un instant.");
        else if (!still)
            snackBar.message = QStringLiteral("Opération envoyée au serveur.");
        else
            snackBar.message = QStringLiteral("Pas encore envoyée : ")
                + (still->lastError && !still->lastError->isEmpty() ? *still->lastError
                                                                    : QStringLiteral("le serveur est injoignable"))
                + QStringLiteral(". Elle repartira dès que le réseau le permettra.");
        snackBar.durationMs = 6000;
        // The answer to this tap, not behind an older message.
        navigator->hideCurrentSnackBar();
        navigator->showSnackBar(snackBar);
    }
}

// Returns true without a question when nothing newer was accepted. Otherwise only the send answer
// gives true. For abandon, the removal, its message and the reload all happen here before false is
// returned, so the caller only has to clear m_envoi and redraw. The operation is taken by value
// because it is read again after the first await.
QCoro::Task<bool> PendingOperationsScreen::confirmOvertakenRetry(PendingOperation operation)
{
    const ScreenGuard guard(this);
    bool depassee = false;
    try {
        auto checking = m_container.read(syncQueueServiceProvider).overtakenByNewerAccepted(operation.id);
        depassee = co_await guard(checking);
    } catch (const std::exception&) {
        // Unreadable now: the retry goes on as before.
    }
    if (!depassee)
        co_return true;
    auto asking = askOvertakenRetry(this, nameOf(operation));
    const OvertakenRetryAnswer answer = co_await guard(asking);
    if (answer == OvertakenRetryAnswer::abandon) {
        auto abandoning = abandonWithoutAsking(operation.id);
        co_await guard(abandoning);
    }
    co_return answer == OvertakenRetryAnswer::send;
}

// An empty result does not mean the operation is free to go. value() gives an empty string both
// for an id that is not held and for one held by something other than a creation;
// construireCarte() tells them apart with m_retenues.contains(), while reessayer() lets both
// through. If m_retenues maps A to B and B is listed, the result for A is the name of B in « »; if
// B is not listed, it is the general wording. Both forms fit after « la création ».
std::optional<QString> PendingOperationsScreen::awaitedCreationName(const QString& operationId) const
{
    const QString creationId = m_retenues.value(operationId);
    if (creationId.isEmpty() || !m_operations)
        return std::nullopt;
    for (const PendingOperation& operation : *m_operations) {
        if (operation.id == creationId)
            return QStringLiteral("« ") + nameOf(operation) + QStringLiteral(" »");
    }
    // Out of this list (another shop's, another user's): still a creation to wait for.
    return QStringLiteral("d’un enregistrement de ce téléphone");
}

// A readable operation is named by its type's label, followed by its detail in brackets when one
// was resolved. An unreadable one has only the general title from titreDe(), so the label of its
// type goes in the brackets instead. That case is tested first, so a detail is not used for it.
QString PendingOperationsScreen::nameOf(const PendingOperation& operation) const
{
    QString nom = titreDe(operation);
    if (operation.unreadable)
        nom += QStringLiteral(" (") + m_container.read(descriptionsDOperationsProvider).libelle(operation.operationType)
            + QLatin1Char(')');
    else if (m_details.contains(operation.id))
        nom += QStringLiteral(" (") + m_details.value(operation.id) + QLatin1Char(')');
    return nom;
}

// The operation is taken by value because it is read after several awaits. The caller's copy lives
// in the connection of a card's button, and a reload in the meantime may delete that card.
QCoro::Task<> PendingOperationsScreen::abandonner(PendingOperation operation)
{
    const ScreenGuard guard(this);
    const DescriptionsDOperations& descriptions = m_container.read(descriptionsDOperationsProvider);
    const QString nom = nameOf(operation);

    // What the abandon takes, by the queue's own walk: every operation naming a record it creates.
    QList<PendingOperation> dependants;
    try {
        auto reading = m_container.read(syncQueueServiceProvider).abandonTakes(QStringList { operation.id });
        dependants = co_await guard(reading);
    } catch (const std::exception&) {
        // The abandon itself walks the queue again and refuses what it must.
    }
    // Only the operations that depend on this one are checked here. If one of them moves money,
    // the abandon is refused and each is named. If the operation itself moves money, it may still
    // be abandoned, and the confirmation shows its amount.
    QList<PendingOperation> money;
    for (const PendingOperation& dependant : std::as_const(dependants)) {
        if (ReglesDesOperations::instance().movesMoney(dependant.operationType))
            money.append(dependant);
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    if (!money.isEmpty()) {
        auto refusing = refuseAbandon(nom, money);
        co_await guard(refusing);
        co_return;
    }
    auto* dialog = new AppDialog(QStringLiteral("Abandonner : ") + nom + QStringLiteral(" ?"));
    dialog->setObjectName(QStringLiteral("abandon-dialog"));
    dialog->content()->addWidget(
        styledLabel(descriptions.avertissement(operation.operationType), TextRole::bodyMedium));
    if (const std::optional<QString> amount = amountOf(operation)) {
        QLabel* montant = styledLabel(QStringLiteral("Montant : ") + *amount, TextRole::titleSmall);
        montant->setObjectName(QStringLiteral("abandon-montant"));
        dialog->content()->addWidget(montant);
    }
    if (!dependants.isEmpty()) {
        QStringList noms;
        for (const PendingOperation& dependant : std::as_const(dependants))
            noms.append(QStringLiteral("• ") + nameOf(dependant));
        QLabel* liste = styledLabel(QStringLiteral("Ces opérations en dépendent et seront abandonnées avec elle :\n")
                + noms.join(QLatin1Char('\n')),
            TextRole::bodyMedium, AppColors::error);
        // Plain text keeps one name per line and shows a name as it was typed, even if it contains
        // something QLabel would otherwise take for markup.
        liste->setTextFormat(Qt::PlainText);
        liste->setObjectName(QStringLiteral("abandon-dependantes"));
        dialog->content()->addWidget(liste);
    }
    QPushButton* annuler = dialog->addButton(QStringLiteral("Annuler"));
    annuler->setObjectName(QStringLiteral("abandon-annuler"));
    QPushButton* confirmer = dialog->addButton(QStringLiteral("Abandonner"), true);
    confirmer->setObjectName(QStringLiteral("abandon-confirmer"));
    connect(annuler, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    connect(confirmer, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await guard(asking);
    // Cancel gives false, and an empty QVariant also converts to false, so the abandon goes on
    // only after the confirm button.
    if (!answer.toBool())
        co_return;
    auto abandoning = abandonWithoutAsking(operation.id);
    co_await guard(abandoning);
}

// Only informs: the dialog has a single button, its result is ignored and the queue is left as it
// is. Waiting for it keeps abandonner() running until the user has closed the explanation.
QCoro::Task<> PendingOperationsScreen::refuseAbandon(QString nom, QList<PendingOperation> money)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QStringList lignes;
    for (const PendingOperation& operation : std::as_const(money)) {
        const std::optional<QString> amount = amountOf(operation);
        // Gives a line such as « • name — amount ». Without an amount the line ends after the
        // name, with no dash left hanging.
        lignes.append(
            QStringLiteral("• ") + nameOf(operation) + (amount ? QStringLiteral(" — ") + *amount : QString()));
    }
    auto* dialog = new AppDialog(QStringLiteral("Impossible d’abandonner : ") + nom);
    dialog->setObjectName(QStringLiteral("abandon-refuse"));
    QLabel* texte = styledLabel(QStringLiteral("De l’argent en dépend : abandonner cette opération effacerait aussi "
                                               "ces ventes ou paiements, jamais arrivés au serveur.\n")
            + lignes.join(QLatin1Char('\n'))
            + QStringLiteral("\n\nRéessayez-la pour qu’ils partent, ou abandonnez d’abord chacun d’eux, après avoir lu "
                             "son propre avertissement."),
        TextRole::bodyMedium);
    texte->setTextFormat(Qt::PlainText);
    texte->setObjectName(QStringLiteral("abandon-argent"));
    dialog->content()->addWidget(texte);
    QPushButton* compris = dialog->addButton(QStringLiteral("Compris"), true);
    compris->setObjectName(QStringLiteral("abandon-compris"));
    connect(compris, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    auto asking = navigator->showDialog(dialog);
    co_await guard(asking);
}

std::optional<QString> PendingOperationsScreen::amountOf(const PendingOperation& operation) const
{
    const std::optional<double> amount = ReglesDesOperations::instance().amount(operation);
    if (!amount)
        return std::nullopt;
    // No queued operation carries its currency: the shop's money is CFA francs.
    return formatMoneyForDocument(*amount, QStringLiteral("XAF"));
}

// Reached from both questions, the abandon confirmation and the overtaken retry, so the user has
// already agreed by now. A StateError carries a message that is shown as it stands. Any other
// standard exception shows no message of its own. In each case the list is reloaded, so the cards
// show what the queue really holds.
QCoro::Task<> PendingOperationsScreen::abandonWithoutAsking(QString id)
{
    const ScreenGuard guard(this);
    SyncQueueService& queue = m_container.read(syncQueueServiceProvider);
    bool abandonnee = true;
    try {
        auto removing = queue.abandonnerParLUtilisateur(QStringList { id });
        co_await guard(removing);
    } catch (const StateError& refus) {
        // Said where the user looks; the reload below shows the operation still there.
        abandonnee = false;
        if (Navigator* navigator = Navigator::of(this)) {
            SnackBar snackBar;
            snackBar.message = refus.message();
            snackBar.durationMs = 6000;
            navigator->showSnackBar(snackBar);
        }
    } catch (const std::exception&) {
        abandonnee = false;
    }
    Navigator* current = Navigator::of(this);
    if (abandonnee && current) {
        SnackBar snackBar;
        snackBar.message = QStringLiteral("Opération abandonnée.");
        snackBar.durationMs = 4000;
        current->showSnackBar(snackBar);
    }
    auto reloading = charger();
    co_await guard(reloading);
}

// Rebuilds the whole content from the members, so any change to them that must be seen needs a
// call here. The order of the tests matters: an error covers a list read earlier, and a missing
// list means that no reading has succeeded yet, which is not the same as an empty one.
void PendingOperationsScreen::afficher()
{
    QWidget* contenu = nullptr;
    if (m_erreur) {
        contenu = texteCentre(*m_erreur);
    } else if (!m_operations) {
        contenu = centre(new BusyIndicator(36, AppColors::primary));
    } else if (m_operations->isEmpty()) {
        contenu = texteCentre(
            QStringLiteral("Tout est arrivé au serveur. Ce téléphone affiche les mêmes chiffres que les autres."));
    } else {
        contenu = construireListe();
    }
    if (m_contenu) {
        // This can run inside the click of a button that belongs to the old content, as when
        // reessayer() redraws before its first await. Deleting at once would destroy the button
        // while it is still emitting, so the deletion waits for the event loop. Hiding it
        // meanwhile takes it out of the layout, so old and new content do not share the space.
        m_contenu->hide();
        m_contenu->deleteLater();
    }
    m_contenu = contenu;
    m_corps->addWidget(m_contenu);
}

QWidget* PendingOperationsScreen::construireListe()
{
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(styledLabel(QStringLiteral("Ces données n’existent que sur ce téléphone. L’envoi repart tout "
                                                 "seul ; quand le serveur refuse, sa raison est indiquée."),
        TextRole::bodyMedium));
    if (m_dernierEnvoiConnu) {
        QLabel* envoi
            = styledLabel(ligneDernierEnvoi(m_dernierEnvoi), TextRole::bodySmall, AppColors::onSurfaceVariant);
        envoi->setObjectName(QStringLiteral("dernier-envoi"));
        layout->addWidget(envoi);
    }
    // The cards are built as they scroll into view: a queue of thousands would hold the screen for seconds.
    ListeEnColonnes::Options options;
    options.header = header;
    options.padding = QMargins(16, 8, 16, 16);
    options.spacing = 8;
    // One card a line, oldest first, as the queue sends them.
    options.minColumn = std::numeric_limits<int>::max();
    // The builder below runs later, as cards come into view, so it keeps its own list. An index
    // then still matches the list whose size was given, even if charger() has replaced
    // m_operations since. The QList copy shares its data, so it costs little.
    const QList<PendingOperation> operations = *m_operations;
    auto* list = new ListeEnColonnes(
        int(operations.size()), [this, operations](int i) { return construireCarte(operations.at(i)); }, options);
    list->setObjectName(QStringLiteral("operations-liste"));
    return list;
}

// The type of an unreadable operation is left out of the title; nameOf() and the card add it
// separately.
QString PendingOperationsScreen::titreDe(const PendingOperation& operation) const
{
    if (operation.unreadable)
        return QStringLiteral("Opération illisible");
    return m_container.read(descriptionsDOperationsProvider).libelle(operation.operationType);
}

// Called while scrolling, so it reads m_details, m_retenues and m_envoi as they are at that
// moment. A card already built does not follow later changes: afficher() has to replace the list.
QWidget* PendingOperationsScreen::construireCarte(const PendingOperation& operation)
{
    const DescriptionsDOperations& descriptions = m_container.read(descriptionsDOperationsProvider);
    // An unreadable operation shares the error icon with refused ones, but gets its own
    // explanation below, since it cannot be sent at all.
    const bool refusee = operation.unreadable || estRefusee(operation);
    auto* carte = new Carte;
    carte->setObjectName(QStringLiteral("operation-") + operation.id);

    auto* entete = new QHBoxLayout;
    entete->setSpacing(12);
    auto* icone = new QLabel;
    icone->setPixmap(appIcon(
        refusee ? AppIcon::errorOutline : AppIcon::cloudUpload, refusee ? AppColors::error : AppColors::neutralGrey)
                         .pixmap(24, 24));
    entete->addWidget(icone, 0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    textes->addWidget(styledLabel(titreDe(operation), TextRole::titleMedium));
    if (operation.unreadable)
        textes->addWidget(styledLabel(descriptions.libelle(operation.operationType), TextRole::bodyMedium));
    else if (m_details.contains(operation.id))
        textes->addWidget(styledLabel(m_details.value(operation.id), TextRole::bodyMedium));
    entete->addLayout(textes, 1);
    carte->body()->addLayout(entete);

    if (operation.createdAt.isValid())
        carte->body()->addWidget(styledLabel(QStringLiteral("Enregistrée le ") + formatDateTime(operation.createdAt),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
    // The unreadable case must come first: in the branches after it, refusee can only come from
    // estRefusee(), and they dereference lastError on the strength of that. An error starting with
    // one of the two prefixes is shown as written, while any other is introduced as the server's
    // refusal. An operation that is neither refused nor held is simply announced as not sent yet;
    // a held one gets its line from the next block.
    if (operation.unreadable)
        carte->body()->addWidget(styledLabel(QStringLiteral("Illisible sur ce téléphone : elle ne peut pas être "
                                                            "envoyée. Les autres opérations partent quand même."),
            TextRole::bodyMedium, AppColors::error));
    else if (refusee
        && (operation.lastError->startsWith(UnreadableServerId::prefix())
            || operation.lastError->startsWith(UnreadablePayload::prefix())))
        carte->body()->addWidget(styledLabel(*operation.lastError, TextRole::bodyMedium, AppColors::error));
    else if (refusee)
        carte->body()->addWidget(styledLabel(
            QStringLiteral("Le serveur a refusé : ") + *operation.lastError, TextRole::bodyMedium, AppColors::error));
    else if (!m_retenues.contains(operation.id))
        carte->body()->addWidget(styledLabel(
            QStringLiteral("Pas encore envoyée. Elle partira dès que le réseau le permettra."), TextRole::bodyMedium));
    // Separate from the chain above, so a refused operation that is also held shows both lines. An
    // id that m_retenues maps to a creation names that creation; an id mapped to an empty string
    // gets the general wording; an id that is absent gets no line here.
    if (const std::optional<QString> creation = awaitedCreationName(operation.id)) {
        QLabel* attente = styledLabel(QStringLiteral("En attente de la création %1 : elle partira quand le "
                                                     "serveur l’aura reçue.")
                                          .arg(*creation),
            TextRole::bodyMedium);
        attente->setTextFormat(Qt::PlainText);
        attente->setObjectName(QStringLiteral("retenue-") + operation.id);
        carte->body()->addWidget(attente);
    } else if (m_retenues.contains(operation.id)) {
        QLabel* attente = styledLabel(QStringLiteral("En attente d'une opération précédente"), TextRole::bodyMedium);
        attente->setObjectName(QStringLiteral("retenue-") + operation.id);
        carte->body()->addWidget(attente);
    }

    auto* actions = new QHBoxLayout;
    // An unreadable operation cannot be sent, so it has no retry button and can only be abandoned.
    if (!operation.unreadable) {
        auto* reessayer
            = new QPushButton(m_envoi ? QStringLiteral("Envoi en cours…") : QStringLiteral("Réessayer maintenant"));
        reessayer->setObjectName(QStringLiteral("reessayer-") + operation.id);
        reessayer->setProperty("variant", QStringLiteral("outlined"));
        // m_envoi belongs to the screen, not to one card: while one retry runs, the button of
        // every readable operation is disabled and says that sending is under way.
        reessayer->setEnabled(!m_envoi);
        // The local button hides the method of the same name, hence the explicit this->, here and
        // for the abandon below. The operation is captured by value because the reference belongs
        // to the list's builder, which may be gone by the time of the click.
        connect(reessayer, &QPushButton::clicked, this, [this, operation] { this->reessayer(operation); });
        actions->addWidget(reessayer);
    }
    auto* abandonner = new QPushButton(QStringLiteral("Abandonner"));
    abandonner->setObjectName(QStringLiteral("abandonner-") + operation.id);
    abandonner->setProperty("variant", QStringLiteral("text"));
    connect(abandonner, &QPushButton::clicked, this, [this, operation] { this->abandonner(operation); });
    actions->addWidget(abandonner);
    actions->addStretch();
    carte->body()->addLayout(actions);
    return carte;
}

#include "moc_pending_operations_screen.cpp"
