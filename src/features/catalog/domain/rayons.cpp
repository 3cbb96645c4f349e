/*
 * Writes and reads the text codes of shelf signs, and counts, orders, colours and guesses the
 * rayons of products. Encoding and decoding mirror each other around one prefix and one version,
 * so both must change together. Sorting and guessing share the same accent folding, while the
 * label for products without a category ties the counts, the order and the colours together.
 * Guessing compares a normalised product name with a fixed keyword table whose row order decides
 * ties.
 */
#include "features/catalog/domain/rayons.h"

#include "core/scan/code_lu.h"
#include "features/catalog/domain/product_category.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <array>

const QString kSansCategorie = QStringLiteral("Sans catégorie");

namespace {

const QString kPrefixe = QStringLiteral("ZQRAYON");
// Compared exactly when a code is read, so changing it makes every sign already printed with the
// old value unreadable.
const QString kVersion = QStringLiteral("1");

// Default categories take a colour by their place in the default list and other names by a hash,
// both modulo 12, so two rayons can share a colour. Reordering the entries recolours existing
// rayons.
constexpr std::array<QRgb, 12> kPalette { 0xFF1F6B3A, 0xFF1565C0, 0xFFC62828, 0xFFD84315, 0xFF6A1B9A, 0xFF00838F,
    0xFFAD1457, 0xFF4E342E, 0xFF283593, 0xFF827717, 0xFF37474F, 0xFFEF6C00 };
constexpr QRgb kCouleurSansCategorie = 0xFF5C6660;

// Gives -1 for a character that is not a hex digit, since 0 is a valid digit value.
int valeurHexa(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// decodeURIComponent: every "%" must start two hex digits and the bytes must be UTF-8, else none.
std::optional<QString> decoderComposant(const QString& texte)
{
    QByteArray octets;
    octets.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c != QLatin1Char('%')) {
            qsizetype fin = i + 1;
            // A character outside the basic plane is two UTF-16 units. Both must be converted
            // together, because half a pair has no UTF-8 form.
            if (c.isHighSurrogate() && fin < texte.size())
                ++fin;
            octets += texte.mid(i, fin - i).toUtf8();
            // Stops on the last unit consumed, as the loop's own increment then moves to the next
            // one.
            i = fin - 1;
            continue;
        }
        // Two characters must follow the percent sign: "%4" has size 2, so 0 + 2 >= 2 and it is
        // refused, while "%41" passes.
        if (i + 2 >= texte.size())
            return std::nullopt;
        const int fort = valeurHexa(texte.at(i + 1).unicode());
        const int faible = valeurHexa(texte.at(i + 2).unicode());
        if (fort < 0 || faible < 0)
            return std::nullopt;
        // Bytes are gathered first and decoded together, because one letter may span several
        // escapes: "%C3" gives 12 * 16 + 3 = 195, and only with the following "%A9" does it form
        // "é".
        octets += char(fort * 16 + faible);
        i += 2;
    }
    // Stateless makes a sequence cut short at the end an error, instead of being held back for a
    // further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: conversion to QString is what runs it, so the error flag means
    // something only after this line.
    const QString decode = utf8(octets);
    if (utf8.hasError())
        return std::nullopt;
    return decode;
}

QString sansAccent(const QString& texte)
{
    // The two strings are read in parallel: the character at an index in the first becomes the one
    // at the same index in the second. They must keep equal lengths, and the first needs only
    // lower-case letters because the text is lowered beforehand.
    static const QString avec = QStringLiteral("àâäáãçéèêëíìîïñóòôöõúùûüýÿœ");
    static const QString sans = QStringLiteral("aaaaaceeeeiiiinooooouuuuyyo");
    QString out = texte.toLower();
    for (QChar& c : out) {
        const qsizetype i = avec.indexOf(c);
        if (i >= 0)
            c = sans.at(i);
    }
    return out;
}

struct MotsDuRayon
{
    QString rayon;
    QStringList mots;
};

