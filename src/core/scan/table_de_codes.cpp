#include "core/scan/table_de_codes.h"

#include "core/scan/code_lu.h"

#include <algorithm>

void TableDeCodes::Chaines::reserver(qsizetype cles)
{
    m_dernier.reserve(cles);
    m_maillons.reserve(cles);
}

void TableDeCodes::Chaines::ajouter(const QString& cle, int position, int code)
{
    int& dernier = m_dernier[qHash(cle, size_t(0))];
    m_maillons.append({ position, code, dernier - 1 });
    dernier = int(m_maillons.size());
}

QList<int> TableDeCodes::Chaines::positions(const QString& cle, KeyKind kind, const QList<QString>& codes) const
{
    QList<int> trouvees;
    for (int maillon = m_dernier.value(qHash(cle, size_t(0))) - 1; maillon >= 0;
         maillon = m_maillons.at(maillon).precedent) {
        const Maillon& m = m_maillons.at(maillon);
        if (keyOf(kind, codes.at(m.code)) == cle)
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
    m_exact.reserver(codes);
    m_gtin.reserver(codes);
    m_souple.reserver(codes);
}

void TableDeCodes::ajouter(const QString& code, int position)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    const int rang = int(m_codes.size());
    m_codes.append(c);
    m_exact.ajouter(c, position, rang);
    if (estCodeGtin(c))
        m_gtin.ajouter(versGtin14(c), position, rang);
    const QString cle = cleSouple(c);
    if (!cle.isEmpty())
        m_souple.ajouter(cle, position, rang);
}

QList<int> TableDeCodes::trouver(const QString& texte) const
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return {};
    if (QList<int> hits = m_exact.positions(t, KeyKind::exact, m_codes); !hits.isEmpty())
        return hits;
    const QString c = nettoyerCodeLu(texte);
    if (c.isEmpty())
        return {};
    if (QList<int> hits = exactOuGtin(c); !hits.isEmpty())
        return hits;
    if (const QString cle = cleSouple(c); !cle.isEmpty()) {
        if (QList<int> hits = m_souple.positions(cle, KeyKind::supple, m_codes); !hits.isEmpty())
            return hits;
    }
    // A code stored without its check digit.
    if (estGtinValide(c))
        return exactOuGtin(c.chopped(1));
    return {};
}

QList<int> TableDeCodes::exactOuGtin(const QString& code) const
{
    if (QList<int> hits = m_exact.positions(code, KeyKind::exact, m_codes); !hits.isEmpty())
        return hits;
    if (estCodeGtin(code))
        return m_gtin.positions(versGtin14(code), KeyKind::gtin, m_codes);
    return {};
}
