/*
 * Keeps the signed-in session as one JSON record, in secure storage and in memory. Reads go
 * through load, which asks storage until one load or write has succeeded and then answers from
 * memory. The methods that change the session first wait for their turn, write or erase storage,
 * and only then change memory, so a storage failure leaves memory as it was. The generation
 * counter lets a slow load notice that a write overtook it, and the sign-in counter moves only in
 * saveSession and clear.
 */
#include "core/session/session_store.h"

#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QPromise>

namespace {

// An absent value is stored as an explicit JSON null, which textOf reads back as none.
QJsonValue optionalText(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// None covers no record, a missing key, a null and a value of another type alike. An empty string
// is still a value.
std::optional<QString> textOf(const std::optional<QJsonObject>& record, const QString& key)
{
    if (!record)
        return std::nullopt;
    const QJsonValue value = record->value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// QCoro moves from a non-const lvalue given to co_return: members are returned as copies.
std::optional<QJsonObject> copyOf(const std::optional<QJsonObject>& value)
{
    return value;
}

// The starting value of m_tail: the first writer has nobody ahead of it and must not wait.
QFuture<void> completedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

SessionStore::SessionStore(SecureKeyValueStore& storage)
    : m_storage(storage, { QString::fromLatin1(storageKey) }), m_tail(completedFuture())
{
}

// A default QJsonValue is null, so a member left unset is written as null and its key stays in the
// record.
QJsonObject SessionStore::Record::toJson() const
{
    return QJsonObject {
        { QStringLiteral("accessToken"), accessToken },
        { QStringLiteral("refreshToken"), refreshToken },
        { QStringLiteral("organizationId"), organizationId },
        { QStringLiteral("userId"), userId },
        { QStringLiteral("role"), role },
        { QStringLiteral("email"), email },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("firstName"), firstName },
        { QStringLiteral("lastName"), lastName },
        { QStringLiteral("mayAdjustStock"), mayAdjustStock },
    };
}

// Finding nothing in storage is remembered too, so a signed-out device is not read again at each
// question. An unreadable record throws before m_loaded is set, so the next call reads storage
// afresh.
QCoro::Task<std::optional<QJsonObject>> SessionStore::load()
{
    if (m_loaded)
        co_return copyOf(m_memory);
    // Taken before the wait. If saveSession completes during the read, the generation has moved on
    // and the text just read, older than memory, is dropped.
    const quint64 generation = m_generation.current();
    const std::optional<QString> stored = co_await m_storage.read(QString::fromLatin1(storageKey));
    // A write that completed meanwhile is newer than what was just read.
    if (!m_generation.isLatest(generation) || m_loaded)
        co_return copyOf(m_memory);
    std::optional<QJsonObject> record;
    if (stored) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw StateError(QStringLiteral("La session enregistrée est illisible."));
        record = document.object();
    }
    remember(record);
    m_loaded = true;
    co_return copyOf(m_memory);
}

QCoro::Task<std::optional<QString>> SessionStore::field(QString key)
{
    co_return textOf(co_await load(), key);
}

// Starts no load: none means either signed out or not loaded yet.
std::optional<QString> SessionStore::cachedAccessToken() const
{
    return textOf(m_memory, QStringLiteral("accessToken"));
}

std::optional<QString> SessionStore::cachedOrganizationId() const
{
    return textOf(m_memory, QStringLiteral("organizationId"));
}

std::optional<SessionStore::Signataire> SessionStore::cachedSignataire() const
{
    // Returns a copy made under the lock, so the caller holds nothing that remember could change.
    QMutexLocker locker(&m_signataireLock);
    return m_signataire;
}

// Sets the record and the signatory drawn from it together, so the two agree after each load,
// write or clear. A record without a text userId gives no signatory, even when it has tokens.
void SessionStore::remember(std::optional<QJsonObject> record)
{
    std::optional<Signataire> signataire;
    if (const std::optional<QString> userId = textOf(record, QStringLiteral("userId")))
        signataire = Signataire { *userId, textOf(record, QStringLiteral("role")) };
    m_memory = std::move(record);
    // The lock covers the signatory alone; m_memory is changed and read without it.
    QMutexLocker locker(&m_signataireLock);
    m_signataire = std::move(signataire);
}

// Must run with a Turn held, as its callers do. Nothing in memory changes until storage has
// accepted the text.
QCoro::Task<> SessionStore::writeRecord(Record record, bool newSignIn)
{
    const QString text = QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
    co_await m_storage.write(QString::fromLatin1(storageKey), text);
    // Memory takes the text parsed back, so it holds just what a later start would read from
    // storage.
    remember(QJsonDocument::fromJson(text.toUtf8()).object());
    if (newSignIn)
        ++m_signIn;
    m_loaded = true;
    // Makes a load still waiting on storage discard its older answer.
    m_generation.outdateAll();
}

// Puts the caller at the end of the queue. With writers A, B and C, A waits on the finished
// starting future, B on A's and C on B's. The tail is swapped before the first wait, so two
// callers cannot wait on the same predecessor.
QCoro::Task<std::shared_ptr<QPromise<void>>> SessionStore::waitForTurn()
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> previous = m_tail;
    m_tail = done->future();
    co_await previous;
    co_return done;
}

