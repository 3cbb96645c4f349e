#pragma once

#include "platform/secure_storage/secure_key_value_store.h"

#include <QMap>
#include <QStringList>

// A secure store in memory, with counters and an optional failure, for tests. Like the Windows credential
// store, it refuses a value longer than 2,560 bytes (UTF-8).
class InMemorySecureStore : public SecureKeyValueStore
{
public:
    static constexpr qsizetype maxValueBytes = 2560;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> deleteAll() override;

    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool failWrites = false;
    int failNextWrites = 0; // the next N writes fail, later ones succeed
    QStringList writeLog; // every value written, in order
    bool failReads = false;
    int delayMs = 0; // every operation waits this long on the event loop
};
