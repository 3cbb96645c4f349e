/*
 * Keeps one picture under a cache key as a JSON object that pairs its version stamp with its
 * bytes. refreshKeptPicture writes the entry and keptPicture reads it back. Both compare stamps as
 * exact text, so a different stamp is a miss whether it is older or newer.
 */
#include "core/local_db/kept_picture.h"

namespace {

const QString versionMember = QStringLiteral("updatedAt");
const QString bytesMember = QStringLiteral("base64");

} // namespace

QJsonObject keptPictureEntry(const QString& version, const QByteArray& bytes)
{
    // JSON has no binary type, hence base64; its characters are all ASCII, so the Latin-1
    // conversions lose nothing.
    return QJsonObject { { versionMember, version }, { bytesMember, QString::fromLatin1(bytes.toBase64()) } };
}

QCoro::Task<std::optional<QByteArray>> keptPicture(EntitySnapshotCache& cache, QString key, QString version)
{
    auto reading = cache.read(key);
    const std::optional<CachedSnapshot> kept = co_await std::move(reading);
    if (!kept || kept->payload.value(versionMember).toString() != version)
        co_return std::nullopt;
    const QJsonValue base64 = kept->payload.value(bytesMember);
    if (!base64.isString())
        co_return std::nullopt;
    co_return QByteArray::fromBase64(base64.toString().toLatin1());
}

QCoro::Task<> refreshKeptPicture(
    EntitySnapshotCache& cache, QString key, QString version, std::function<QCoro::Task<QByteArray>()> download)
{
    auto reading = cache.read(key);
    const std::optional<CachedSnapshot> kept = co_await std::move(reading);
    if (kept && kept->payload.value(versionMember).toString() == version)
        co_return;
    auto removing = cache.remove(key);
    co_await std::move(removing);
    QByteArray bytes;
    // Only the download is guarded: a cache read, removal or save that fails reaches the caller.
    try {
        auto downloading = download();
        bytes = co_await std::move(downloading);
    } catch (...) {
        co_return;
    }
    if (bytes.isEmpty())
        co_return;
    auto saving = cache.save(key, keptPictureEntry(version, bytes));
    co_await std::move(saving);
}
