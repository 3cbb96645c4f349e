#include "features/catalog/data/copie_des_produits.h"

#include "core/async/for_each_slice.h"
#include "core/local_db/database_error.h"
#include "core/local_db/parallel_decoding.h"
#include "core/local_db/recherche_pliee.h"
#include "core/local_db/sql_executor.h"
#include "core/scan/code_lu.h"
#include "core/sync/freed_elsewhere.h"
#include "features/catalog/data/catalog_repository_detail.h"
#include "features/catalog/domain/pending_stock.h"
#include "platform/errors/app_errors.h"

#include <QFuture>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <string_view>

using namespace catalog_detail;

namespace {

const QString kActif = QStringLiteral("plie_actif");
const QString kRowid = QStringLiteral("plie_rowid");
// The folded forms of a row the search compares, made as the SQL expressions of a query by condition make them
// (plier_recherche is plierPourRecherche): the name, the code without its spaces and hyphens (as
// plier_recherche(REPLACE(REPLACE(barcode, ' ', ''), '-', ''))), and the code as stored; a null code gives null
// ones. Made while the row is decoded, away from the database's worker.
struct FoldedTexts
{
    QByteArray name;
    QByteArray code;
    QByteArray ownCode;
};

// A stored code as the search compares it: folded, without its spaces and hyphens; empty but not null for an
// empty code.
QByteArray foldedCode(const QString& code)
{
    const QByteArray folded
        = plierPourRecherche(QString(code).remove(QLatin1Char(' ')).remove(QLatin1Char('-'))).toUtf8();
    return folded.isNull() ? QByteArray("") : folded;
}

FoldedTexts foldedTextsOf(const SqlRow& ligne)
{
    FoldedTexts folded;
    folded.name = plierPourRecherche(ligne.value(QStringLiteral("name")).toString()).toUtf8();
    const QVariant barcode = ligne.value(QStringLiteral("barcode"));
    if (!barcode.isNull()) {
        folded.code = foldedCode(barcode.toString());
        folded.ownCode = plierPourRecherche(barcode.toString()).toUtf8();
        if (folded.ownCode.isNull())
            folded.ownCode = QByteArray("");
    }
    return folded;
}

// The search as typed, folded, and the keys its code may be stored under: without separators, and, for a
// code of 8 to 14 digits written with leading zeros, without them too.
QStringList clesDeCode(const QString& recherchePliee)
{
    static const QRegularExpression separateurs(QStringLiteral("[._/]"));
    static const QRegularExpression codeAZeros(QStringLiteral("^0\\d{7,13}$"));
    static const QRegularExpression zerosDeTete(QStringLiteral("^0+"));
    const QString k = plierPourRecherche(cleSouple(recherchePliee)).remove(separateurs);
    QStringList cles;
    if (!k.isEmpty())
        cles.append(k);
    if (codeAZeros.match(k).hasMatch())
        cles.append(QString(k).remove(zerosDeTete));
    return cles;
}

// The shop's product rows with their folded texts, in the order of a query by condition: by name (the bytes of
// UTF-8), equal names in the order of the rows; or in the order of the rows alone. The table is read straight
// through ("+shop_id" keeps SQLite off the shop index): a shop's rows are most of it, and through the index each
// row costs a look-up of its own.
const QString kShopRows = QStringLiteral(" FROM products WHERE +shop_id = ?");
const QString kByNameThenRow = QStringLiteral(" ORDER BY name ASC, rowid ASC");

QString productRowsQuery(const QString& condition, bool byName = true)
{
    return QStringLiteral("SELECT rowid AS ") + kRowid + QStringLiteral(", *, active = 1 AS ") + kActif + kShopRows
        + condition + (byName ? kByNameThenRow : QStringLiteral(" ORDER BY rowid ASC"));
}

// Where each row of the shop's products goes in the copy's order (by name, then row) when the rows are read in
// the table's order.
struct PlacesByName
{
    std::vector<qint64> rowidOfRead; // ascending, as the table gives its rows
    std::vector<int> positionOfRead;
};

// Sorts `positions` by `before` without moving equal ones apart: in slices on several threads, then merged two by
// two.
template <typename Before> void sortStablyInSlices(std::vector<int>& positions, const Before& before)
{
    static constexpr qsizetype kPerSlice = 8192;
    const qsizetype count = qsizetype(positions.size());
    forEachSlice(count, kPerSlice, [&](qsizetype begin, qsizetype end) {
        std::stable_sort(positions.begin() + begin, positions.begin() + end, before);
    });
    for (qsizetype width = kPerSlice; width < count; width *= 2) {
        const qsizetype pairs = (count + 2 * width - 1) / (2 * width);
        forEachSlice(pairs, 1, [&](qsizetype firstPair, qsizetype endPair) {
            for (qsizetype pair = firstPair; pair < endPair; ++pair) {
                const qsizetype first = pair * 2 * width;
                const qsizetype middle = std::min(first + width, count);
                const qsizetype last = std::min(first + 2 * width, count);
                if (middle < last)
                    std::inplace_merge(
                        positions.begin() + first, positions.begin() + middle, positions.begin() + last, before);
            }
        });
    }
}

PlacesByName placesByName(SqlExecutor& sql, const QString& shopId)
{
    PlacesByName places;
    // The row numbers and names in the table's order, sorted here as SQLite's ORDER BY name, rowid sorts them
    // (the bytes of UTF-8, a shorter name first, then the row), on several threads: SQLite's sorter took a fifth
    // of the copy's reading, on one.
    std::optional<SqlExecutor::IntegersAndTexts> rows = sql.integersAndTexts(
        QStringLiteral("SELECT rowid, name") + kShopRows + QStringLiteral(" ORDER BY rowid ASC"), { shopId });
    if (!rows) {
        // A name stored as something else than a text (a damaged row, which the reading then reports): sorted as
        // SQLite sorts values of other kinds, apart.
        const std::vector<qint64> rowids
            = sql.integers(QStringLiteral("SELECT rowid") + kShopRows + kByNameThenRow, { shopId });
        std::vector<std::pair<qint64, int>> byRow(rowids.size());
        for (size_t i = 0; i < rowids.size(); ++i)
            byRow[i] = { rowids[i], int(i) };
        std::sort(byRow.begin(), byRow.end());
        places.rowidOfRead.reserve(byRow.size());
        places.positionOfRead.reserve(byRow.size());
        for (const auto& [row, position] : byRow) {
            places.rowidOfRead.push_back(row);
            places.positionOfRead.push_back(position);
        }
        return places;
    }
    std::vector<int> byName(rows->integers.size());
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = int(i);
    // Read in the order of the rows: equal names kept in it.
    // std::string_view compares as unsigned bytes, a shorter name first when it begins the other.
    const auto name = [&rows](int i) {
        const QByteArrayView text = rows->text(size_t(i));
        return std::string_view(text.data(), size_t(text.size()));
    };
    sortStablyInSlices(byName, [&name](int a, int b) { return name(a) < name(b); });
    places.positionOfRead.resize(byName.size());
    for (size_t position = 0; position < byName.size(); ++position)
        places.positionOfRead[size_t(byName[position])] = int(position);
    places.rowidOfRead = std::move(rows->integers);
    return places;
}

SqlRows lignesDesProduits(
    SqlExecutor& sql, const QString& shopId, const QString& condition, const QVariantList& arguments)
{
    return sql.rawQuery(productRowsQuery(condition), QVariantList { shopId } + arguments);
}

// "(?, ?, …)" for these values.
QString marques(qsizetype nombre)
{
    QString texte = QStringLiteral("(");
    for (qsizetype i = 0; i < nombre; ++i)
        texte += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return texte + QLatin1Char(')');
}

// "WHERE shop_id = ?" for the whole shop; for a few products, their own rows found through the product index
// ("+shop_id" keeps SQLite from walking the shop's rows instead), with the arguments of either.
QString ofShopOrProducts(const QString& shopId, const std::optional<QVariantList>& productIds, QVariantList& arguments)
{
    arguments = { shopId };
    if (!productIds)
        return QStringLiteral(" WHERE shop_id = ?");
    arguments += *productIds;
    return QStringLiteral(" WHERE +shop_id = ? AND product_id IN ") + marques(productIds->size());
}

// The folded codes of the variants and parts of the shop (of these products only, when given), each given to
// `each` with its product's id.
void forEachCodeOfVariantsAndParts(SqlExecutor& sql, const QString& shopId,
    const std::optional<QVariantList>& productIds, const std::function<void(const QString&, QByteArray)>& each)
{
    QVariantList arguments;
    const QString where = ofShopOrProducts(shopId, productIds, arguments);
    using Code = std::pair<QString, QByteArray>;
    for (const QString& table : { kVariants, kParts }) {
        forEachDecoded<Code>(
            sql,
            QStringLiteral("SELECT product_id, barcode FROM ") + table + where
                + QStringLiteral(" AND barcode IS NOT NULL"),
            arguments,
            [] {
                return [](const SqlRow& ligne) {
                    return Code { ligne.value(QStringLiteral("product_id")).toString(), foldedTextsOf(ligne).code };
                };
            },
            [&each](Code&& code) { each(code.first, std::move(code.second)); });
    }
}

// Where `aiguille` (not empty) first stands in `botte` from `depuis`, or -1. Its byte seldomest in the texts is
// looked for with memchr and the whole needle compared there: a search is a few characters, and a general
// substring search (QByteArrayView::indexOf, memmem) sets itself up again on each of the thousands of calls a
// broad search makes; looking for the seldomest byte keeps a code's "0001" from stopping at every zero.
qsizetype chercherOctets(const QByteArray& botte, qsizetype depuis, qsizetype until, const QByteArray& aiguille,
    const std::array<qsizetype, 256>& frequences)
{
    qsizetype k = 0;
    for (qsizetype i = 1; i < aiguille.size(); ++i) {
        if (frequences[uchar(aiguille.at(i))] < frequences[uchar(aiguille.at(k))])
            k = i;
    }
    const char* const debut = botte.constData();
    const char* const fin = debut + until;
    const char rare = aiguille.at(k);
    const qsizetype apres = aiguille.size() - 1 - k;
    for (const char* p = debut + depuis + k; fin - p > apres;) {
        p = static_cast<const char*>(std::memchr(p, rare, size_t(fin - p - apres)));
        if (!p)
            return -1;
        if (std::equal(aiguille.cbegin(), aiguille.cend(), p - k))
            return p - k - debut;
        ++p;
    }
    return -1;
}

} // namespace

