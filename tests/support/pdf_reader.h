#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

namespace Poppler {
class Document;
}

struct PdfWord
{
    QString text;
    QRectF box; // points, from the top left
};

// A PDF read back from its bytes with Poppler, to check what a reader would see.
class PdfReader
{
public:
    explicit PdfReader(const QByteArray& bytes);
    ~PdfReader();

    bool isValid() const;
    int pageCount() const;
    QSizeF pageSize(int page) const; // points
    QString text(int page) const; // in reading order, lines separated by "\n"
    // The page's text without any white space: readers split letter-spaced words into single letters.
    QString compactText(int page) const;
    QString allText() const;
    // The box of the first word equal to `word` on the page (points, from the top left), or null.
    QRectF wordBox(int page, const QString& word) const;
    // Every word of the page with its box, in reading order.
    QList<PdfWord> words(int page) const;
    QString info(const QString& key) const; // "Title", "Author", "Creator", "Producer"
    QDateTime creationDate() const;
    QStringList fontNames() const;
    bool allFontsEmbedded() const;
    QImage render(int page, qreal dpi = 150) const;

private:
    std::unique_ptr<Poppler::Document> m_document;
};
