#pragma once

#include "core/local_db/database_helper.h"
#include "core/local_db/local_database.h"
#include "core/network/api_client.h"
#include "core/network/reponse_serveur.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// The photos of one kind of record kept on the device, one row each in `table`: the record's id under
// `keyColumn`, "shop_id", "bytes" and "synced_at".
class KeptPhotos
{
public:
    KeptPhotos(DatabaseHelper& database, Clock& clock, QString table, QString keyColumn);

    // The kept photo of `id`; else, when `online` says so, the one `download` gives, kept once read. None when
    // there is none, or on any failure: an unreadable table is a missing photo.
    QCoro::Task<std::optional<QByteArray>> keptOrDownloaded(QString id, QString shopId,
        std::function<QCoro::Task<bool>()> online, std::function<QCoro::Task<QByteArray>()> download);
    // Keeps `bytes` as the photo of `id`, in place of any.
    QCoro::Task<> keep(QString id, QString shopId, QByteArray bytes);
    // Sends `bytes` to `path` as the file "photo" named `fileName` and keeps them; then the record the server
    // answers, read by `decode`, is marked in `recordTable` as having a photo.
    template <typename T>
    QCoro::Task<T> uploadAndKeep(ApiClient& api, QString path, QString fileName, QString mediaType, QString id,
        QString shopId, QByteArray bytes, QString recordTable, std::function<T(const QJsonObject&)> decode);
    QCoro::Task<> clear();

private:
    DatabaseHelper& m_database;
    Clock& m_clock;
    QString m_table;
    QString m_keyColumn;
};

template <typename T>
QCoro::Task<T> KeptPhotos::uploadAndKeep(ApiClient& api, QString path, QString fileName, QString mediaType, QString id,
    QString shopId, QByteArray bytes, QString recordTable, std::function<T(const QJsonObject&)> decode)
{
    MultipartForm form;
    form.files.append({ QStringLiteral("photo"), fileName, checkedMediaType(mediaType), bytes });
    auto uploading = api.upload(QStringLiteral("POST"), path, form);
    const ApiResponse response = co_await std::move(uploading);
    auto keeping = keep(id, shopId, bytes);
    co_await std::move(keeping);
    T record = decode(objetDe(response.data));
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto marking = db->update(recordTable, { { QStringLiteral("has_photo"), 1 } }, QStringLiteral("id = ?"), { id });
    co_await std::move(marking);
    co_return record;
}