void CopieDesProduits::Textes::ajouter(QByteArrayView utf8, int proprietaire)
{
    for (const char octet : utf8)
        ++frequences[uchar(octet)];
    addUncounted(utf8, proprietaire);
}

void CopieDesProduits::Textes::addUncounted(QByteArrayView utf8, int owner)
{
    octets.append(utf8.data(), utf8.size());
    fins.push_back(quint32(octets.size()));
    proprietaires.push_back(owner);
}

void CopieDesProduits::Textes::countBytes()
{
    // In slices on several threads, then added up: byte by byte as the rows came, it held the database's worker.
    static constexpr qsizetype kBytesPerSlice = 1 << 20;
    const qsizetype slices = (octets.size() + kBytesPerSlice - 1) / kBytesPerSlice;
    std::vector<std::array<qsizetype, 256>> counted(size_t(slices), std::array<qsizetype, 256> {});
    const char* const bytes = octets.constData();
    forEachSlice(octets.size(), kBytesPerSlice, [&](qsizetype begin, qsizetype end) {
        std::array<qsizetype, 256>& mine = counted[size_t(begin / kBytesPerSlice)];
        for (qsizetype i = begin; i < end; ++i)
            ++mine[uchar(bytes[i])];
    });
    frequences.fill(0);
    for (const std::array<qsizetype, 256>& slice : counted) {
        for (size_t b = 0; b < 256; ++b)
            frequences[b] += slice[b];
    }
}

