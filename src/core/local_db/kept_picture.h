#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

// A picture downloaded from the server, kept in the snapshot cache with the version stamp it was read for.
QJsonObject keptPictureEntry(const QString& version, const QByteArray& bytes);

// The picture kept under `key` for exactly `version`; none when there is none, or it is of another version.
QCoro::Task<std::optional<QByteArray>> keptPicture(EntitySnapshotCache& cache, QString key, QString version);

// Brings the picture kept under `key` to `version`: nothing when it is there already; else the kept one is
// dropped and what `download` gives is kept. A failed or empty download leaves none until the next refresh.
QCoro::Task<> refreshKeptPicture(
    EntitySnapshotCache& cache, QString key, QString version, std::function<QCoro::Task<QByteArray>()> download);
