#pragma once

#include "core/async/latest_request.h"
#include "platform/secure_storage/partitioned_secure_store.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QMutex>
#include <QPromise>
#include <QString>
#include <memory>
#include <optional>

// The signed-in session, one JSON record under "quarnet.session" in secure storage.
// Read once, then answered from memory; writes run one behind the other.
class SessionStore
{
public:
    static constexpr const char* storageKey = "quarnet.session";

    explicit SessionStore(SecureKeyValueStore& storage);

    QCoro::Task<> saveSession(QString accessToken, QString refreshToken, QString organizationId,
        std::optional<QString> userId = {}, std::optional<QString> role = {}, std::optional<QString> email = {},
        std::optional<QString> phone = {}, std::optional<QString> firstName = {}, std::optional<QString> lastName = {});
    QCoro::Task<> updateTokens(QString accessToken, QString refreshToken);
    QCoro::Task<> updateIdentity(std::optional<QString> email, std::optional<QString> firstName,
        std::optional<QString> lastName, std::optional<bool> mayAdjustStock, std::optional<QString> phone,
        std::optional<QString> role);
    QCoro::Task<> clear();

    QCoro::Task<std::optional<QString>> accessToken();
    QCoro::Task<std::optional<QString>> refreshToken();
    QCoro::Task<std::optional<QString>> organizationId();
    QCoro::Task<std::optional<QString>> userId();
    QCoro::Task<std::optional<QString>> role();
    QCoro::Task<std::optional<QString>> email();
    QCoro::Task<std::optional<QString>> phone();
    QCoro::Task<std::optional<QString>> firstName();
    QCoro::Task<std::optional<QString>> lastName();
    QCoro::Task<std::optional<bool>> mayAdjustStock();
    QCoro::Task<bool> isLoggedIn();

    // The memory copy, when loaded: lets the HTTP client read the token without waiting.
    std::optional<QString> cachedAccessToken() const;
    std::optional<QString> cachedOrganizationId() const;

    // Who is signed in, from the memory copy; readable from any thread (the queue stamps the operations it
    // writes inside a caller's transaction, on the database's worker).
    struct Signataire
    {
        QString userId;
        std::optional<QString> role;
    };
    std::optional<Signataire> cachedSignataire() const;
    // Which sign-in the memory copy belongs to: it changes when a session is saved or cleared, never when its
    // tokens are renewed or its identity updated. A request tells by it whether the session it went with is
    // still the one signed in.
    quint64 cachedSignIn() const { return m_signIn; }

private:
    struct Record
    {
        QJsonValue accessToken, refreshToken, organizationId, userId, role, email, phone, firstName, lastName,
            mayAdjustStock;
        QJsonObject toJson() const;
    };

    QCoro::Task<std::optional<QJsonObject>> load();
    QCoro::Task<std::optional<QString>> field(QString key);
    // `newSignIn`: the record begins a sign-in of its own (cachedSignIn).
    QCoro::Task<> writeRecord(Record record, bool newSignIn = false);
    QCoro::Task<Record> storedRecordForRewrite(QString failureMessage);
    // Writes take turns: each waits for the previous one to end, failed or not.
    class Turn
    {
    public:
        explicit Turn(std::shared_ptr<QPromise<void>> done) : m_done(std::move(done)) { }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

    private:
        std::shared_ptr<QPromise<void>> m_done;
    };
    QCoro::Task<std::shared_ptr<QPromise<void>>> waitForTurn();
    void remember(std::optional<QJsonObject> record);

    PartitionedSecureStore m_storage; // over the system store, whose entries are small
    std::optional<QJsonObject> m_memory;
    mutable QMutex m_signataireLock;
    std::optional<Signataire> m_signataire;
    bool m_loaded = false;
    quint64 m_signIn = 0;
    LatestRequest m_generation;
    QFuture<void> m_tail;
};
