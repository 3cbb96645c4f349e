#include "features/catalog/domain/xlsx_reader.h"

#include "features/catalog/domain/blank_row_filter.h"
#include "features/catalog/domain/product_import.h"

#include <QBuffer>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <stdexcept>
#include <utility>

namespace {

const QString kIllisible
    = QStringLiteral("Ce fichier n’est pas un classeur Excel lisible. Choisissez un fichier .xlsx ou .csv.");
const QString kTropVolumineux = QStringLiteral(
    "Ce classeur est trop volumineux une fois décompressé. Enregistrez-le en CSV, puis choisissez ce fichier.");

constexpr int kDerniereColonne = 16383; // XFD

// One entry of the archive, inflated only as far as the XML reader asks. Every inflated byte and every tag
// counts against the workbook's budgets, and no text may run longer than a cell holds. The reader gets UTF-8 whatever
// the entry holds or declares: a malformed sequence becomes U+FFFD, and the XML declaration, which could name another
// encoding, is left out.
class EntreeDuClasseur : public QIODevice
{
public:
    EntreeDuClasseur(QuaZip& zip, qint64& inflated, qint64& balises, qint64& skipped, bool worksheet)
        : m_file(&zip), m_inflated(inflated), m_balises(balises), m_skipped(skipped)
    {
        if (worksheet)
            m_blankRows.emplace();
    }

    bool ouvrir() { return m_file.open(QIODevice::ReadOnly) && open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool tropVolumineuse() const { return m_tropVolumineuse; }
    bool endommagee() const { return m_endommagee; }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_fin && m_lu >= m_pret.size(); }
    qint64 bytesAvailable() const override { return m_pret.size() - m_lu; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_debutVu)
            oterLaDeclaration();
        while (m_pret.size() - m_lu < maxSize && !m_fin)
            remplir();
        const qint64 n = std::min<qint64>(maxSize, m_pret.size() - m_lu);
        std::memcpy(data, m_pret.constData() + m_lu, size_t(n));
        m_lu += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void remplir()
    {
        if (m_lu > 0) {
            m_pret.remove(0, m_lu);
            m_lu = 0;
        }
        char chunk[64 * 1024];
        const qint64 n = m_file.read(chunk, sizeof chunk);
        if (n <= 0) {
            m_fin = true;
            if (m_blankRows)
                m_blankRows->finish(m_pret);
            m_file.close();
            m_endommagee = n < 0 || m_file.getZipError() != UNZ_OK;
            return;
        }
        m_inflated += n;
        // What counts is what is kept: the rows a worksheet holds without a value (a million formatted blank
        // rows below the list) only count against the far larger bound on the work of reading.
        if (m_inflated - m_skipped > maxInflatedWorkbookBytes || m_inflated > maxInflatedWorkbookWork) {
            m_tropVolumineuse = true;
            m_fin = true;
            return;
        }
        const QByteArray utf8 = QString(m_utf8.decode(QByteArrayView(chunk, n))).toUtf8();
        // The XML reader keeps a whole text in memory: none may run longer than a cell holds. A chunk being far
        // shorter than that, only runs across chunks are counted.
        m_balises += std::count(utf8.cbegin(), utf8.cend(), '<');
        if (m_balises > maxWorkbookTags) {
            m_tropVolumineuse = true;
            m_fin = true;
            return;
        }
        const qsizetype premiere = utf8.indexOf('<');
        const qsizetype courant = m_sansBalise + (premiere >= 0 ? premiere : utf8.size());
        m_sansBalise = premiere >= 0 ? utf8.size() - utf8.lastIndexOf('<') - 1 : courant;
        if (courant > maxWorkbookTextRun) {
            m_tropVolumineuse = true;
            m_fin = true;
            return;
        }
        // The rows without a cell never reach the XML reader, most of the work of a sheet formatted to its end.
        if (m_blankRows)
            m_skipped += m_blankRows->feed(utf8, m_pret);
        else
            m_pret += utf8;
    }

    void oterLaDeclaration()
    {
        static const QByteArray debut = "<?xml";
        while (!m_fin && m_pret.size() < 4096 && (m_pret.size() < debut.size() + 1 || m_pret.startsWith(debut))
            && !m_pret.contains("?>"))
            remplir();
        if (m_pret.startsWith(debut) && m_pret.size() > debut.size()
            && QChar::isSpace(uchar(m_pret.at(debut.size())))) {
            const qsizetype fin = m_pret.indexOf("?>");
            if (fin > 0)
                m_pret.remove(0, fin + 2);
        }
        m_debutVu = true;
    }

