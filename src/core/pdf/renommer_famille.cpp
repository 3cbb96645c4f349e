/*
 * Edits a TrueType font in memory, either renaming its family or removing its GSUB table. Both
 * paths split the bytes into tables with lireLaPolice(), change the list, and let ecrireLaPolice()
 * rebuild the directory, offsets and checksums, so an edit may change a table's size freely.
 * Malformed input is reported as an empty result, not an exception. Numbers in the file are
 * big-endian, and the read helpers do no bounds check: their callers compare sizes first.
 */
#include "core/pdf/renommer_famille.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <optional>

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

void ecrire32(QByteArray& octets, quint32 valeur)
{
    char tampon[4];
    qToBigEndian(valeur, tampon);
    octets.append(tampon, 4);
}

// Adds the bytes as big-endian 32-bit words, modulo 2^32, with a short last word padded by zeros:
// 00 00 00 01 02 gives 0x00000001 + 0x02000000 = 0x02000001.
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

struct Table
{
    QByteArray etiquette;
    QByteArray octets;
};

struct Police
{
    quint32 version = 0;
    QList<Table> tables; // in the directory's order: by tag
};

// Empty when the bytes are not a font with tables that all lie inside the file.
std::optional<Police> lireLaPolice(const QByteArray& octets)
{
    if (octets.size() < 12)
        return std::nullopt;
    Police police { lire32(octets, 0), {} };
    const quint16 nombre = lire16(octets, 4);
    if (nombre == 0 || octets.size() < 12 + 16 * qsizetype(nombre))
        return std::nullopt;
    for (quint16 i = 0; i < nombre; ++i) {
        const qsizetype at = 12 + 16 * qsizetype(i);
        // A directory record is tag, checksum, offset and length, four bytes each. The old
        // checksum is not read, as writing computes a new one.
        const qsizetype debut = qsizetype(lire32(octets, at + 8));
        const qsizetype longueur = qsizetype(lire32(octets, at + 12));
        if (debut + longueur > octets.size())
            return std::nullopt;
        police.tables.append({ octets.mid(at, 4), octets.mid(debut, longueur) });
    }
    return police;
}

// The pointer leads into the police's own list: writing through it edits the font, and it holds
// only until the list changes.
Table* tableDePolices(Police& police, const char* etiquette)
{
    for (Table& t : police.tables)
        if (t.etiquette == etiquette)
            return &t;
    return nullptr;
}