void CopieDesProduits::Textes::reserve(size_t segments, qsizetype bytes)
{
    octets.reserve(bytes);
    fins.reserve(segments);
    proprietaires.reserve(segments);
}

void CopieDesProduits::Textes::keep(const Textes& from, const std::vector<int>& nouveaux, size_t more)
{
    // One pass to size, one to copy: a follow-up keeps nearly every text of 100,000 products.
    qsizetype octetsGardes = 0;
    size_t segmentsGardes = 0;
    for (size_t i = 0; i < from.fins.size(); ++i) {
        if (nouveaux[size_t(from.proprietaires[i])] >= 0) {
            octetsGardes += qsizetype(from.fins[i]) - (i ? qsizetype(from.fins[i - 1]) : 0);
            ++segmentsGardes;
        }
    }
    static constexpr qsizetype kBytesPerSegment = 64;
    octets.reserve(octetsGardes + qsizetype(more) * kBytesPerSegment);
    octets.resize(octetsGardes);
    fins.reserve(segmentsGardes + more);
    proprietaires.reserve(segmentsGardes + more);
    frequences = from.frequences;
    char* out = octets.data();
    qsizetype fin = 0;
    for (size_t i = 0; i < from.fins.size(); ++i) {
        const QByteArrayView texte = from.segment(i);
        const int proprietaire = nouveaux[size_t(from.proprietaires[i])];
        if (proprietaire < 0) {
            for (const char octet : texte)
                --frequences[uchar(octet)];
            continue;
        }
        std::memcpy(out + fin, texte.data(), size_t(texte.size()));
        fin += texte.size();
        fins.push_back(quint32(fin));
        proprietaires.push_back(proprietaire);
    }
}

QByteArrayView CopieDesProduits::Textes::segment(size_t i) const
{
    const qsizetype debut = i ? qsizetype(fins[i - 1]) : 0;
    return QByteArrayView(octets.constData() + debut, qsizetype(fins[i]) - debut);
}

void CopieDesProduits::Textes::marquer(const QByteArray& aiguille, std::vector<char>& trouves) const
{
    // As SQL's instr: an empty search is in every text, however short.
    if (aiguille.isEmpty()) {
        for (const int proprietaire : proprietaires)
            trouves[size_t(proprietaire)] = 1;
        return;
    }
    // A product may own several texts, found in two slices at once.
    const auto mark = [&](size_t segment) {
        std::atomic_ref<char>(trouves[size_t(proprietaires[segment])]).store(1, std::memory_order_relaxed);
    };
    // The texts of segments [first, last).
    const auto searchSegments = [&](size_t first, size_t last) {
        size_t segment = first;
        qsizetype depuis = first ? qsizetype(fins[first - 1]) : 0;
        const qsizetype until = last ? qsizetype(fins[last - 1]) : 0;
        while (segment < last) {
            const qsizetype position = chercherOctets(octets, depuis, until, aiguille, frequences);
            if (position < 0)
                return;
            while (qsizetype(fins[segment]) <= position)
                ++segment;
            // UTF-8 on both sides: a match of the bytes is a match of the characters. One that runs into the next
            // text is no match.
            if (position + aiguille.size() <= qsizetype(fins[segment])) {
                mark(segment);
                depuis = qsizetype(fins[segment]);
                ++segment;
            } else {
                depuis = position + 1;
            }
        }
    };
    // A letter or two is in most of a large catalogue's names, each found one at a time: in slices, on several
    // threads, the first keys of a search wait no longer than the next ones.
    static constexpr qsizetype kSegmentsPerSlice = 16'384;
    forEachSlice(qsizetype(fins.size()), kSegmentsPerSlice,
        [&](qsizetype first, qsizetype last) { searchSegments(size_t(first), size_t(last)); });
}

