#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Codes and the positions of the items that carry them, found again however a scanner or a person
// mangled the code: exact, then cleaned, then as a GTIN-14, then by soft key, then without check digit.
class TableDeCodes
{
public:
    // Adds `position` under the code (trimmed); an empty code adds nothing.
    void ajouter(const QString& code, int position);
    // The positions under the first key of the cascade that knows the scanned text, in insertion order.
    QList<int> trouver(const QString& texte) const;

private:
    QList<int> exactOuGtin(const QString& code) const;

    QHash<QString, QList<int>> m_exact;
    QHash<QString, QList<int>> m_gtin;
    QHash<QString, QList<int>> m_souple;
};
