#pragma once

#include "core/providers/provider_container.h"
#include "features/administration/domain/activity_log_entry.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class EtatDeListe;
class QToolButton;
class QVBoxLayout;

// "Journal d'activité": who did what to the organisation's accounts, page by page in the server's order.
class ActivityLogScreen : public QWidget
{
    Q_OBJECT
public:
    ActivityLogScreen(ProviderContainer& container, QString organizationId, QWidget* parent = nullptr);

    // The first page again, from the refresh button.
    QCoro::Task<> load();
    // The page after the last one read, from "Charger plus".
    QCoro::Task<> loadMore();
    bool isLoading() const { return m_loading; }

signals:
    // A reading ended, whatever its outcome.
    void lectureTerminee();

private:
    // One page of the log, or none when it could not be read.
    QCoro::Task<std::optional<QList<ActivityLogEntry>>> lirePage(int page);
    void rebuild();
    QWidget* buildCard(const ActivityLogEntry& entry) const;

    ProviderContainer& m_container;
    QString m_organizationId;
    QToolButton* m_refresh;
    EtatDeListe* m_body;
    QList<ActivityLogEntry> m_entries;
    int m_page = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_more = false;
    bool m_loadingMore = false;
};
