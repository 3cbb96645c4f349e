#include "core/scan/table_de_codes.h"

#include "core/async/for_each_slice.h"
#include "core/scan/code_lu.h"

#include <QScopeGuard>
#include <QtConcurrent>
#include <algorithm>
#include <optional>
#include <vector>

void TableDeCodes::Chaines::reserver(qsizetype cles, const QList<QString>& codes)
{
    m_maillons.reserve(cles);
    if (m_tetes.size() < cles)
        grow(cles, codes);
}

void TableDeCodes::Chaines::grow(qsizetype cles, const QList<QString>& codes)
{
    qsizetype taille = 16;
    while (taille < cles)
        taille *= 2;
    m_tetes = QList<int>(taille, 0);
    for (qsizetype i = 0; i < m_maillons.size(); ++i) {
        int& tete = m_tetes[bucketOf(keyOf(m_kind, codes.at(m_maillons.at(i).code)))];
        m_maillons[i].precedent = tete - 1;
        tete = int(i + 1);
    }
}

void TableDeCodes::Chaines::link(size_t hash, int position, int code, const QList<QString>& codes)
{
    // At most one key per bucket: the chains stay short, and a catalogue's three tables hold 3 MB of buckets
    // rather than 6.
    if (m_maillons.size() + 1 > m_tetes.size())
        grow(m_maillons.size() + 1, codes);
    int& tete = m_tetes[bucketOf(hash)];
    m_maillons.append({ position, code, tete - 1 });
    tete = int(m_maillons.size());
}

QList<int> TableDeCodes::Chaines::positions(const QString& cle, const QList<QString>& codes) const
{
    QList<int> trouvees;
    if (m_tetes.isEmpty())
        return trouvees;
    for (int maillon = m_tetes.at(bucketOf(cle)) - 1; maillon >= 0; maillon = m_maillons.at(maillon).precedent) {
        const Maillon& m = m_maillons.at(maillon);
        if (keyOf(m_kind, codes.at(m.code)) == cle)
            trouvees.append(m.position);
    }
    std::reverse(trouvees.begin(), trouvees.end());
    return trouvees;
}

QString TableDeCodes::keyOf(KeyKind kind, const QString& code)
{
    switch (kind) {
    case KeyKind::exact:
        return code;
    case KeyKind::gtin:
        return versGtin14(code);
    case KeyKind::supple:
        break;
    }
    return cleSouple(code);
}

void TableDeCodes::reserver(qsizetype codes)
{
    m_codes.reserve(codes);
    m_exact.reserver(codes, m_codes);
    m_gtin.reserver(codes, m_codes);
    m_souple.reserver(codes, m_codes);
}

void TableDeCodes::ajouter(const QString& code, int position)
{
    addAll({ { code, position } });
}

namespace {

// A code trimmed and the hashes of its keys, made before it is added.
struct PreparedCode
{
    QString code;
    size_t exact = 0;
    std::optional<size_t> gtin;
    std::optional<size_t> supple;
};

} // namespace

void TableDeCodes::addAll(const QList<std::pair<QString, int>>& codes)
{
    // Making the keys (trimmed, as a GTIN-14, supple) costs most of the indexing, linking them little: the keys
    // of a round of codes are made on several threads, then each sort of key is linked on a thread of its own
    // (the three tables share nothing but the codes, read only). A round's keys stay small in memory.
    static constexpr qsizetype kCodesPerRound = 16384;
    static constexpr qsizetype kCodesPerSlice = 2048;
    std::vector<PreparedCode> prepared(size_t(std::min(codes.size(), kCodesPerRound)));
    std::vector<int> ranks(prepared.size());
    for (qsizetype round = 0; round < codes.size(); round += kCodesPerRound) {
        const qsizetype count = std::min(kCodesPerRound, codes.size() - round);
        // A few codes (one added alone) are made on this thread, not worth waking threads for.
        forEachSlice(count, kCodesPerSlice, [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                PreparedCode& p = prepared[size_t(i)];
                p = PreparedCode();
                p.code = codes.at(round + i).first.trimmed();
                if (p.code.isEmpty())
                    continue;
                p.exact = Chaines::hashOf(p.code);
                if (estCodeGtin(p.code))
                    p.gtin = Chaines::hashOf(versGtin14(p.code));
                if (const QString cle = cleSouple(p.code); !cle.isEmpty())
                    p.supple = Chaines::hashOf(cle);
            }
        });
        const bool few = count <= kCodesPerSlice;
        for (qsizetype i = 0; i < count; ++i) {
            ranks[size_t(i)] = -1;
            if (prepared[size_t(i)].code.isEmpty())
                continue;
            ranks[size_t(i)] = int(m_codes.size());
            m_codes.append(std::move(prepared[size_t(i)].code));
        }
        const auto linkAll = [&](Chaines& chaines, auto keyHash) {
            for (qsizetype i = 0; i < count; ++i) {
                if (ranks[size_t(i)] < 0)
                    continue;
                if (const std::optional<size_t> hash = keyHash(prepared[size_t(i)]))
                    chaines.link(*hash, codes.at(round + i).second, ranks[size_t(i)], m_codes);
            }
        };
        const auto linkGtin = [&] { linkAll(m_gtin, [](const PreparedCode& p) { return p.gtin; }); };
        const auto linkSupple = [&] { linkAll(m_souple, [](const PreparedCode& p) { return p.supple; }); };
        QFuture<void> gtin = few ? QFuture<void>() : QtConcurrent::run(linkGtin);
        QFuture<void> supple = few ? QFuture<void>() : QtConcurrent::run(linkSupple);
        // However this round ends, its links on the pool are over before the keys and ranks they read go.
        const auto linksOver = qScopeGuard([&gtin, &supple] {
            for (QFuture<void>* link : { &gtin, &supple }) {
                try {
                    link->waitForFinished();
                } catch (...) {
                }
            }
        });
        if (few) {
            linkGtin();
            linkSupple();
        }
        linkAll(m_exact, [](const PreparedCode& p) { return std::optional<size_t>(p.exact); });
        gtin.waitForFinished();
        supple.waitForFinished();
    }
}

QList<int> TableDeCodes::trouver(const QString& texte) const
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return {};
    if (QList<int> hits = m_exact.positions(t, m_codes); !hits.isEmpty())
        return hits;
    const QString c = nettoyerCodeLu(texte);
    if (c.isEmpty())
        return {};
    if (QList<int> hits = exactOuGtin(c); !hits.isEmpty())
        return hits;
    if (const QString cle = cleSouple(c); !cle.isEmpty()) {
        if (QList<int> hits = m_souple.positions(cle, m_codes); !hits.isEmpty())
            return hits;
    }
    // A code stored without its check digit.
    if (estGtinValide(c))
        return exactOuGtin(c.chopped(1));
    return {};
}

QList<int> TableDeCodes::exactOuGtin(const QString& code) const
{
    if (QList<int> hits = m_exact.positions(code, m_codes); !hits.isEmpty())
        return hits;
    if (estCodeGtin(code))
        return m_gtin.positions(versGtin14(code), m_codes);
    return {};
}
