/*
 * Stores long values as several entries of an inner store and joins them again on reading. The
 * entry under the key holds either the value itself or the prefix with a part count, which read()
 * follows. m_knownParts remembers how many parts each key has, so that removePartsAbove() need not
 * try every possible one.
 */
#include "platform/secure_storage/partitioned_secure_store.h"

#include "platform/errors/app_errors.h"

#include <QByteArrayList>

namespace {

const QString partsPrefix = QStringLiteral("quarnet-parts:");

// UTF-8 pieces of at most `limit` bytes, never splitting a character.
QByteArrayList split(const QByteArray& bytes, qsizetype limit)
{
    QByteArrayList pieces;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = qMin(start + limit, bytes.size());
        // Steps back while the next piece would begin inside a character: with a limit of 4, the
        // five bytes of "abcé" give "abc" and "é". The limit must be at least 4, the longest UTF-8
        // character, or a piece could be empty and the loop never advance.
        while (end < bytes.size() && end > start && (quint8(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        pieces.append(bytes.mid(start, end - start));
        start = end;
    }
    return pieces;
}

StateError incomplete()
{
    return StateError(QStringLiteral("La valeur enregistrée dans le stockage sécurisé du système est incomplète."));
}

} // namespace

PartitionedSecureStore::PartitionedSecureStore(SecureKeyValueStore& inner, QStringList keys)
    : m_inner(inner), m_keys(std::move(keys))
{
}

QString PartitionedSecureStore::partKey(const QString& key, int part)
{
    return key + QLatin1Char('#') + QString::number(part);
}

QCoro::Task<std::optional<QString>> PartitionedSecureStore::read(QString key)
{
    const std::optional<QString> stored = co_await m_inner.read(key);
    if (!stored || !stored->startsWith(partsPrefix)) {
        m_knownParts.insert(key, 0);
        co_return stored;
    }
    bool ok = false;
    const int count = stored->mid(partsPrefix.size()).toInt(&ok);
    // A count outside 1 to maxParts cannot come from write(), so the entry is refused.
    if (!ok || count < 1 || count > maxParts)
        throw incomplete();
    QByteArray whole;
    for (int part = 1; part <= count; ++part) {
        const std::optional<QString> piece = co_await m_inner.read(partKey(key, part));
        if (!piece)
            throw incomplete();
        whole += piece->toUtf8();
    }
    m_knownParts.insert(key, count);
    co_return QString::fromUtf8(whole);
}

QCoro::Task<> PartitionedSecureStore::write(QString key, QString value)
{
    const QByteArray bytes = value.toUtf8();
    // A short value that begins with the prefix is stored in parts too, otherwise read() would
    // take it for a part count.
    if (bytes.size() <= maxEntryBytes && !value.startsWith(partsPrefix)) {
        co_await m_inner.write(key, value);
        co_await removePartsAbove(key, 0);
        co_return;
    }
    const QByteArrayList pieces = split(bytes, maxEntryBytes);
    if (pieces.size() > maxParts)
        throw StateError(QStringLiteral("La valeur est trop grande pour le stockage sécurisé du système."));
    // The parts first, the entry that names them last: a failure leaves the previous entry pointing at
    // parts that a later write or delete replaces or removes.
    for (int part = 1; part <= pieces.size(); ++part)
        co_await m_inner.write(partKey(key, part), QString::fromUtf8(pieces.at(part - 1)));
    co_await m_inner.write(key, partsPrefix + QString::number(pieces.size()));
    co_await removePartsAbove(key, int(pieces.size()));
}

QCoro::Task<> PartitionedSecureStore::removePartsAbove(QString key, int keep)
{
    // With keep at 2 and 5 parts known, this removes 3, 4 and 5; for a key not yet read or written
    // here it tries 3 to 8.
    const int known = m_knownParts.value(key, maxParts);
    for (int part = keep + 1; part <= known; ++part)
        co_await m_inner.remove(partKey(key, part));
    m_knownParts.insert(key, keep);
}

QCoro::Task<> PartitionedSecureStore::remove(QString key)
{
    co_await removePartsAbove(key, 0);
    co_await m_inner.remove(key);
}

QCoro::Task<> PartitionedSecureStore::deleteAll()
{
    for (const QString& key : std::as_const(m_keys))
        co_await removePartsAbove(key, 0);
    // The inner store may work from a fixed list of keys that lacks the part keys, so the parts
    // are removed separately above.
    co_await m_inner.deleteAll();
}
