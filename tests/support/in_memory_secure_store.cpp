/*
 * Keeps values in a map and imitates slowness and failure around it. Each operation waits first,
 * then checks for failure, then touches the map. Flags changed during the wait therefore count,
 * and a failed call leaves the values as they were.
 */
#include "in_memory_secure_store.h"

#include "core/time/clock.h"
#include "platform/errors/app_errors.h"

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    ++reads;
    if (delayMs > 0)
        co_await Clock::system().sleep(delayMs);
    if (failReads)
        throw StateError(QStringLiteral("Le stockage sécurisé du système est indisponible."));
    // Tells a missing key from one stored with an empty value.
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value)
{
    ++writes;
    if (delayMs > 0)
        co_await Clock::system().sleep(delayMs);
    if (failWrites || failNextWrites > 0) {
        --failNextWrites;
        throw StateError(QStringLiteral("Le stockage sécurisé du système est indisponible."));
    }
    // The limit is on UTF-8 bytes, not characters: 1,280 "é" make 2,560 bytes and pass, one more
    // is refused. A refused value does not reach writeLog.
    if (value.toUtf8().size() > maxValueBytes)
        throw StateError(QStringLiteral("Le stockage sécurisé du système refuse une valeur de plus de 2560 octets."));
    writeLog << value;
    values.insert(key, value);
}

QCoro::Task<> InMemorySecureStore::remove(QString key)
{
    if (delayMs > 0)
        co_await Clock::system().sleep(delayMs);
    // Follows failWrites but not failNextWrites, which only write uses.
    if (failWrites)
        throw StateError(QStringLiteral("Le stockage sécurisé du système est indisponible."));
    values.remove(key);
}

QCoro::Task<> InMemorySecureStore::deleteAll()
{
    if (delayMs > 0)
        co_await Clock::system().sleep(delayMs);
    if (failWrites)
        throw StateError(QStringLiteral("Le stockage sécurisé du système est indisponible."));
    values.clear();
}
