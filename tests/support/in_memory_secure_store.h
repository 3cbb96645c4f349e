#pragma once

#include "platform/secure_storage/secure_key_value_store.h"

#include <QMap>
#include <QStringList>

// A secure store in memory, with counters and an optional failure, for tests.
class InMemorySecureStore : public SecureKeyValueStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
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