// The font written anew: every table on a 4-byte boundary, every checksum computed again.
QByteArray ecrireLaPolice(Police police)
{
    const quint16 nombre = quint16(police.tables.size());
    quint16 puissance = 1;
    quint16 selecteur = 0;
    // Finds the largest power of two not above the table count, for the directory's search fields:
    // 10 tables give 8 and 3, so the header holds 10, 128, 3 and 32.
    while (puissance * 2 <= nombre) {
        puissance *= 2;
        ++selecteur;
    }
    // This field of head depends on the checksum of the whole file, so it must be zero while the
    // sums are taken.
    if (Table* head = tableDePolices(police, "head"); head && head->octets.size() >= 12)
        head->octets.replace(8, 4, QByteArray(4, '\0'));

    QByteArray resultat;
    ecrire32(resultat, police.version);
    for (const quint16 valeur : { nombre, quint16(16 * puissance), selecteur, quint16(16 * (nombre - puissance)) })
        ecrire16(resultat, valeur);
    QByteArray corps;
    const qsizetype debut = 12 + 16 * qsizetype(nombre);
    qsizetype head = -1;
    for (const Table& t : std::as_const(police.tables)) {
        resultat += t.etiquette;
        ecrire32(resultat, sommeDeControle(t.octets, 0, t.octets.size()));
        // Offsets count from the start of the file, hence the directory size added to the body
        // written so far.
        ecrire32(resultat, quint32(debut + corps.size()));
        ecrire32(resultat, quint32(t.octets.size()));
        if (t.etiquette == "head" && t.octets.size() >= 12)
            head = debut + corps.size();
        corps += t.octets;
        // The outer modulo avoids four needless bytes on an aligned body: size 10 gets 2 bytes,
        // size 12 gets none. The length recorded above leaves the padding out.
        corps.append((4 - corps.size() % 4) % 4, '\0');
    }
    resultat += corps;
    // Must come last, once every other byte is in place: the field was zero, so filling in the
    // difference makes the file sum to the constant.
    if (head >= 0)
        qToBigEndian(quint32(0xB1B0AFBA - sommeDeControle(resultat, 0, resultat.size())), resultat.data() + head + 8);
    return resultat;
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

QByteArray renommerLaFamille(const QByteArray& octets, const QString& famille)
{
    std::optional<Police> police = lireLaPolice(octets);
    Table* name = police ? tableDePolices(*police, "name") : nullptr;
    if (!name)
        return {};
    // A reference into the table itself, good only until name->octets is replaced at the end.
    const QByteArray& donnees = name->octets;
    // Only format 0 of the name table is handled; another format gives an empty result.
    if (donnees.size() < 6 || lire16(donnees, 0) != 0)
        return {};
    const quint16 nombre = lire16(donnees, 2);
    const qsizetype textes = lire16(donnees, 4);
    if (6 + 12 * qsizetype(nombre) > donnees.size())
        return {};

    QList<Entree> entrees;
    for (quint16 i = 0; i < nombre; ++i) {
        const qsizetype at = 6 + 12 * qsizetype(i);
        // String offsets count from the string area, not from the table's start. Each string is
        // copied, so entries sharing bytes in the source can be changed separately.
        const qsizetype de = textes + lire16(donnees, at + 10);
        const qsizetype taille = lire16(donnees, at + 8);
        if (de + taille > donnees.size())
            return {};
        entrees.append({ lire16(donnees, at), lire16(donnees, at + 2), lire16(donnees, at + 4), lire16(donnees, at + 6),
            donnees.mid(de, taille) });
    }

    // The family to replace: the typographic one when the font has it (static instances of a larger family).
    QString ancienne;
    // The order of the ids gives the typographic family priority, and the first name found is
    // kept. Platform 1 entries are not used as the source, yet the loop below renames them too.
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
        // Only the leading family is replaced: with "Inter" as the old family, "Inter SemiBold"
        // becomes the new family followed by " SemiBold". A name that starts otherwise stays as it
        // is.
        if (texte.startsWith(ancienne))
            entree.texte = encoder(entree, famille + texte.mid(ancienne.size()));
    }

    QByteArray nouvelle;
    ecrire16(nouvelle, 0);
    ecrire16(nouvelle, nombre);
    // The strings follow the records directly: 20 entries put them at 6 + 240 = 246.
    ecrire16(nouvelle, quint16(6 + 12 * nombre));
    QByteArray chaines;
    // Entries keep their original order, and each offset is the size of the string area before its
    // own text is added.
    for (const Entree& entree : std::as_const(entrees)) {
        for (const quint16 valeur : { entree.plateforme, entree.codage, entree.langue, entree.id })
            ecrire16(nouvelle, valeur);
        ecrire16(nouvelle, quint16(entree.texte.size()));
        ecrire16(nouvelle, quint16(chaines.size()));
        chaines += entree.texte;
    }
    name->octets = nouvelle + chaines;
    return ecrireLaPolice(*police);
}

QByteArray sansSubstitutions(const QByteArray& octets)
{
    std::optional<Police> police = lireLaPolice(octets);
    if (!police)
        return {};
    // Removing the list entry is enough, as the rewrite derives the count and offsets from what
    // remains. A font without this table is simply rewritten.
    police->tables.removeIf([](const Table& t) { return t.etiquette == "GSUB"; });
    return ecrireLaPolice(*police);
}
