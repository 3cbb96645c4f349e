#include "core/scan/table_de_codes.h"

#include "core/scan/code_lu.h"

void TableDeCodes::ajouter(const QString& code, int position)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    m_exact[c].append(position);
    if (estCodeGtin(c))
        m_gtin[versGtin14(c)].append(position);
    const QString cle = cleSouple(c);
    if (!cle.isEmpty())
        m_souple[cle].append(position);
}

QList<int> TableDeCodes::trouver(const QString& texte) const
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return {};
    if (auto it = m_exact.constFind(t); it != m_exact.cend())
        return *it;
    const QString c = nettoyerCodeLu(texte);
    if (c.isEmpty())
        return {};
    if (const QList<int> hits = exactOuGtin(c); !hits.isEmpty())
        return hits;
    const QString cle = cleSouple(c);
    if (!cle.isEmpty()) {
        if (auto it = m_souple.constFind(cle); it != m_souple.cend())
            return *it;
    }
    // A code stored without its check digit.
    if (estGtinValide(c))
        return exactOuGtin(c.chopped(1));
    return {};
}

QList<int> TableDeCodes::exactOuGtin(const QString& code) const
{
    if (auto it = m_exact.constFind(code); it != m_exact.cend())
        return *it;
    if (estCodeGtin(code)) {
        if (auto it = m_gtin.constFind(versGtin14(code)); it != m_gtin.cend())
            return *it;
    }
    return {};
}
