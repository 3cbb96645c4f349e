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
    // The positions under the first key of the cascade that knows the scanned text, in insertion order.
    QList<int> trouver(const QString& texte) const;

private:
    enum class KeyKind { exact, gtin, supple };
    // A key's form of a stored code: the code itself, its GTIN-14, or its supple key.
    static QString keyOf(KeyKind kind, const QString& code);

    // Positions by key, chained from the last one added, so a key costs no list of its own. A key is held by
    // its hash alone, and the code it was made from is kept once for all three sorts: what a hash finds is
    // checked against the key made again from that code, so two keys of one hash never mix.
    class Chaines
    {
    public:
        void reserver(qsizetype cles);
        void ajouter(const QString& cle, int position, int code);
        QList<int> positions(const QString& cle, KeyKind kind, const QList<QString>& codes) const;

    private:
        struct Maillon
        {
            int position;
            int code;
            int precedent; // index of the previous link of the same hash, or -1
        };
        QHash<size_t, int> m_dernier; // 1 + index of the hash's last link
        QList<Maillon> m_maillons;
    };

    QList<int> exactOuGtin(const QString& code) const;

    QList<QString> m_codes; // each code added, trimmed
    Chaines m_exact;
    Chaines m_gtin;
    Chaines m_souple;
};