const QList<MotsDuRayon>& motsDesRayons()
{
    // Keywords must be written as normaliserRayon leaves a name: lower case, without accents, an
    // apostrophe or hyphen turned into a space ("boucle d oreille", "t shirt"). Any other spelling
    // would never match. Rows are tried from top to bottom and the first match wins, so moving a
    // row can change suggestions.
    static const QList<MotsDuRayon> table {
        { QStringLiteral("Lubrifiants"),
            { "huile moteur", "huile de moteur", "lubrifiant", "graisse", "liquide de frein" } },
        { QStringLiteral("Boissons"),
            { "eau", "jus", "coca", "fanta", "sprite", "soda", "limonade", "boisson", "malta", "energisant",
                "schweppes" } },
        { QStringLiteral("Bières"),
            { "biere", "castel", "mutzig", "guinness", "heineken", "beaufort", "isenbeck", "booster" } },
        { QStringLiteral("Vins & Liqueurs"),
            { "vin", "whisky", "vodka", "champagne", "rhum", "liqueur", "cognac", "gin", "pastis" } },
        { QStringLiteral("Produits laitiers"), { "creme fraiche", "lait", "beurre", "fromage", "yaourt", "yogourt" } },
        { QStringLiteral("Boulangerie"), { "pain", "baguette", "croissant", "gateau", "brioche", "biscuit" } },
        { QStringLiteral("Boucherie & Poissonnerie"),
            { "poulet", "boeuf", "viande", "poisson", "porc", "mouton", "crevette" } },
        { QStringLiteral("Fruits & Légumes"),
            { "fruit", "legume", "oignon", "pomme", "orange", "mangue", "ananas", "plantain", "manioc", "igname",
                "banane", "carotte", "citron", "papaye", "avocat" } },
        { QStringLiteral("Céréales & Farines"), { "mais", "mil", "sorgho", "farine", "semoule", "cereale" } },
        { QStringLiteral("Épices & Condiments"),
            { "piment", "poivre", "cube", "maggi", "moutarde", "vinaigre", "epice", "curry", "gingembre" } },
        { QStringLiteral("Alimentation"),
            { "riz", "sucre", "sel", "huile", "pate", "spaghetti", "macaroni", "sardine", "thon", "conserve", "tomate",
                "haricot", "cafe", "the", "chocolat", "bonbon", "arachide" } },
        { QStringLiteral("Hygiène & Santé"),
            { "savon", "dentifrice", "brosse a dent", "shampoing", "serviette hygienique", "papier toilette", "coton",
                "deodorant", "rasoir", "mouchoir", "lessive", "eau de javel", "javel" } },
        { QStringLiteral("Cosmétiques"),
            { "vernis a ongle", "rouge a levres", "fond de teint", "mascara", "creme", "lotion", "gel douche" } },
        { QStringLiteral("Parfumerie"), { "parfum", "eau de toilette", "eau de parfum", "eau de cologne" } },
        { QStringLiteral("Pharmacie"),
            { "paracetamol", "doliprane", "amoxicilline", "ibuprofene", "comprime", "gelule", "pansement", "vitamine",
                "aspirine" } },
        { QStringLiteral("Bébé & Puériculture"), { "bebe", "biberon", "tetine", "couche" } },
        { QStringLiteral("Téléphones"),
            { "telephone", "portable", "smartphone", "iphone", "samsung", "tecno", "infinix", "itel", "chargeur",
                "ecouteur", "casque", "powerbank", "power bank" } },
        { QStringLiteral("TV"), { "tv", "television", "ecran plat", "decodeur" } },
        { QStringLiteral("Electroménager"),
            { "frigo", "refrigerateur", "congelateur", "ventilateur", "fer a repasser", "mixeur", "bouilloire",
                "climatiseur" } },
        { QStringLiteral("Électricité"),
            { "ampoule", "cable", "prise", "interrupteur", "disjoncteur", "rallonge", "lampe", "pile" } },
        { QStringLiteral("Matériaux de construction"),
            { "ciment", "tole", "clou", "brique", "sable", "gravier", "parpaing", "fer a beton", "carrelage" } },
        { QStringLiteral("Plomberie & Sanitaire"), { "robinet", "tuyau", "wc", "lavabo", "siphon", "raccord" } },
        { QStringLiteral("Peinture"), { "peinture", "vernis", "pinceau", "rouleau de peinture", "diluant" } },
        { QStringLiteral("Pièces auto"),
            { "pneu", "batterie voiture", "bougie d allumage", "filtre a huile", "filtre a air", "plaquette de frein",
                "amortisseur", "essuie glace" } },
        { QStringLiteral("Pièces moto"), { "chaine moto", "pneu moto", "casque moto" } },
        { QStringLiteral("Gaz & Combustibles"), { "gaz", "charbon", "petrole", "bois de chauffe" } },
        { QStringLiteral("Fournitures (scolaire & bureau)"),
            { "cahier", "stylo", "crayon", "gomme", "regle", "agrafeuse", "classeur", "ramette", "trousse",
                "cartable" } },
        { QStringLiteral("Chaussures"), { "chaussure", "sandale", "basket", "tong", "mocassin" } },
        { QStringLiteral("Mode"),
            { "robe", "chemise", "pantalon", "tshirt", "t shirt", "jean", "pagne", "jupe", "short", "veste" } },
        { QStringLiteral("Mèches & Perruques"), { "perruque", "meche", "tresse", "tissage" } },
        { QStringLiteral("Bijoux & Accessoires"), { "bague", "collier", "bracelet", "boucle d oreille", "montre" } },
        { QStringLiteral("Jouets & Cadeaux"), { "jouet", "poupee", "ballon", "peluche", "cadeau" } },
        { QStringLiteral("Maison"),
            { "filtre a cafe", "batterie de cuisine", "casserole", "assiette", "verre", "marmite", "natte", "balai",
                "seau", "bassine", "couverture", "matelas", "drap" } },
    };
    return table;
}

