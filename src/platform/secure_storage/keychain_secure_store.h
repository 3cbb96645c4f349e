#pragma once

#include "platform/secure_storage/secure_key_value_store.h"

#include <QStringList>

// SecureKeyValueStore on the system keychain (Secret Service on Linux, Credential Manager on Windows).
class KeychainSecureStore : public SecureKeyValueStore
{
public:
    // `knownKeys` are the keys that deleteAll removes: the keychain cannot list an application's entries.
    KeychainSecureStore(QString service, QStringList knownKeys);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> deleteAll() override;

private:
    QString m_service;
    QStringList m_knownKeys;
};