    QuaZipFile m_file;
    qint64& m_inflated;
    qint64& m_balises;
    qint64& m_skipped;
    std::optional<BlankRowFilter> m_blankRows;
    QStringDecoder m_utf8 { QStringDecoder::Utf8 };
    QByteArray m_pret;
    qsizetype m_lu = 0;
    qsizetype m_sansBalise = 0; // bytes since the last "<"
    bool m_debutVu = false;
    bool m_fin = false;
    bool m_tropVolumineuse = false;
    bool m_endommagee = false;
};

// The archive, read entry by entry, one at a time; the budgets hold for all of its entries together,
// whatever the sizes the archive declares.
class Archive
{
public:
    explicit Archive(const QByteArray& bytes) : m_bytes(bytes), m_buffer(&m_bytes), m_zip(&m_buffer)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw ClasseurIllisible(kIllisible);
        m_names = m_zip.getFileNameList();
    }

    const QStringList& names() const { return m_names; }
    bool has(const QString& name) const { return m_names.contains(name); }

    // Reads the entry's XML with `lecture`, which may stop before its end; a worksheet's reader sees no row
    // without a cell that would change no other row's number.
    template <typename Lecture> auto lire(const QString& name, Lecture lecture, bool worksheet = false)
    {
        if (!m_zip.setCurrentFile(name, QuaZip::csSensitive))
            throw std::runtime_error("entry not found");
        EntreeDuClasseur entree(m_zip, m_inflated, m_balises, m_skipped, worksheet);
        if (!entree.ouvrir())
            throw std::runtime_error("entry cannot be opened");
        QXmlStreamReader xml(&entree);
        return lecture(xml);
    }
    // Bytes of rows read and left aside as holding no value.
    void skip(qint64 bytes) { m_skipped += bytes; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QuaZip m_zip;
    QStringList m_names;
    qint64 m_inflated = 0;
    qint64 m_balises = 0;
    qint64 m_skipped = 0;
};

// The shared strings in one text, with where each ends: a workbook may hold a great many of them.
class ChainesPartagees
{
public:
    void ajouter(const QString& chaine)
    {
        if (m_fins.size() >= maxSharedStrings || m_texte.size() + chaine.size() > maxSharedStringChars)
            throw ClasseurIllisible(kTropVolumineux);
        m_texte += chaine;
        m_fins.append(int(m_texte.size()));
    }
    qsizetype size() const { return m_fins.size(); }
    QString at(qsizetype i) const
    {
        const int debut = i > 0 ? m_fins.at(i - 1) : 0;
        return m_texte.mid(debut, m_fins.at(i) - debut);
    }

private:
    QString m_texte;
    QList<int> m_fins;
};

QStringView nomLocal(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    return colon > 0 ? qualified.mid(colon + 1) : qualified;
}

void verifier(const QXmlStreamReader& xml)
{
    if (const auto* entree = dynamic_cast<const EntreeDuClasseur*>(xml.device())) {
        if (entree->tropVolumineuse())
            throw ClasseurIllisible(kTropVolumineux);
        if (entree->endommagee())
            throw std::runtime_error("entry damaged");
    }
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
}

// The text of a shared or inline string; the reader stands on its start tag and ends on its end tag.
QString texteXml(QXmlStreamReader& xml)
{
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView local = nomLocal(xml.qualifiedName());
            if (local == QLatin1String("rPh") || local == QLatin1String("phoneticPr")) {
                xml.skipCurrentElement();
            } else if (local == QLatin1String("t")) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            if (depth-- == 0)
                break;
        }
    }
    verifier(xml);
    return text;
}

ChainesPartagees lireChainesPartagees(QXmlStreamReader& xml)
{
    ChainesPartagees strings;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("si"))
            strings.ajouter(texteXml(xml));
    }
    verifier(xml);
    return strings;
}

QStringList cheminsParDefaut(const Archive& archive)
{
    static const QRegularExpression forme(QStringLiteral("^xl/worksheets/sheet(\\d+)\\.xml$"));
    QList<std::pair<qulonglong, QString>> found;
    for (const QString& name : archive.names())
        if (const auto match = forme.match(name); match.hasMatch())
            found.append({ match.captured(1).toULongLong(), name });
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList paths;
    for (const auto& [number, name] : found)
        paths.append(name);
    return paths;
}

