#include "core/pdf/renommer_famille.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

namespace {

constexpr quint16 idFamille = 1;
constexpr quint16 idNomComplet = 4;
constexpr quint16 idFamilleTypographique = 16;

quint16 lire16(const QByteArray& octets, qsizetype at)
{
    return qFromBigEndian<quint16>(octets.constData() + at);
}

quint32 lire32(const QByteArray& octets, qsizetype at)
{
    return qFromBigEndian<quint32>(octets.constData() + at);
}

void ecrire16(QByteArray& octets, quint16 valeur)
{
    char tampon[2];
    qToBigEndian(valeur, tampon);
    octets.append(tampon, 2);
}

void remplacer32(QByteArray& octets, qsizetype at, quint32 valeur)
{
    qToBigEndian(valeur, octets.data() + at);
}

quint32 sommeDeControle(const QByteArray& octets, qsizetype debut, qsizetype longueur)
{
    quint32 somme = 0;
    for (qsizetype i = 0; i < longueur; i += 4) {
        quint32 mot = 0;
        for (qsizetype j = 0; j < 4; ++j)
            mot = (mot << 8) | (i + j < longueur ? quint8(octets[debut + i + j]) : 0);
        somme += mot;
    }
    return somme;
}

struct Entree
{
    quint16 plateforme, codage, langue, id;
    QByteArray texte;
};

// Mac Roman entries are 8-bit, the others UTF-16 big-endian.
QString decoder(const Entree& entree)
{
    if (entree.plateforme == 1)
        return QString::fromLatin1(entree.texte);
    return QStringDecoder(QStringDecoder::Utf16BE)(entree.texte);
}

QByteArray encoder(const Entree& entree, const QString& texte)
{
    if (entree.plateforme == 1)
        return texte.toLatin1();
    return QStringEncoder(QStringEncoder::Utf16BE)(texte);
}

} // namespace

QByteArray renommerLaFamille(const QByteArray& police, const QString& famille)
{
    if (police.size() < 12)
        return {};
    const quint16 tables = lire16(police, 4);
    if (police.size() < 12 + 16 * qsizetype(tables))
        return {};
    qsizetype enregistrement = -1;
    qsizetype head = -1;
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype at = 12 + 16 * qsizetype(i);
        const QByteArray etiquette = police.mid(at, 4);
        if (etiquette == "name")
            enregistrement = at;
        else if (etiquette == "head")
            head = qsizetype(lire32(police, at + 8));
    }
    if (enregistrement < 0)
        return {};
    const qsizetype debut = qsizetype(lire32(police, enregistrement + 8));
    const qsizetype longueur = qsizetype(lire32(police, enregistrement + 12));
    if (debut + longueur > police.size() || longueur < 6 || lire16(police, debut) != 0)
        return {};
    const quint16 nombre = lire16(police, debut + 2);
    const qsizetype textes = debut + lire16(police, debut + 4);
    if (6 + 12 * qsizetype(nombre) > longueur)
        return {};

    QList<Entree> entrees;
    for (quint16 i = 0; i < nombre; ++i) {
        const qsizetype at = debut + 6 + 12 * qsizetype(i);
        const qsizetype de = textes + lire16(police, at + 10);
        const qsizetype taille = lire16(police, at + 8);
        if (de + taille > police.size())
            return {};
        entrees.append({ lire16(police, at), lire16(police, at + 2), lire16(police, at + 4), lire16(police, at + 6),
            police.mid(de, taille) });
    }

    // The family to replace: the typographic one when the font has it (static instances of a larger family).
    QString ancienne;
    for (const quint16 id : { idFamilleTypographique, idFamille })
        for (const Entree& entree : std::as_const(entrees))
            if (ancienne.isEmpty() && entree.id == id && entree.plateforme != 1)
                ancienne = decoder(entree);
    if (ancienne.isEmpty())
        return {};
    for (Entree& entree : entrees) {
        if (entree.id != idFamille && entree.id != idNomComplet && entree.id != idFamilleTypographique)
            continue;
        const QString texte = decoder(entree);
        if (texte.startsWith(ancienne))
            entree.texte = encoder(entree, famille + texte.mid(ancienne.size()));
    }

    QByteArray table;
    ecrire16(table, 0);
    ecrire16(table, nombre);
    ecrire16(table, quint16(6 + 12 * nombre));
    QByteArray chaines;
    for (const Entree& entree : std::as_const(entrees)) {
        for (const quint16 valeur : { entree.plateforme, entree.codage, entree.langue, entree.id })
            ecrire16(table, valeur);
        ecrire16(table, quint16(entree.texte.size()));
        ecrire16(table, quint16(chaines.size()));
        chaines += entree.texte;
    }
    table += chaines;

    // The new table goes at the end, on a 4-byte boundary; the old one stays as unused bytes.
    QByteArray resultat = police;
    resultat.append((4 - resultat.size() % 4) % 4, '\0');
    const qsizetype nouvelle = resultat.size();
    resultat += table;
    resultat.append((4 - resultat.size() % 4) % 4, '\0');
    remplacer32(resultat, enregistrement + 4, sommeDeControle(resultat, nouvelle, table.size()));
    remplacer32(resultat, enregistrement + 8, quint32(nouvelle));
    remplacer32(resultat, enregistrement + 12, quint32(table.size()));
    if (head >= 0 && head + 12 <= resultat.size()) {
        remplacer32(resultat, head + 8, 0);
        remplacer32(resultat, head + 8, 0xB1B0AFBA - sommeDeControle(resultat, 0, resultat.size()));
    }
    return resultat;
}