namespace {

// What the searches compare of a row of the copy, its product put in place by the decoder.
struct RowOfTheCopy
{
    bool active = false;
    qint64 rowid = 0;
    FoldedTexts folded;
};

} // namespace

std::shared_ptr<const CopieDesProduits> CopieDesProduits::lire(SqlExecutor& sql, const QString& shopId)
{
    auto copie = makeFreedElsewhere<CopieDesProduits>();
    QList<Product> produits;
    QHash<QString, int> parId;
    // The places by name and the rows read at the same moment: each row has its place ready.
    sql.transaction([&] {
        const PlacesByName order = placesByName(sql, shopId);
        const qsizetype total = qsizetype(order.rowidOfRead.size());
        // At its exact size: a list grown to it holds room for half as many again.
        produits.reserve(total);
        // Each product is made in its place on the thread that decodes its row: the rows of a batch are theirs
        // alone, and the list is not touched here until they are all made.
        Product* const places = produits.data();
        // The places are made ready on another thread while SQLite reads the rows: the first touch of 40 MB of
        // new memory costs about as much. The first batch decoded waits for them.
        QFuture<void> placesReady = QtConcurrent::run([&produits, total] { produits.resize(total); });
        const auto waitForPlaces = qScopeGuard([&placesReady] { placesReady.waitForFinished(); });
        copie->m_actif.resize(size_t(total));
        copie->m_rowids.resize(size_t(total));
        // A name or a code folded is rarely longer than this: the texts seldom grow while they are read.
        static constexpr qsizetype kFoldedBytes = 32;
        for (Textes* textes : { &copie->m_noms, &copie->m_codes, &copie->m_codesDuProduit })
            textes->reserve(size_t(total), total * kFoldedBytes);
        const auto rowsOfTheCopy = [places, total, &order, &placesReady] {
            placesReady.waitForFinished();
            // The texts the products of a batch repeat are kept once.
            return [places, total, &order, sharedTexts = SharedTexts()](const SqlRow& ligne, qsizetype index) mutable {
                const qint64 rowid = ligne.value(kRowid).toLongLong();
                if (index >= total || order.rowidOfRead[size_t(index)] != rowid)
                    throw DatabaseError(QStringLiteral("Une lecture de la base de données de l'appareil a échoué."),
                        QStringLiteral("products: rows other than those sorted"), QString());
                places[order.positionOfRead[size_t(index)]] = sharedTexts.product(Product::fromRow(ligne));
                return RowOfTheCopy { ligne.value(kActif).toInt() == 1, rowid, foldedTextsOf(ligne) };
            };
        };
        qsizetype read = 0;
        forEachDecoded<RowOfTheCopy>(
            sql, productRowsQuery(QString(), false), { shopId }, rowsOfTheCopy, [&](RowOfTheCopy&& ligne) {
                const int position = order.positionOfRead[size_t(read++)];
                copie->m_actif[size_t(position)] = ligne.active;
                copie->m_rowids[size_t(position)] = ligne.rowid;
                copie->m_noms.addUncounted(ligne.folded.name, position);
                if (!ligne.folded.code.isNull())
                    copie->m_codes.addUncounted(ligne.folded.code, position);
                if (!ligne.folded.ownCode.isNull())
                    copie->m_codesDuProduit.addUncounted(ligne.folded.ownCode, position);
            });
        if (read != total)
            throw DatabaseError(QStringLiteral("Une lecture de la base de données de l'appareil a échoué."),
                QStringLiteral("products: fewer rows than sorted"), QString());
    });
    // The codes of the variants and parts: only the products they name are then found by id, a few thousand of
    // the catalogue's products rather than a table of all of them.
    std::vector<std::pair<QString, QByteArray>> codes;
    QSet<QString> named;
    forEachCodeOfVariantsAndParts(sql, shopId, std::nullopt, [&](const QString& productId, QByteArray code) {
        named.insert(productId);
        codes.emplace_back(productId, std::move(code));
    });
    parId.reserve(named.size());
    if (!named.isEmpty()) {
        // Every product's id looked up among the few named: in slices, on several threads.
        static constexpr qsizetype kProductsPerSlice = 8192;
        std::vector<std::vector<int>> found(size_t((produits.size() + kProductsPerSlice - 1) / kProductsPerSlice));
        const QList<Product>& readProducts = produits;
        forEachSlice(readProducts.size(), kProductsPerSlice, [&](qsizetype begin, qsizetype end) {
            std::vector<int>& inSlice = found[size_t(begin / kProductsPerSlice)];
            for (qsizetype position = begin; position < end; ++position) {
                if (named.contains(readProducts.at(position).id))
                    inSlice.push_back(int(position));
            }
        });
        for (const std::vector<int>& positions : found) {
            for (const int position : positions)
                parId.insert(produits.at(position).id, position);
        }
    }
    for (const auto& [productId, code] : codes) {
        const auto produit = parId.constFind(productId);
        if (produit != parId.cend())
            copie->m_codes.addUncounted(code, *produit);
    }
    for (Textes* textes : { &copie->m_noms, &copie->m_codes, &copie->m_codesDuProduit })
        textes->countBytes();
    copie->m_listes.tous = completerLesProduits(sql, shopId, std::move(produits));
    copie->noteActive();
    return copie;
}