QStringList cheminsDesFeuilles(Archive& archive)
{
    const QString workbook = QStringLiteral("xl/workbook.xml");
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (archive.has(workbook) && archive.has(rels)) {
        try {
            QHash<QString, QString> targets;
            archive.lire(rels, [&](QXmlStreamReader& relsXml) {
                while (!relsXml.atEnd()) {
                    relsXml.readNext();
                    if (relsXml.isStartElement() && relsXml.qualifiedName() == QLatin1String("Relationship")) {
                        const auto attributes = relsXml.attributes();
                        if (attributes.hasAttribute(QStringLiteral("Id"))
                            && attributes.hasAttribute(QStringLiteral("Target")))
                            targets.insert(attributes.value(QStringLiteral("Id")).toString(),
                                attributes.value(QStringLiteral("Target")).toString());
                    }
                }
                verifier(relsXml);
            });
            QStringList paths;
            archive.lire(workbook, [&](QXmlStreamReader& bookXml) {
                while (!bookXml.atEnd()) {
                    bookXml.readNext();
                    if (!bookXml.isStartElement() || bookXml.qualifiedName() != QLatin1String("sheet"))
                        continue;
                    for (const QXmlStreamAttribute& attribute : bookXml.attributes()) {
                        if (nomLocal(attribute.qualifiedName()) != QLatin1String("id"))
                            continue;
                        if (const auto it = targets.constFind(attribute.value().toString()); it != targets.cend())
                            paths.append(it->startsWith(QLatin1Char('/')) ? it->mid(1) : QStringLiteral("xl/") + *it);
                        break;
                    }
                }
                verifier(bookXml);
            });
            if (!paths.isEmpty())
                return paths;
        } catch (const ClasseurIllisible&) {
            throw;
        } catch (...) {
            // The tab order is lost: the worksheets are taken by their numbers.
        }
    }
    return cheminsParDefaut(archive);
}

// The 0-based column of a cell reference, none when it begins with no letter.
std::optional<int> colonneDe(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (column - 1 > kDerniereColonne)
            throw ClasseurIllisible(kIllisible);
        ++letters;
    }
    if (letters == 0)
        return std::nullopt;
    return column - 1;
}

// Calls `child` on each direct child element of the element the reader stands on, which must read it to
// its end tag; ends on the element's end tag.
template <typename Child> void enfantsDirects(QXmlStreamReader& xml, Child child)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            break;
        if (xml.isStartElement())
            child();
    }
    verifier(xml);
}

QString valeurDeCellule(QXmlStreamReader& xml, const ChainesPartagees& shared)
{
    const QString type = xml.attributes().value(QStringLiteral("t")).toString();
    std::optional<QString> v;
    std::optional<QString> inlineText;
    enfantsDirects(xml, [&] {
        if (xml.qualifiedName() == QLatin1String("v") && !v)
            v = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.qualifiedName() == QLatin1String("is") && !inlineText)
            inlineText = texteXml(xml);
        else
            xml.skipCurrentElement();
    });
    if (type == QLatin1String("inlineStr"))
        return inlineText.value_or(QString());
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qlonglong index = v.value_or(QString()).trimmed().toLongLong(&ok);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == QLatin1String("str"))
        return v.value_or(QString());
    if (type == QLatin1String("b"))
        return v.value_or(QString()).trimmed() == QLatin1String("1") ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    if (type == QLatin1String("e"))
        return QString();
    return _nombreExact(v.value_or(QString()));
}

// A row as the worksheet gives it: the cells that hold something, by column.
using LigneCreuse = QMap<int, QString>;

// The row's cells from the first column to its last one that holds something.
QStringList enLigne(const LigneCreuse& cells)
{
    QStringList row(cells.isEmpty() ? 0 : cells.lastKey() + 1);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        row[it.key()] = it.value();
    return row;
}

