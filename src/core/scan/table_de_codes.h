#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// Codes and the positions of the items that carry them, found again however a scanner or a person
// mangled the code: exact, then cleaned, then as a GTIN-14, then by soft key, then without check digit.
class TableDeCodes
{
public:
    // Room for about `codes` codes, so that a large catalogue is indexed without rehashing.
    void reserver(qsizetype codes);
    // Adds `position` under the code (trimmed); an empty code adds nothing.
    void ajouter(const QString& code, int position);
    // Adds each code with its position as `ajouter` does, in this order; the keys of a long list are made on
    // several threads at once.
    void addAll(const QList<std::pair<QString, int>>& codes);
    // The positions under the first key of the cascade that knows the scanned text, in insertion order.
    QList<int> trouver(const QString& texte) const;

private:
    enum class KeyKind { exact, gtin, supple };
    // A key's form of a stored code: the code itself, its GTIN-14, or its supple key.
    static QString keyOf(KeyKind kind, const QString& code);

    // Positions by key, chained from the last one added, so a key costs no list of its own. A key is held by
    // its hash alone, in a flat table of buckets (a hash table of 140,000 keys weighs three times as much), and
    // the code it was made from is kept once for all three sorts: what a bucket finds is checked against the key
    // made again from that code, so keys of one bucket never mix.
    class Chaines
    {
    public:
        explicit Chaines(KeyKind kind) : m_kind(kind) { }
        void reserver(qsizetype cles, const QList<QString>& codes);
        // Adds a link under the key whose hash is given.
        void link(size_t hash, int position, int code, const QList<QString>& codes);
        static size_t hashOf(const QString& cle) { return qHash(cle, size_t(0)); }
        QList<int> positions(const QString& cle, const QList<QString>& codes) const;

    private:
        struct Maillon
        {
            int position;
            int code;
            int precedent; // index of the previous link of the same bucket, or -1
        };
        qsizetype bucketOf(size_t hash) const { return qsizetype(hash) & (m_tetes.size() - 1); }
        qsizetype bucketOf(const QString& cle) const { return bucketOf(hashOf(cle)); }
        // Twice as many buckets (at least `cles` * 2), every link chained again.
        void grow(qsizetype cles, const QList<QString>& codes);

        KeyKind m_kind;
        QList<int> m_tetes; // 1 + index of the bucket's last link, 0 for none; a power of two long
        QList<Maillon> m_maillons;
    };

    QList<int> exactOuGtin(const QString& code) const;

    QList<QString> m_codes; // each code added, trimmed
    Chaines m_exact { KeyKind::exact };
    Chaines m_gtin { KeyKind::gtin };
    Chaines m_souple { KeyKind::supple };
};