std::shared_ptr<const CopieDesProduits> CopieDesProduits::suivre(
    SqlExecutor& sql, const QString& shopId, const std::vector<qint64>& lignes) const
{
    const std::set<qint64> ecrites(lignes.cbegin(), lignes.cend());
    QVariantList rowids;
    for (const qint64 rowid : ecrites)
        rowids.append(rowid);
    // The written rows still in the shop, by name as the whole copy: deleted ones (or moved to another shop)
    // are not there any more.
    const SqlRows relues
        = lignesDesProduits(sql, shopId, QStringLiteral(" AND rowid IN ") + marques(rowids.size()), rowids);
    QList<Product> nouveaux;
    QVariantList ids;
    for (const SqlRow& ligne : relues) {
        nouveaux.append(Product::fromRow(ligne));
        ids.append(nouveaux.last().id);
    }
    nouveaux = completerLesProduits(sql, shopId, std::move(nouveaux));
    QHash<QString, QList<QByteArray>> codesParProduit;
    if (!ids.isEmpty()) {
        forEachCodeOfVariantsAndParts(sql, shopId, ids,
            [&](const QString& productId, QByteArray code) { codesParProduit[productId].append(std::move(code)); });
    }

    // Where each row read again goes among those kept: by name compared as SQLite does (the bytes of UTF-8),
    // then by row.
    // A row written by INSERT OR REPLACE deleted the row of the same id unseen by the update hook: any row of
    // an id written goes too.
    QStringList writtenIds;
    for (const SqlRow& ligne :
        sql.rawQuery(QStringLiteral("SELECT id FROM products WHERE rowid IN ") + marques(rowids.size()), rowids))
        writtenIds.append(ligne.value(QStringLiteral("id")).toString());
    // A few ids compared as they are cost less than hashing every id of the copy; their bytes compared, as
    // QString's comparisons order them character by character, several times slower over 100,000 ids.
    static constexpr qsizetype kIdsComparedAtMost = 16;
    const bool hashed = writtenIds.size() > kIdsComparedAtMost;
    const QSet<QString> hashedIds = hashed ? QSet<QString>(writtenIds.cbegin(), writtenIds.cend()) : QSet<QString>();
    const auto wasWritten = [&](const QString& id) {
        return hashed
            ? hashedIds.contains(id)
            : std::any_of(writtenIds.cbegin(), writtenIds.cend(), [&id](const QString& written) {
                  return written.size() == id.size()
                      && std::memcmp(written.constData(), id.constData(), size_t(id.size()) * sizeof(QChar)) == 0;
              });
    };
    const std::vector<qint64> writtenRows(ecrites.cbegin(), ecrites.cend());
    std::vector<int> gardes;
    gardes.reserve(m_rowids.size());
    for (size_t p = 0; p < m_rowids.size(); ++p) {
        if (!std::binary_search(writtenRows.cbegin(), writtenRows.cend(), m_rowids[p])
            && !wasWritten(m_listes.tous.at(qsizetype(p)).id))
            gardes.push_back(int(p));
    }
    const auto avant = [](const QByteArray& nomA, qint64 rowidA, const QByteArray& nomB, qint64 rowidB) {
        const int ordre = nomA.compare(nomB);
        return ordre < 0 || (ordre == 0 && rowidA < rowidB);
    };
    std::vector<std::pair<qsizetype, int>> places; // (place among the kept ones, row read again)
    for (int j = 0; j < relues.size(); ++j) {
        const QByteArray nom = nouveaux.at(j).name.toUtf8();
        const qint64 rowid = relues.at(j).value(kRowid).toLongLong();
        const auto place = std::upper_bound(gardes.cbegin(), gardes.cend(), 0,
            [&](int, int p) { return avant(nom, rowid, m_listes.tous.at(p).name.toUtf8(), m_rowids[size_t(p)]); });
        places.emplace_back(place - gardes.cbegin(), j);
    }
    std::stable_sort(places.begin(), places.end(), [&](const auto& a, const auto& b) {
        return a.first < b.first
            || (a.first == b.first
                && avant(nouveaux.at(a.second).name.toUtf8(), relues.at(a.second).value(kRowid).toLongLong(),
                    nouveaux.at(b.second).name.toUtf8(), relues.at(b.second).value(kRowid).toLongLong()));
    });

    if (auto inPlace = followInPlace(relues, nouveaux, gardes, places))
        return inPlace;

    // The new copy's order: the position in this copy of each product kept, -1 - j for the row j read again.
    const size_t total = gardes.size() + places.size();
    std::vector<int> order;
    order.reserve(total);
    std::vector<int> newPositions(m_rowids.size(), -1);
    size_t suivante = 0;
    for (size_t g = 0; g <= gardes.size(); ++g) {
        while (suivante < places.size() && size_t(places[suivante].first) == g)
            order.push_back(-1 - places[suivante++].second);
        if (g < gardes.size()) {
            newPositions[size_t(gardes[g])] = int(order.size());
            order.push_back(gardes[g]);
        }
    }
    auto copie = makeFreedElsewhere<CopieDesProduits>();
    copie->m_noms.keep(m_noms, newPositions, places.size());
    copie->m_codes.keep(m_codes, newPositions, places.size());
    copie->m_codesDuProduit.keep(m_codesDuProduit, newPositions, places.size());
    copie->m_actif.reserve(total);
    copie->m_rowids.reserve(total);
    for (size_t k = 0; k < order.size(); ++k) {
        if (const int p = order[k]; p >= 0) {
            copie->m_actif.push_back(m_actif[size_t(p)]);
            copie->m_rowids.push_back(m_rowids[size_t(p)]);
            continue;
        }
        const int position = int(k);
        const int j = -1 - order[k];
        const SqlRow& ligne = relues.at(j);
        copie->m_actif.push_back(ligne.value(kActif).toInt() == 1);
        copie->m_rowids.push_back(ligne.value(kRowid).toLongLong());
        const FoldedTexts folded = foldedTextsOf(ligne);
        copie->m_noms.ajouter(folded.name, position);
        if (!folded.code.isNull())
            copie->m_codes.ajouter(folded.code, position);
        for (const QByteArray& code : codesParProduit.value(nouveaux.at(j).id))
            copie->m_codes.ajouter(code, position);
        if (!folded.ownCode.isNull())
            copie->m_codesDuProduit.ajouter(folded.ownCode, position);
    }
    // The products copied into their places in slices, on several threads: a copy is a dozen texts and lists
    // shared, and a whole catalogue's copies one after the other were most of the time a rename took.
    QArrayDataPointer<Product> made(QTypedArrayData<Product>::allocate(qsizetype(total)));
    static constexpr qsizetype kProductsPerSlice = 8192;
    forEachSlice(qsizetype(total), kProductsPerSlice, [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            const int p = order[size_t(k)];
            new (made.data() + k) Product(p >= 0 ? m_listes.tous.at(p) : nouveaux.at(-1 - p));
        }
    });
    made.size = qsizetype(total);
    QList<Product> produits(std::move(made));
    copie->m_listes.tous = std::move(produits);
    copie->noteActive();
    return copie;
}

