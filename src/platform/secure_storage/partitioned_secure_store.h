#pragma once

#include "platform/secure_storage/secure_key_value_store.h"

#include <QHash>
#include <QStringList>

// Keeps values longer than one entry of the system store allows (Windows: 2,560 bytes per credential) in
// numbered parts: the entry under the key then holds "quarnet-parts:" and the number of parts, the parts
// sit under the key followed by "#1", "#2"… Read back whole, rewritten whole, deleted whole.
class PartitionedSecureStore : public SecureKeyValueStore
{
public:
    static constexpr qsizetype maxEntryBytes = 2560;
    static constexpr int maxParts = 8;

    // `keys` are the keys whose parts deleteAll removes.
    PartitionedSecureStore(SecureKeyValueStore& inner, QStringList keys);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> deleteAll() override;

    static QString partKey(const QString& key, int part);

private:
    // Removes the parts above `keep`: those this process knows of, or every possible one.
    QCoro::Task<> removePartsAbove(QString key, int keep);

    SecureKeyValueStore& m_inner;
    QStringList m_keys;
    QHash<QString, int> m_knownParts; // parts stored under each key, as last read or written here
};
