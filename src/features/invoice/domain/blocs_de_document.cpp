/*
 * Builds pieces that several documents place in their own layout: a tilted stamp, a signature row
 * and a line of legal mentions. The functions keep no state between calls; they turn the fonts,
 * shop and identity they receive into blocks or text, and an optional entry that is absent takes
 * no line.
 */
#include "features/invoice/domain/blocs_de_document.h"

#include "core/formatting/date_format.h"
#include "core/pdf/pdf_blocks.h"

#include <QStringList>

using namespace pdf;

namespace {

const QColor& ink = teintes_document::encre;
const QColor& grey = teintes_document::gris;
const QColor& ruleGrey = teintes_document::filet;

bool present(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

BlockPtr tamponDeDocument(
    const PolicesDocument& f, const QString& first, const QColor& colour, const std::optional<QString>& subtitle)
{
    QList<BlockPtr> lines { text(first, { f.bold, 17, colour, 2.5 }, { Align::Center }) };
    if (subtitle)
        lines << text(*subtitle, { f.semibold, 7.5, colour }, { Align::Center });
    BoxStyle style;
    style.border(2, colour).corners(5);
    style.padding = QMarginsF(12, 5, 12, 5);
    return rotated(box(column(lines, { 0, Cross::Center }), style), 0.12);
}

BlockPtr signaturesDeDocument(const PolicesDocument& f, const IdentiteFacturation& id, const Shop& shop,
    const QString& title, const QString& caption, const QDateTime& when)
{
    const TextStyle label { f.semibold, 7.5, grey, 1.2 }, body { f.regular, 9.5, ink },
        bodyStrong { f.semibold, 9.5, ink }, muted { f.regular, 8.5, grey }, small { f.regular, 7.5, grey };
    BoxStyle other;
    other.border(0.8, ruleGrey);
    other.padding = QMarginsF(10, 10, 10, 10);
    other.height = 104;
    // Converted to local time before the day is taken: a sale at 23:30 UTC belongs to the next day
    // at UTC+1.
    const QString date = formatDateEnLettres(when.toLocalTime().date());
    QList<Placed> marks;
    if (id.signature)
        marks.append({ QPointF(0, 6), image(*id.signature, 120, 58) });
    // The signature is 120 wide from x = 0. A PNG stamp at 86 overlaps its last 34 units, which
    // transparency allows; another format starts at 130, clear of the signature, because an opaque
    // background would hide it.
    if (id.stamp)
        marks.append({ QPointF(id.stampIsPng ? 86 : 130, 0), rotated(image(*id.stamp, 72, 72), -0.2) });
    const QString dated = present(id.city)
        ? QString(QStringLiteral("Fait à ") + *id.city + QStringLiteral(", le ") + date)
        : QString(QStringLiteral("Fait le ") + date);
    QList<BlockPtr> shopSide { text(dated, body), gap(2), text(QStringLiteral("Pour ") + shop.name, muted),
        stack(marks, 72, true) };
    if (present(id.signatory))
        shopSide << text(*id.signatory, bodyStrong);
    return row({ flex(box(column({ text(title, label), gap(2), text(caption, small) }), other)), hgap(18),
                   flex(column(shopSide)) },
        { 0, Cross::Start });
}

QString mentionsLegales(const IdentiteFacturation& id, const Shop& shop)
{
    QStringList mentions;
    if (present(id.rccm))
        mentions << QStringLiteral("RCCM : ") + *id.rccm;
    if (present(shop.taxId))
        mentions << QStringLiteral("NIU : ") + *shop.taxId;
    if (present(id.fiscalRegime))
        mentions << *id.fiscalRegime;
    // Joining a list puts separators only between the entries present, so a missing RCCM leaves no
    // leading dot.
    return mentions.join(QStringLiteral("   ·   "));
}