void CopieDesProduits::noteActive()
{
    m_positionsActives.reset();
    if (std::all_of(m_actif.cbegin(), m_actif.cend(), [](char actif) { return actif; }))
        return;
    QList<int> positions;
    positions.reserve(qsizetype(m_actif.size()));
    for (size_t i = 0; i < m_actif.size(); ++i) {
        if (m_actif[i])
            positions.append(int(i));
    }
    m_positionsActives = std::move(positions);
}

std::shared_ptr<const CopieDesProduits> CopieDesProduits::followInPlace(const SqlRows& relues,
    const QList<Product>& nouveaux, const std::vector<int>& gardes,
    const std::vector<std::pair<qsizetype, int>>& places) const
{
    if (gardes.size() + places.size() != m_rowids.size())
        return nullptr;
    std::vector<ProductList::Replacement> replacements;
    replacements.reserve(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        // Its place among all the products of the new copy.
        const qsizetype position = places[i].first + qsizetype(i);
        const SqlRow& ligne = relues.at(places[i].second);
        const Product& avant = m_listes.tous.at(position);
        const Product& apres = nouveaux.at(places[i].second);
        // The same name and code fold the same way: the texts searched stay those of the copy.
        if (m_rowids[size_t(position)] != ligne.value(kRowid).toLongLong()
            || bool(m_actif[size_t(position)]) != (ligne.value(kActif).toInt() == 1) || avant.name != apres.name
            || avant.barcode != apres.barcode)
            return nullptr;
        replacements.emplace_back(position, apres);
    }
    auto copie = makeFreedElsewhere<CopieDesProduits>();
    copie->m_actif = m_actif;
    copie->m_positionsActives = m_positionsActives;
    copie->m_rowids = m_rowids;
    copie->m_noms = m_noms;
    copie->m_codes = m_codes;
    copie->m_codesDuProduit = m_codesDuProduit;
    copie->m_listes.tous = m_listes.tous.replaced(std::move(replacements));
    // A long day of writes would make every read look among them: past a thousand, the lists are made whole.
    static constexpr qsizetype kReplacementsAtMost = 1024;
    if (copie->m_listes.tous.replacementCount() > kReplacementsAtMost)
        copie->m_listes.tous = copie->m_listes.tous.toList();
    return copie;
}