// Accents folded, every run of other characters than a-z and 0-9 one space, trimmed.
QString normaliserRayon(const QString& nom)
{
    const QString plie = sansAccent(nom);
    QString out;
    out.reserve(plie.size());
    bool espace = false;
    for (QChar c : plie) {
        const bool garde
            = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (garde) {
            // The space is written only when another kept character follows, and not at the start,
            // which trims both ends and merges runs: "T-Shirt (XL)" becomes "t shirt xl".
            if (espace && !out.isEmpty())
                out += QLatin1Char(' ');
            out += c;
            espace = false;
        } else {
            espace = true;
        }
    }
    return out;
}

} // namespace

// Hashes the same two fields that equality compares, so equal codes hash alike. A field added to
// the struct must be added here only if equality depends on it.
size_t qHash(const CodeDeRayon& code, size_t seed) noexcept
{
    return qHashMulti(seed, code.shopId, code.rayon);
}

QString encoderCodeDeRayon(const QString& shopId, const QString& rayon)
{
    // Leaves unescaped the same punctuation as encodeURIComponent. A colon in the name becomes
    // "%3A", so it cannot be taken for a separator; "Fruits & Légumes" becomes
    // "Fruits%20%26%20L%C3%A9gumes". The shop id is written as it stands and must therefore hold
    // no colon.
    const QString nom = QString::fromLatin1(QUrl::toPercentEncoding(rayon, QByteArrayLiteral("!*'()")));
    return kPrefixe + QLatin1Char(':') + kVersion + QLatin1Char(':') + shopId + QLatin1Char(':') + nom;
}

std::optional<CodeDeRayon> lireCodeDeRayon(const QString& texteLu)
{
    const QString texte = nettoyerCodeLu(texteLu);
    // Upper-casing is for this test only: the prefix is accepted in any case, while the shop and
    // the name keep the case they were scanned in.
    if (!texte.toUpper().startsWith(kPrefixe + QLatin1Char(':')))
        return std::nullopt;
    const QStringList morceaux = texte.split(QLatin1Char(':'));
    if (morceaux.size() < 4 || morceaux.at(1) != kVersion)
        return std::nullopt;
    const QString shopId = morceaux.at(2).trimmed();
    // All pieces from the fourth on are joined again, so an unescaped colon in the name survives:
    // "ZQRAYON:1:s1:A:B" gives shop "s1" and rayon "A:B".
    const std::optional<QString> nom = decoderComposant(morceaux.mid(3).join(QLatin1Char(':')));
    if (!nom)
        return std::nullopt;
    const QString rayon = nom->trimmed();
    if (shopId.isEmpty() || rayon.isEmpty())
        return std::nullopt;
    return CodeDeRayon { shopId, rayon };
}

QString phraseDePanneau(const CodeDeRayon& code)
{
    return QStringLiteral("Ce code est un panneau de rayon (« ") + code.rayon
        + QStringLiteral(" »), pas un produit. Les panneaux servent au comptage : ouvrez « Comptage par scan » pour "
                         "compter ce rayon.");
}