// Also runs when the writer leaves by an exception; without this the writers behind it would stay
// blocked.
SessionStore::Turn::~Turn()
{
    m_done->finish();
}

// Gives the stored session as a Record to alter and write back. The caller must already hold the
// turn, or another write could slip in between and be lost. It takes no turn itself, since it
// would then wait for its own caller forever.
QCoro::Task<SessionStore::Record> SessionStore::storedRecordForRewrite(QString failureMessage)
{
    const std::optional<QJsonObject> stored = co_await load();
    if (!stored)
        throw StateError(failureMessage);
    Record record;
    // Only the tokens and the organisation are required; the other values may be missing.
    const bool complete = stored->value(QStringLiteral("accessToken")).isString()
        && stored->value(QStringLiteral("refreshToken")).isString()
        && stored->value(QStringLiteral("organizationId")).isString();
    if (!complete)
        throw StateError(QStringLiteral("La session enregistrée est incomplète."));
    record.accessToken = stored->value(QStringLiteral("accessToken"));
    record.refreshToken = stored->value(QStringLiteral("refreshToken"));
    record.organizationId = stored->value(QStringLiteral("organizationId"));
    // A key missing from the stored record reads as undefined, which a JSON object cannot hold;
    // null keeps the key.
    auto orNull = [&](const char* key) {
        const QJsonValue v = stored->value(QLatin1String(key));
        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    };
    record.userId = orNull("userId");
    record.role = orNull("role");
    record.email = orNull("email");
    record.phone = orNull("phone");
    record.firstName = orNull("firstName");
    record.lastName = orNull("lastName");
    record.mayAdjustStock = orNull("mayAdjustStock");
    co_return record;
}

// Builds the whole record from its arguments, so nothing of a previous session carries over.
QCoro::Task<> SessionStore::saveSession(QString accessToken, QString refreshToken, QString organizationId,
    std::optional<QString> userId, std::optional<QString> role, std::optional<QString> email,
    std::optional<QString> phone, std::optional<QString> firstName, std::optional<QString> lastName)
{
    Record record;
    record.accessToken = accessToken;
    record.refreshToken = refreshToken;
    record.organizationId = organizationId;
    record.userId = optionalText(userId);
    record.role = optionalText(role);
    record.email = optionalText(email);
    record.phone = optionalText(phone);
    record.firstName = optionalText(firstName);
    record.lastName = optionalText(lastName);
    // The stock right is unknown at sign-in: mayAdjustStock answers none until updateIdentity
    // supplies it.
    record.mayAdjustStock = QJsonValue(QJsonValue::Null);
    Turn turn(co_await waitForTurn());
    co_await writeRecord(record, true);
}