CopieDesProduits::Listes CopieDesProduits::listes(std::vector<ProductList::Replacement> replacements) const
{
    if (replacements.empty())
        return m_listes;
    return Listes { m_listes.tous.replaced(std::move(replacements)) };
}

ProduitsTrouves CopieDesProduits::trouver(bool includeInactive, const QString& recherche, const Listes& listes) const
{
    const QString q = plierPourRecherche(recherche.trimmed());
    // The active products are read among all of them: one list whatever is shown, none copied.
    const bool every = includeInactive || !m_positionsActives;
    if (q.isEmpty())
        return every ? ProduitsTrouves(listes.tous) : ProduitsTrouves(listes.tous, *m_positionsActives);
    std::vector<char> trouves(m_actif.size(), 0);
    m_noms.marquer(q.toUtf8(), trouves);
    for (const QString& cle : clesDeCode(q))
        m_codes.marquer(cle.toUtf8(), trouves);
    QList<int> positions;
    for (size_t i = 0; i < trouves.size(); ++i) {
        if (trouves[i] && (includeInactive || m_actif[i]))
            positions.append(int(i));
    }
    // Everything found: the list itself (or the active ones, as a blank search gives them).
    if (positions.size() == listes.tous.size())
        return ProduitsTrouves(listes.tous);
    if (!every && positions.size() == m_positionsActives->size())
        return ProduitsTrouves(listes.tous, *m_positionsActives);
    return ProduitsTrouves(listes.tous, std::move(positions));
}

QList<int> CopieDesProduits::chercherParmiLesActifs(const QString& recherche) const
{
    const QByteArray q = plierPourRecherche(recherche.trimmed()).toUtf8();
    std::vector<char> trouves(m_actif.size(), q.isEmpty() ? 1 : 0);
    if (!q.isEmpty()) {
        m_noms.marquer(q, trouves);
        m_codesDuProduit.marquer(q, trouves);
    }
    QList<int> positions;
    int rang = 0;
    for (size_t i = 0; i < trouves.size(); ++i) {
        if (!m_actif[i])
            continue;
        if (trouves[i])
            positions.append(rang);
        ++rang;
    }
    return positions;
}

CopiesDesProduits::Copie& CopiesDesProduits::entree(SqlExecutor& sql, const QString& shopId)
{
    const Ecritures maintenant { sql.ecrituresDe(kProducts), sql.ecrituresDe(kVariants), sql.ecrituresDe(kParts) };
    for (qsizetype i = 0; i < m_copies.size(); ++i) {
        if (m_copies.at(i).shopId != shopId)
            continue;
        if (m_copies.at(i).ecritures == maintenant || suivre(sql, m_copies[i], maintenant)) {
            m_copies.move(i, 0);
            return m_copies.first();
        }
        m_copies.removeAt(i);
        break;
    }
    // Two shops at most: the counter's and the one a transfer or a comparison reads beside it.
    static constexpr qsizetype kCopiesGardees = 2;
    if (m_copies.size() >= kCopiesGardees)
        m_copies.removeLast();
    Copie copie;
    copie.shopId = shopId;
    copie.ecritures = maintenant;
    copie.produits = CopieDesProduits::lire(sql, shopId);
    m_copies.prepend(std::move(copie));
    return m_copies.first();
}

bool CopiesDesProduits::suivre(SqlExecutor& sql, Copie& copie, const Ecritures& maintenant)
{
    // Beyond a few hundred rows (a refresh), reading the whole copy again costs no more.
    static constexpr size_t kLignesSuiviesAuPlus = 500;
    if (maintenant.variantes != copie.ecritures.variantes || maintenant.morceaux != copie.ecritures.morceaux)
        return false;
    const std::optional<std::vector<qint64>> lignes = sql.lignesEcritesDepuis(kProducts, copie.ecritures.produits);
    if (!lignes || lignes->size() > kLignesSuiviesAuPlus)
        return false;
    const std::shared_ptr<const CopieDesProduits> suivie = copie.produits->suivre(sql, copie.shopId, *lignes);
    // Let go of once replaced, elsewhere.
    std::optional<CopieDesProduits::Listes> previousCorrected = std::move(copie.corriges);
    copie.corriges.reset();
    copie.produits = suivie;
    copie.ecritures = maintenant;
    // The new copy corrected by the same operations: the products they name found again in it.
    if (previousCorrected) {
        try {
            copie.corriges = corrected(copie, copie.operations);
        } catch (const ArgumentError&) {
        }
    }
    releaseElsewhere(std::move(previousCorrected));
    return true;
}