// The rows that count, up to as many as the import can use: the rest of the worksheet is not read. Every
// column with a title or a value in a row from the header on is kept, wherever it stands, as a CSV of the same
// list keeps it; the grid holds those columns only, each with its place in the worksheet. The budget counts
// the cells that hold something, never the empty span between them.
GrilleDeClasseur lireFeuille(QXmlStreamReader& xml, const ChainesPartagees& shared, Archive& archive)
{
    QList<LigneCreuse> rows;
    GrilleDeClasseur grid;
    qint64 cells = 0;
    int previous = 0;
    qint64 previousRowEnd = xml.characterOffset();
    while (!xml.atEnd() && rows.size() < maxImportGridRows) {
        xml.readNext();
        if (!xml.isStartElement() || xml.qualifiedName() != QLatin1String("row"))
            continue;
        bool ok = false;
        const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
        const int number = ok ? r : previous + 1;
        previous = number;
        LigneCreuse byColumn;
        int next = 0;
        enfantsDirects(xml, [&] {
            if (xml.qualifiedName() != QLatin1String("c")) {
                xml.skipCurrentElement();
                return;
            }
            const std::optional<int> column = colonneDe(xml.attributes().value(QStringLiteral("r")));
            const int at = column.value_or(next);
            if (at > kDerniereColonne)
                throw ClasseurIllisible(kIllisible);
            const QString value = valeurDeCellule(xml, shared);
            if (!texteDeCellule(value).trimmed().isEmpty())
                byColumn.insert(at, value);
            next = at + 1;
        });
        // The row's own start tag is behind the reader already: what it skips is counted from the previous row's end.
        const qint64 rowEnd = xml.characterOffset();
        const qint64 rowStart = std::exchange(previousRowEnd, rowEnd);
        if (byColumn.isEmpty()) {
            archive.skip(rowEnd - rowStart);
            continue;
        }
        cells += byColumn.size();
        if (cells > maxWorkbookCells)
            throw ClasseurIllisible(kTropVolumineux);
        rows.append(std::move(byColumn));
        grid.lineNumbers.append(number);
    }
    if (rows.size() < maxImportGridRows)
        verifier(xml);

    // The header is looked for where the import looks for it, in the first rows, whole.
    QList<QStringList> first;
    for (qsizetype i = 0; i < std::min<qsizetype>(rows.size(), maxHeaderSearchRows); ++i)
        first.append(enLigne(rows.at(i)));
    const std::optional<HeaderRow> header = findHeaderRow(first);
    QSet<int> filled;
    for (qsizetype i = header ? header->index : 0; i < rows.size(); ++i) {
        for (auto it = rows.at(i).cbegin(); it != rows.at(i).cend(); ++it)
            filled.insert(it.key());
    }
    QList<int> used(filled.cbegin(), filled.cend());
    std::sort(used.begin(), used.end());
    refuseTooManyColumns(used.size());
    grid.rows.reserve(rows.size());
    for (const LigneCreuse& sparse : std::as_const(rows)) {
        QStringList row;
        row.reserve(used.size());
        for (const int column : std::as_const(used))
            row.append(sparse.value(column));
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        grid.rows.append(row);
    }
    for (const int column : std::as_const(used))
        grid.columnNumbers.append(column + 1);
    return grid;
}

} // namespace

QString _nombreExact(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return t;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return t;
    const double magnitude = std::fabs(d);
    QString text;
    if (std::trunc(d) == d && magnitude < 1e15) {
        text = QString::number(static_cast<qlonglong>(d));
    } else if (magnitude >= 1e21 || magnitude < 1e-6) {
        // Shortest digits in exponent form, written as 1.5e-7 / 1e+21.
        const QString e = QString::number(d, 'e', QLocale::FloatingPointShortest);
        const qsizetype at = e.indexOf(QLatin1Char('e'));
        const int exponent = e.mid(at + 1).toInt();
        text = e.left(at) + QLatin1Char('e') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            + QString::number(std::abs(exponent));
    } else {
        text = QString::number(d, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')))
            text += QLatin1String(".0");
    }
    return numericCellMarker + text;
}

GrilleDeClasseur lireClasseurXlsx(const QByteArray& bytes)
{
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        throw ClasseurIllisible(QStringLiteral(
            "Ce fichier est un ancien classeur Excel (.xls). Ouvrez-le dans Excel, puis « Enregistrer sous » "
            "et choisissez « Classeur Excel (.xlsx) » ou « CSV »."));
    Archive archive(bytes);
    if (!std::any_of(archive.names().cbegin(), archive.names().cend(),
            [](const QString& name) { return name.startsWith(QLatin1String("xl/")); }))
        throw ClasseurIllisible(kIllisible);

    const QString sharedPath = QStringLiteral("xl/sharedStrings.xml");
    const ChainesPartagees shared = archive.has(sharedPath)
        ? archive.lire(sharedPath, [](QXmlStreamReader& xml) { return lireChainesPartagees(xml); })
        : ChainesPartagees();
    const QStringList paths = cheminsDesFeuilles(archive);
    if (paths.isEmpty())
        throw ClasseurIllisible(QStringLiteral("Ce classeur ne contient aucune feuille lisible."));
    for (const QString& path : paths) {
        if (!archive.has(path))
            continue;
        GrilleDeClasseur grid = archive.lire(
            path, [&](QXmlStreamReader& xml) { return lireFeuille(xml, shared, archive); }, true);
        if (!grid.rows.isEmpty())
            return grid;
    }
    return {};
}
