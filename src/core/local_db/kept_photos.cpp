/*
 * Serves a photo from the local table first and falls back to a download, which is stored before
 * it is handed back. On a missing or unreadable row, keptOrDownloaded asks online, then download,
 * and passes the bytes to keep. Reads, writes and clearing all work on the table named at
 * construction, after awaiting the open database.
 */
#include "core/local_db/kept_photos.h"

#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"

KeptPhotos::KeptPhotos(DatabaseHelper& database, Clock& clock, QString table, QString keyColumn)
    : m_database(database), m_clock(clock), m_table(std::move(table)), m_keyColumn(std::move(keyColumn))
{
}

QCoro::Task<std::optional<QByteArray>> KeptPhotos::keptOrDownloaded(QString id, QString shopId,
    std::function<QCoro::Task<bool>()> online, std::function<QCoro::Task<QByteArray>()> download)
{
    try {
        auto opening = m_database.database();
        LocalDatabase* db = co_await std::move(opening);
        QueryOptions options;
        options.columns = { QStringLiteral("bytes") };
        // The column name becomes part of the SQL text, so it must be a plain column name; the id
        // is bound as a value.
        options.where = m_keyColumn + QStringLiteral(" = ?");
        options.whereArgs = { id };
        auto reading = db->query(m_table, options);
        const SqlRows rows = co_await std::move(reading);
        if (!rows.isEmpty())
            co_return rows.first().value(QStringLiteral("bytes")).toByteArray();
    } catch (...) {
        // An unreadable copy is a missing photo: the server is asked.
    }
    try {
        auto asking = online();
        if (!co_await std::move(asking))
            co_return std::nullopt;
        auto downloading = download();
        const QByteArray bytes = co_await std::move(downloading);
        // An empty answer is not stored, so the next call asks the server again.
        if (bytes.isEmpty())
            co_return std::nullopt;
        // The write sits in the same try as the download: if it fails, the caller gets none.
        auto keeping = keep(id, shopId, bytes);
        co_await std::move(keeping);
        co_return bytes;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> KeptPhotos::keep(QString id, QString shopId, QByteArray bytes)
{
    const QVariantMap row { { m_keyColumn, id }, { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("bytes"), bytes }, { QStringLiteral("synced_at"), localIsoText(m_clock.now()) } };
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto writing = db->insert(m_table, row, ConflictRule::Replace);
    co_await std::move(writing);
}

QCoro::Task<> KeptPhotos::clear()
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // No condition is passed, so the photos of all shops go together.
    auto removing = db->remove(m_table);
    co_await std::move(removing);
}
