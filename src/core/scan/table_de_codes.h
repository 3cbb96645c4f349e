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
    // Positions by key, chained from the last one added, so a key costs no list of its own.
    class Chaines
    {
    public:
        void reserver(qsizetype cles);
        void ajouter(const QString& cle, int position);
        QList<int> positions(const QString& cle) const;

    private:
        QHash<QString, int> m_dernier; // 1 + index of the key's last link
        QList<std::pair<int, int>> m_maillons; // position, index of the previous link or -1
    };

    QList<int> exactOuGtin(const QString& code) const;

    Chaines m_exact;
    Chaines m_gtin;
    Chaines m_souple;
};
