/*
 * Derives a shop's colour and initial from its name alone, with no stored state.
 */
#include "features/shop/domain/apparence_de_boutique.h"

#include "features/shop/domain/shop.h"

#include <QTextBoundaryFinder>
#include <array>

QColor couleurDeBoutique(const Shop& shop)
{
    // The hash selects by position, so reordering or resizing this list changes the colours of
    // existing shops.
    static const std::array<QColor, 5> palette {
        QColor(0x3D, 0x7A, 0x5C), // vert
        QColor(0x3F, 0x8F, 0x8C), // bleu-vert
        QColor(0xC9, 0x8A, 0x1B), // ambre
        QColor(0x15, 0x65, 0xC0), // bleu
        QColor(0x8A, 0x6B, 0xB0), // violet
    };
    const QString key = shop.name.trimmed().toLower();
    quint32 h = 0;
    // For "Ab", the key "ab" gives 97, then 97 * 31 + 98 = 3105; 3105 % 5 is 0, the first colour.
    for (const QChar c : key)
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return palette[h % palette.size()];
}

QString initialeDeBoutique(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}
