/*
 * Answers questions about a PDF through one Poppler document loaded from bytes. When loading fails
 * the document stays null, and queries then give an empty, zero or false answer instead of
 * crashing. Page numbers start at 0, and a page that does not exist gives the same kind of empty
 * answer.
 */
#include "pdf_reader.h"

#include <QRegularExpression>
#include <poppler-qt6.h>

PdfReader::PdfReader(const QByteArray& bytes) : m_document(Poppler::Document::loadFromData(bytes))
{
    if (m_document) {
        m_document->setRenderHint(Poppler::Document::Antialiasing);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
}

// Defined here because unique_ptr needs the complete Poppler::Document, which the header only
// declares.
PdfReader::~PdfReader() = default;

bool PdfReader::isValid() const
{
    // A PDF that needs a password can load and still be locked.
    return m_document && !m_document->isLocked();
}

int PdfReader::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

QSizeF PdfReader::pageSize(int page) const
{
    auto p = m_document ? m_document->page(page) : nullptr;
    return p ? p->pageSizeF() : QSizeF();
}

QString PdfReader::text(int page) const
{
    auto p = m_document ? m_document->page(page) : nullptr;
    // A null rectangle asks Poppler for the whole page.
    return p ? p->text(QRectF()) : QString();
}

QString PdfReader::compactText(int page) const
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text(page).remove(blanks);
}

QString PdfReader::allText() const
{
    QString all;
    for (int i = 0; i < pageCount(); ++i)
        all += text(i) + QLatin1Char('\n');
    return all;
}

QRectF PdfReader::wordBox(int page, const QString& word) const
{
    auto p = m_document ? m_document->page(page) : nullptr;
    if (!p)
        return {};
    // Compared exactly and one word at a time, so a phrase with spaces is not found.
    for (const auto& box : p->textList())
        if (box->text() == word)
            return box->boundingBox();
    return {};
}

QList<PdfWord> PdfReader::words(int page) const
{
    QList<PdfWord> words;
    if (auto p = m_document ? m_document->page(page) : nullptr)
        for (const auto& box : p->textList())
            words.append({ box->text(), box->boundingBox() });
    return words;
}

QString PdfReader::info(const QString& key) const
{
    return m_document ? m_document->info(key) : QString();
}

QDateTime PdfReader::creationDate() const
{
    return m_document ? m_document->creationDate() : QDateTime();
}

QStringList PdfReader::fontNames() const
{
    QStringList names;
    if (!m_document)
        return names;
    for (const Poppler::FontInfo& font : m_document->fonts())
        names.append(font.name());
    return names;
}

bool PdfReader::allFontsEmbedded() const
{
    if (!m_document)
        return false;
    const auto fonts = m_document->fonts();
    // all_of is true for an empty list, so a document without fonts is ruled out first.
    return !fonts.isEmpty() && std::all_of(fonts.begin(), fonts.end(), [](const auto& f) { return f.isEmbedded(); });
}

QImage PdfReader::render(int page, qreal dpi) const
{
    auto p = m_document ? m_document->page(page) : nullptr;
    // At 150 dpi, a page 72 points wide becomes 150 pixels wide.
    return p ? p->renderToImage(dpi, dpi) : QImage();
}