CopieDesProduits::Listes CopiesDesProduits::corrected(const Copie& copie, const QList<PendingOperation>& operations)
{
    // Nothing waits (the sale sent): the copy's own lists.
    if (operations.isEmpty())
        return copie.produits->listes();
    const QSet<QString> touches = produitsTouchesParLesGestes(operations);
    const ProductList& tous = copie.produits->listes().tous;
    QList<qsizetype> positions;
    QList<Product> aCorriger;
    if (!touches.isEmpty()) {
        for (qsizetype i = 0; i < tous.size(); ++i) {
            if (touches.contains(tous.at(i).id)) {
                positions.append(i);
                aCorriger.append(tous.at(i));
            }
        }
    }
    const QList<Product> corriges = produitsAvecStockEnAttente(operations, aCorriger);
    // Only what the operations changed is replaced: a product they leave as it is stays the copy's.
    std::vector<ProductList::Replacement> replacements;
    for (qsizetype k = 0; k < positions.size(); ++k) {
        if (!(corriges.at(k) == aCorriger.at(k)))
            replacements.emplace_back(positions.at(k), corriges.at(k));
    }
    return copie.produits->listes(std::move(replacements));
}

std::shared_ptr<const CopieDesProduits> CopiesDesProduits::copie(SqlExecutor& sql, const QString& shopId)
{
    return entree(sql, shopId).produits;
}

ProduitsTrouves CopiesDesProduits::trouver(SqlExecutor& sql, const QString& shopId, bool includeInactive,
    const QString& recherche, const QList<PendingOperation>& operations)
{
    Copie& copie = entree(sql, shopId);
    const auto memes = [](const QList<PendingOperation>& a, const QList<PendingOperation>& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
            [](const auto& x, const auto& y) { return x.operationType == y.operationType && x.payload == y.payload; });
    };
    if (!copie.corriges || !memes(copie.operations, operations)) {
        // Each product is corrected by the operations that name it alone, so the whole copy corrected then
        // searched gives what the search corrected gives. An operation that cannot be read fails only the
        // searches that find its product: those correct what they find, as below.
        std::optional<CopieDesProduits::Listes> previousCorrected = std::move(copie.corriges);
        copie.corriges.reset();
        try {
            copie.corriges = corrected(copie, operations);
        } catch (const ArgumentError&) {
        }
        releaseElsewhere(std::move(previousCorrected));
        copie.operations = operations;
    }
    if (copie.corriges)
        return copie.produits->trouver(includeInactive, recherche, *copie.corriges);
    return ProduitsTrouves(
        produitsAvecStockEnAttente(operations, copie.produits->trouver(includeInactive, recherche).enListe()));
}

QList<Product> completerLesProduits(SqlExecutor& sql, const QString& shopId, QList<Product> products)
{
    if (products.isEmpty())
        return products;
    const bool composes = std::any_of(products.cbegin(), products.cend(), [](const Product& p) { return p.composed; });
    const bool declines = std::any_of(
        products.cbegin(), products.cend(), [](const Product& p) { return p.variantAxis1Label.has_value(); });
    // A few products (rows written again) read their own parts and variants only, not the shop's.
    static constexpr qsizetype kOwnReadsAtMost = 500;
    const auto ofTheseProducts = [&](bool (*retenu)(const Product&), QVariantList& arguments) -> QString {
        if (products.size() > kOwnReadsAtMost)
            return ofShopOrProducts(shopId, std::nullopt, arguments);
        QVariantList ids;
        for (const Product& product : std::as_const(products)) {
            if (retenu(product))
                ids.append(product.id);
        }
        return ofShopOrProducts(shopId, ids, arguments);
    };
    if (composes) {
        QVariantList arguments;
        const QString where = ofTheseProducts([](const Product& p) { return p.composed; }, arguments);
        const SqlRows rows = sql.rawQuery(
            QStringLiteral("SELECT * FROM product_parts") + where + QStringLiteral(" ORDER BY rowid ASC"), arguments);
        QHash<QString, QList<ProductPart>> parProduit;
        for (const SqlRow& row : rows) {
            ProductPart part = ProductPart::fromRow(row);
            parProduit[part.productId].append(std::move(part));
        }
        for (Product& product : products) {
            if (!product.composed)
                continue;
            ProductChanges changes;
            changes.parts = parProduit.value(product.id);
            product = product.copy(changes);
        }
    }
    if (declines) {
        QVariantList arguments;
        const QString where
            = ofTheseProducts([](const Product& p) { return p.variantAxis1Label.has_value(); }, arguments);
        const SqlRows rows = sql.rawQuery(
            QStringLiteral("SELECT product_id, SUM(current_stock) AS total, COUNT(*) AS variants FROM product_variants")
                + where + QStringLiteral(" AND active = 1 GROUP BY product_id"),
            arguments);
        QHash<QString, QPair<int, double>> parProduit;
        for (const SqlRow& row : rows) {
            parProduit.insert(row.value(QStringLiteral("product_id")).toString(),
                { row.value(QStringLiteral("variants")).toInt(), row.value(QStringLiteral("total")).toDouble() });
        }
        for (Product& product : products) {
            if (!product.variantAxis1Label)
                continue;
            const QPair<int, double> totaux = parProduit.value(product.id, { 0, 0.0 });
            ProductChanges changes;
            changes.variantCount = totaux.first;
            changes.variantStock = totaux.second;
            product = product.copy(changes);
        }
    }
    return products;
}
