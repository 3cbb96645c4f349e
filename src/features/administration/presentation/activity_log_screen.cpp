/*
 * Shows the activity log as a column of cards and reads it one page at a time. Both load and
 * loadMore go through lirePage, store what came back in the members, then call rebuild, which
 * redraws the whole body from those members alone. A first page replaces the entries and a later
 * one is added to them. Each of the two readings redraws once before waiting and once after, and
 * then emits lectureTerminee.
 */
#include "features/administration/presentation/activity_log_screen.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/administration/data/administration_providers.h"
#include "features/administration/data/user_management_repository.h"
#include "features/administration/domain/activity_log_texts.h"
#include "features/administration/presentation/etat_de_liste.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

const QColor lightBlue { 0xE3EEFA };

QString formatDate(const QDateTime& occurredAt)
{
    // The instant is converted to the device's time zone before it is formatted.
    return occurredAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

ActivityLogScreen::ActivityLogScreen(ProviderContainer& container, QString organizationId, QWidget* parent)
    : QWidget(parent), m_container(container), m_organizationId(std::move(organizationId))
{
    setObjectName(QStringLiteral("activity-log-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Journal d'activité"));
    m_refresh = bar->addRefreshAction(QStringLiteral("journal-actualiser"), [this] { load(); });
    layout->addWidget(bar);
    m_body = new EtatDeListe;
    layout->addWidget(m_body, 1);
    // The coroutine runs at once up to its first suspension, so its first rebuild happens inside
    // this constructor; m_refresh and m_body must therefore exist before this call.
    load();
}

QCoro::Task<> ActivityLogScreen::load()
{
    const ScreenGuard guard(this);
    m_loading = true;
    // Clearing the error first matters, as rebuild would otherwise show the old failure again
    // after a successful reading.
    m_error.reset();
    rebuild();
    auto reading = lirePage(0);
    const std::optional<QList<ActivityLogEntry>> page = co_await guard(reading);
    if (page) {
        m_entries = *page;
        m_page = 0;
        // A full page is taken to mean that more may follow. When the log ends exactly on a page
        // boundary, the button is offered once more, the next page comes back empty, and 0 no
        // longer equals the page size, so the button goes away.
        m_more = page->size() == UserManagementRepository::activityLogPageSize;
    } else {
        // The entries of an earlier reading stay in m_entries, but rebuild tests the error before
        // the list, so the message takes their place on screen.
        m_error = QStringLiteral("Impossible de charger le journal. Vérifiez votre connexion.");
    }
    m_loading = false;
    rebuild();
    emit lectureTerminee();
}

QCoro::Task<> ActivityLogScreen::loadMore()
{
    // A click while a page is on its way, or after the last page, ends here without emitting
    // lectureTerminee.
    if (m_loadingMore || !m_more)
        co_return;
    const ScreenGuard guard(this);
    m_loadingMore = true;
    rebuild();
    // m_page moves only once the page has arrived, so a failed reading leaves it alone and the
    // next click asks for the same page.
    const int next = m_page + 1;
    auto reading = lirePage(next);
    const std::optional<QList<ActivityLogEntry>> page = co_await guard(reading);
    if (page) {
        m_entries += *page;
        m_page = next;
        m_more = page->size() == UserManagementRepository::activityLogPageSize;
    } else if (Navigator* navigator = Navigator::of(this)) {
        // Unlike load, a failure here leaves m_error unset: the entries already read stay visible
        // and the button comes back for another try.
        navigator->showSnackBar(
            { QStringLiteral("Impossible de charger la suite du journal. Vérifiez votre connexion."), {}, {}, 4000,
                true });
    }
    m_loadingMore = false;
    rebuild();
    emit lectureTerminee();
}

// The order of the tests decides what wins: loading hides everything else, then an error, then the
// empty text, and the list comes last.
void ActivityLogScreen::rebuild()
{
    // Disabled during a first-page reading, so the button cannot start a second one on top of it.
    m_refresh->setEnabled(!m_loading);
    if (m_loading) {
        m_body->montrerChargement();
    } else if (m_error || m_entries.isEmpty()) {
        m_body->montrerMessage(m_error.value_or(QStringLiteral("Aucune action enregistrée pour le moment.")),
            QStringLiteral("journal-message"));
    } else {
        QVBoxLayout* layout = m_body->montrerListe(QStringLiteral("journal-liste"), QMargins(16, 8, 16, 24));
        for (const ActivityLogEntry& entry : std::as_const(m_entries))
            layout->addWidget(buildCard(entry));
        if (m_more) {
            if (m_loadingMore) {
                // The indicator takes the button's place while the next page is being read.
                layout->addWidget(new BusyIndicator(24, AppColors::primary), 0, Qt::AlignCenter);
            } else {
                auto* more = new QPushButton(QStringLiteral("Charger plus"));
                more->setObjectName(QStringLiteral("charger-plus"));
                more->setProperty("variant", QStringLiteral("text"));
                connect(more, &QPushButton::clicked, this, [this] { loadMore(); });
                layout->addWidget(more, 0, Qt::AlignCenter);
            }
        }
        // Takes up the spare height, so a short list stays at the top.
        layout->addStretch();
    }
}

QWidget* ActivityLogScreen::buildCard(const ActivityLogEntry& entry) const
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("journal-entree"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        new TuileAvatar(appIcon(AppIcon::history, AppColors::filterBlue), 40, lightBlue, AppColors::filterBlue), 0,
        Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* label = styledLabel(activityLogActionLabel(entry.action), TextRole::bodyLarge);
    QFont semiBold = label->font();
    semiBold.setWeight(QFont::DemiBold);
    label->setFont(semiBold);
    texts->addWidget(label);
    texts->addWidget(styledLabel(activityLogWhoLine(entry), TextRole::bodyMedium));
    if (entry.details)
        texts->addWidget(styledLabel(*entry.details, TextRole::bodySmall, AppColors::neutralGrey));
    texts->addWidget(styledLabel(formatDate(entry.occurredAt), TextRole::bodySmall, AppColors::neutralGrey));
    row->addLayout(texts, 1);
    card->body()->addLayout(row);
    return card;
}

// Keeps two cases apart for the callers: an empty list is a page that was read and holds nothing,
// while no value means the reading failed.
QCoro::Task<std::optional<QList<ActivityLogEntry>>> ActivityLogScreen::lirePage(int page)
{
    const ScreenGuard guard(this);
    // Any failure is "no page": the screen shows its own text.
    std::optional<QList<ActivityLogEntry>> entries;
    try {
        auto reading = m_container.read(userManagementRepositoryProvider).listActivityLog(m_organizationId, page);
        entries = co_await guard(reading);
    } catch (const std::exception&) {
        entries.reset();
    }
    co_return entries;
}

#include "moc_activity_log_screen.cpp"