QCoro::Task<> SessionStore::updateTokens(QString accessToken, QString refreshToken)
{
    // Taken before the read, not just before the write: an updateIdentity finishing in between
    // would otherwise be overwritten with its old values.
    Turn turn(co_await waitForTurn());
    const QString noSession = QStringLiteral("Impossible de mettre à jour les jetons : aucune session active.");
    Record record = co_await storedRecordForRewrite(noSession);
    record.accessToken = accessToken;
    record.refreshToken = refreshToken;
    co_await writeRecord(record);
}

// Absent arguments do not all mean the same. An absent role or stock right keeps the stored one,
// while an absent email, phone or name erases it. With "OWNER" and a phone stored, a call giving
// neither leaves the role "OWNER" and the phone null.
QCoro::Task<> SessionStore::updateIdentity(std::optional<QString> email, std::optional<QString> firstName,
    std::optional<QString> lastName, std::optional<bool> mayAdjustStock, std::optional<QString> phone,
    std::optional<QString> role)
{
    Turn turn(co_await waitForTurn());
    const std::optional<QJsonObject> stored = co_await load();
    // Without a session there is no identity to update, so this ends quietly where updateTokens
    // throws.
    if (!stored)
        co_return;
    const QString noSession;
    Record record = co_await storedRecordForRewrite(noSession);
    if (role)
        record.role = *role;
    if (mayAdjustStock)
        record.mayAdjustStock = *mayAdjustStock;
    record.email = optionalText(email);
    record.phone = optionalText(phone);
    record.firstName = optionalText(firstName);
    record.lastName = optionalText(lastName);
    co_await writeRecord(record);
}

QCoro::Task<> SessionStore::clear()
{
    Turn turn(co_await waitForTurn());
    // Storage goes first: if the deletion fails, memory still shows the session that remains
    // stored.
    co_await m_storage.deleteAll();
    remember(std::nullopt);
    ++m_signIn;
    // Signed out is a known state, so later reads answer none without going to storage.
    m_loaded = true;
    m_generation.outdateAll();
}

// The text getters differ only by their key and hand back field's own task. A load that fails
// reaches whoever awaits it.
QCoro::Task<std::optional<QString>> SessionStore::accessToken()
{
    return field(QStringLiteral("accessToken"));
}
QCoro::Task<std::optional<QString>> SessionStore::refreshToken()
{
    return field(QStringLiteral("refreshToken"));
}
QCoro::Task<std::optional<QString>> SessionStore::organizationId()
{
    return field(QStringLiteral("organizationId"));
}
QCoro::Task<std::optional<QString>> SessionStore::userId()
{
    return field(QStringLiteral("userId"));
}
QCoro::Task<std::optional<QString>> SessionStore::role()
{
    return field(QStringLiteral("role"));
}
QCoro::Task<std::optional<QString>> SessionStore::email()
{
    return field(QStringLiteral("email"));
}
QCoro::Task<std::optional<QString>> SessionStore::phone()
{
    return field(QStringLiteral("phone"));
}
QCoro::Task<std::optional<QString>> SessionStore::firstName()
{
    return field(QStringLiteral("firstName"));
}
QCoro::Task<std::optional<QString>> SessionStore::lastName()
{
    return field(QStringLiteral("lastName"));
}

// Three answers: true, false, or none when the right is null or not a boolean. None is not turned
// into false here.
QCoro::Task<std::optional<bool>> SessionStore::mayAdjustStock()
{
    const std::optional<QJsonObject> record = co_await load();
    if (!record || !record->value(QStringLiteral("mayAdjustStock")).isBool())
        co_return std::nullopt;
    co_return record->value(QStringLiteral("mayAdjustStock")).toBool();
}

// Judged only by an access token being in the record; whether the server still accepts it is not
// asked.
QCoro::Task<bool> SessionStore::isLoggedIn()
{
    co_return (co_await accessToken()).has_value();
}
