#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// A small store of secret strings protected by the operating system.
// Failures (no keychain service, access refused) are thrown as StateError.
class SecureKeyValueStore
{
public:
    virtual ~SecureKeyValueStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deletes one key; a key that is not there is no failure.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Deletes every key the application keeps here.
    virtual QCoro::Task<> deleteAll() = 0;
};
