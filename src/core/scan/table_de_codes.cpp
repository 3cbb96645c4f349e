#include "core/scan/table_de_codes.h"

#include "core/scan/code_lu.h"

#include <algorithm>

void TableDeCodes::Chaines::reserver(qsizetype cles)
{
    m_dernier.reserve(cles);
    m_maillons.reserve(cles);
}

void TableDeCodes::Chaines::ajouter(const QString& cle, int position)
{
    int& dernier = m_dernier[cle];
    m_maillons.append({ position, dernier - 1 });
    dernier = int(m_maillons.size());
}

QList<int> TableDeCodes::Chaines::positions(const QString& cle) const
{
    QList<int> trouvees;
    for (int maillon = m_dernier.value(cle) - 1; maillon >= 0; maillon = m_maillons.at(maillon).second)
        trouvees.append(m_maillons.at(maillon).first);
    std::reverse(trouvees.begin(), trouvees.end());
    return trouvees;
}

void TableDeCodes::reserver(qsizetype codes)
{
    m_exact.reserver(codes);
    m_gtin.reserver(codes);
    m_souple.reserver(codes);
}

void TableDeCodes::ajouter(const QString& code, int position)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    m_exact.ajouter(c, position);
    if (estCodeGtin(c))
        m_gtin.ajouter(versGtin14(c), position);
    const QString cle = cleSouple(c);
    if (!cle.isEmpty())
        m_souple.ajouter(cle, position);
}

QList<int> TableDeCodes::trouver(const QString& texte) const
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return {};
    if (QList<int> hits = m_exact.positions(t); !hits.isEmpty())
        return hits;
    const QString c = nettoyerCodeLu(texte);
    if (c.isEmpty())
        return {};
    if (QList<int> hits = exactOuGtin(c); !hits.isEmpty())
        return hits;
    if (const QString cle = cleSouple(c); !cle.isEmpty()) {
        if (QList<int> hits = m_souple.positions(cle); !hits.isEmpty())
            return hits;
    }
    // A code stored without its check digit.
    if (estGtinValide(c))
        return exactOuGtin(c.chopped(1));
    return {};
}

QList<int> TableDeCodes::exactOuGtin(const QString& code) const
{
    if (QList<int> hits = m_exact.positions(code); !hits.isEmpty())
        return hits;
    if (estCodeGtin(code))
        return m_gtin.positions(versGtin14(code));
    return {};
}
