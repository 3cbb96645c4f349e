#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

class Clock;

// When stock or prices last changed on the server, as this device learnt it. One for the process: the sales,
// layaways and weight prices that signal a change hold no catalogue repository, and every repository reads it.
class CatalogChanges
{
public:
    static CatalogChanges& ofProcess();

    void signal(const QDateTime& at);
    // Whether a change was signalled after `instant`.
    bool since(const QDateTime& instant) const;

private:
    std::optional<QDateTime> m_changedAt;
};

// Whether a shop's catalogue is due to be read again from the server: never read, read too long ago, or read
// before an operation was sent or the catalogue changed.
class CatalogFreshness
{
public:
    static constexpr qint64 freshForMs = 120'000;

    explicit CatalogFreshness(const Clock& clock, CatalogChanges& changes = CatalogChanges::ofProcess());

    bool isDue(const QString& shopId, bool force) const;
    // A complete read of the shop that began at `startedAt`.
    void noteRead(const QString& shopId, const QDateTime& startedAt);
    void forget(const QString& shopId);
    void forgetAll();

private:
    const Clock& m_clock;
    CatalogChanges& m_changes;
    // When the last complete read of each shop began.
    QHash<QString, QDateTime> m_lastReads;
};