QRgb couleurDuRayon(const QString& rayon)
{
    // Matched exactly, with case and accents, so a default category written differently falls
    // through to the hash below.
    const qsizetype position = defaultCategories().indexOf(rayon);
    if (position >= 0)
        return kPalette.at(position % kPalette.size());
    if (rayon == kSansCategorie)
        return kCouleurSansCategorie;
    // The hash depends only on the lowered name, so a rayon keeps its colour between runs and
    // devices, which Qt's seeded qHash would not ensure. For "ab": 97 * 31 + 98 = 3105, and 3105 %
    // 12 = 9 picks the tenth colour. The mask keeps the low 31 bits, which unsigned wrap-around
    // does not disturb.
    quint32 h = 0;
    for (QChar c : rayon.toLower())
        h = (h * 31 + c.unicode()) & 0x7FFFFFFF;
    return kPalette.at(h % kPalette.size());
}

bool secompteEnRayon(const Product& product)
{
    return product.active && !product.isService;
}

bool rayonAvant(const QString& a, const QString& b)
{
    const bool aSans = a == kSansCategorie;
    const bool bSans = b == kSansCategorie;
    // When both are the uncategorised rayon this gives false, as a strict ordering needs for equal
    // elements; otherwise the one that has a category comes first.
    if (aSans || bSans)
        return !aSans && bSans;
    // Names that differ only by case or accents compare as equivalent, neither before the other.
    return sansAccent(a) < sansAccent(b);
}

QList<ResumeDeRayon> resumerLesRayons(const QList<Product>& products)
{
    QList<ResumeDeRayon> rayons;
    // Maps each rayon name to its index in the result. The indices hold because the list only
    // grows during the loop; the sort below makes them stale.
    QHash<QString, qsizetype> positions;
    for (const Product& product : products) {
        if (!secompteEnRayon(product))
            continue;
        // A missing category and a blank one both end up under the uncategorised label. Names are
        // grouped after trimming but with case and accents kept, so "Boissons" and "boissons" are
        // counted apart.
        QString rayon = product.category.value_or(QString()).trimmed();
        if (rayon.isEmpty())
            rayon = kSansCategorie;
        const auto it = positions.constFind(rayon);
        if (it != positions.cend()) {
            ++rayons[*it].produits;
        } else {
            positions.insert(rayon, rayons.size());
            rayons.append({ rayon, 1 });
        }
    }
    // Stability keeps rayons whose names compare as equivalent in the order their first products
    // were met.
    std::stable_sort(rayons.begin(), rayons.end(),
        [](const ResumeDeRayon& a, const ResumeDeRayon& b) { return rayonAvant(a.rayon, b.rayon); });
    return rayons;
}

std::optional<QString> suggererRayon(const QString& productName)
{
    const QString nom = normaliserRayon(productName);
    // A name without any Latin letter or digit normalises to nothing and gets no suggestion.
    if (nom.isEmpty())
        return std::nullopt;
    const QStringList mots = nom.split(QLatin1Char(' '));
    // Spaces at both ends let a phrase match whole words only, even at the edges: "eau de javel"
    // is not found in "bureau de javel".
    const QString encadre = QLatin1Char(' ') + nom + QLatin1Char(' ');
    // Phrases are tried over the whole table before any single word, because they are more
    // precise: "Filtre à café" gives "Maison", although "cafe" alone appears earlier under
    // "Alimentation".
    for (const MotsDuRayon& ligne : motsDesRayons()) {
        for (const QString& mot : ligne.mots) {
            if (mot.contains(QLatin1Char(' ')) && encadre.contains(QLatin1Char(' ') + mot + QLatin1Char(' ')))
                return ligne.rayon;
        }
    }
    // Rows are the outer loop, so the table's order decides and not the word order of the name:
    // "Jus d'orange" gives "Boissons" because that row precedes the fruits.
    for (const MotsDuRayon& ligne : motsDesRayons()) {
        for (const QString& mot : ligne.mots) {
            if (mot.contains(QLatin1Char(' ')))
                continue;
            for (const QString& m : mots) {
                // Words must be equal, apart from a plural "s" or "x": "tomates" matches "tomate"
                // and "gateaux" matches "gateau", but "theatre" does not match "the".
                if (m == mot || m == mot + QLatin1Char('s') || m == mot + QLatin1Char('x'))
                    return ligne.rayon;
            }
        }
    }
    return std::nullopt;
}
