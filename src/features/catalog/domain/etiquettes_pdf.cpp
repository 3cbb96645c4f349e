/*
 * Turns articles and their copy counts into a PDF, either as a grid of labels on A4 sheets or as a
 * roll with one label a page. The measures of the chosen paper drive everything: label size, grid,
 * margins and a scale applied to fonts and padding. Each article becomes one block, repeated for
 * its copies and then placed cell by cell. The same bar-drawing helper serves the labels and the
 * check made before printing, so both apply the same width limit.
 */
#include "features/catalog/domain/etiquettes_pdf.h"

#include "core/formatting/money_format.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "platform/errors/app_errors.h"

namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so a 38.1 mm label is 108 points wide.
constexpr double kPointsParMm = 72.0 / 25.4;

qreal largeurEtiquette(const MesuresEtiquette& m)
{
    return m.largeurMm * kPointsParMm;
}

qreal hauteurEtiquette(const MesuresEtiquette& m)
{
    return m.hauteurMm * kPointsParMm;
}

// The bars with their quiet zones take the label's inner width, so that neither the frame nor a neighbouring
// label comes within ten modules of them; none when the code cannot be read back at that width.
pdf::BlockPtr barresDuCode(const QString& code, const MesuresEtiquette& m)
{
    const double s = m.echelle;
    // The 4 * s taken off is the padding of 2 * s on both sides set in etiquette, so the two must
    // change together. At scale 1, a 108-point label leaves 104 points for the bars.
    return pdf::scannableCode128(code, largeurEtiquette(m) - 4 * s, (hauteurEtiquette(m) - 4 * s) * 0.38);
}

pdf::BlockPtr etiquette(const EtiquetteAImprimer& article, const MesuresEtiquette& m, bool cadre, bool afficherPrix,
    const QString& currency, const PolicesDocument& polices)
{
    const double s = m.echelle;
    const pdf::TextOptions uneLigne { pdf::Align::Center, 1, false };
    QList<pdf::BlockPtr> items { pdf::text(article.name, { polices.semibold, 6.5 * s }, uneLigne) };
    if (article.detail)
        items.append(pdf::text(*article.detail, { polices.regular, 5.5 * s }, uneLigne));
    if (afficherPrix)
        items.append(pdf::text(formatMoneyForDocument(article.price, currency), { polices.bold, 8.5 * s }, uneLigne));
    // A null block means the bars do not fit, and the label then carries the code as larger text
    // on up to two lines.
    if (const pdf::BlockPtr barres = barresDuCode(article.code, m))
        items.append(pdf::column(
            { barres, pdf::text(article.code, { polices.regular, 5 * s }, uneLigne) }, { 0, pdf::Cross::Center }));
    else // Typed at the till instead of scanned: large enough to read.
        items.append(pdf::text(article.code, { polices.regular, 7 * s }, { pdf::Align::Center, 2, true }));
    pdf::BoxStyle style;
    style.padding = QMarginsF(2 * s, 2 * s, 2 * s, 2 * s);
    style.width = largeurEtiquette(m);
    style.height = hauteurEtiquette(m);
    if (cadre)
        style.border(0.3, QColor(0x9E, 0x9E, 0x9E));
    return pdf::box(pdf::column(items, { 0, pdf::Cross::Center, pdf::Main::SpaceBetween }), style);
}

} // namespace

const MesuresEtiquette& mesures(FormatEtiquette format)
{
    static const MesuresEtiquette planche65 { QStringLiteral("Petites — 65 par page"),
        QStringLiteral("Planche adhésive A4, 38 × 21 mm : bijoux, petits articles"), 5, 13, 38.1, 21.2, 9.75, 10.7,
        1.0 };
    static const MesuresEtiquette planche24 { QStringLiteral("Grandes — 24 par page"),
        QStringLiteral("Planche adhésive A4, 70 × 37 mm : vêtements, boîtes"), 3, 8, 70, 37, 0, 0.5, 1.45 };
    static const MesuresEtiquette rouleau { QStringLiteral("Rouleau — 50 × 30 mm"),
        QStringLiteral("Imprimante d'étiquettes : une étiquette par page"), 1, 1, 50, 30, 0, 0, 1.3 };
    // The roll is what remains after the switch, so the function returns a measure on every path.
    switch (format) {
    case FormatEtiquette::planche65:
        return planche65;
    case FormatEtiquette::planche24:
        return planche24;
    case FormatEtiquette::rouleau:
        break;
    }
    return rouleau;
}

QList<FormatEtiquette> formatsEtiquette()
{
    return { FormatEtiquette::planche65, FormatEtiquette::planche24, FormatEtiquette::rouleau };
}

bool codeEnBarres(const QString& code, FormatEtiquette format)
{
    return bool(barresDuCode(code.trimmed(), mesures(format)));
}

int nombreDEtiquettes(const QList<EtiquetteAImprimer>& articles)
{
    int n = 0;
    // A negative count adds nothing, in step with the loop that skips such articles when the PDF
    // is built.
    for (const EtiquetteAImprimer& article : articles)
        n += std::max(article.copies, 0);
    return n;
}

int nombreDePages(FormatEtiquette format, int etiquettes, int casesDejaUtilisees)
{
    if (etiquettes <= 0)
        return 0;
    // Cells already used on a sheet push the labels further; a roll has none. With 60 labels and
    // 10 used cells on the 65-cell sheet, total is 70 and (70 + 64) / 65 gives 2 pages.
    const int total = etiquettes + (format == FormatEtiquette::rouleau ? 0 : casesDejaUtilisees);
    const int cases = mesures(format).cases();
    return (total + cases - 1) / cases;
}

QByteArray construireEtiquettesPdf(const QList<EtiquetteAImprimer>& articles, bool cadre, bool afficherPrix,
    int casesDejaUtilisees, const QString& currency, FormatEtiquette format, const PolicesDocument& polices)
{
    const int n = nombreDEtiquettes(articles);
    if (n == 0)
        throw ArgumentError(QStringLiteral("Aucune étiquette à imprimer."));
    if (n > maxEtiquettes)
        throw ArgumentError(QStringLiteral("Trop d'étiquettes d'un coup (%1) : %2 au plus.").arg(n).arg(maxEtiquettes));
    // Checked for every article, even one with no copies, before any block is built.
    for (const EtiquetteAImprimer& article : articles)
        if (article.code.trimmed().isEmpty())
            throw ArgumentError(QStringLiteral("Un article sans code-barres ne peut pas être étiqueté."));

    const MesuresEtiquette& m = mesures(format);
    const double w = largeurEtiquette(m);
    const double h = hauteurEtiquette(m);
    QList<pdf::BlockPtr> suite;
    for (const EtiquetteAImprimer& article : articles) {
        if (article.copies <= 0)
            continue;
        // One block serves every copy of an article.
        const pdf::BlockPtr block = etiquette(article, m, cadre, afficherPrix, currency, polices);
        for (int i = 0; i < article.copies; ++i)
            suite.append(block);
    }

    pdf::PdfDocument document(QStringLiteral("Étiquettes"));
    if (format == FormatEtiquette::rouleau) {
        for (const pdf::BlockPtr& label : suite)
            document.add({ pdf::PageFormat { QSizeF(w, h), {} }, label });
        return document.render();
    }
    const int cases = m.cases();
    // Null blocks stand for the used cells and are skipped when placing. The clamp leaves at least
    // one free cell on the first sheet, so at most 64 of 65 are skipped.
    suite = QList<pdf::BlockPtr>(std::clamp(casesDejaUtilisees, 0, cases - 1), nullptr) + suite;
    const pdf::PageFormat a4 = pdf::PageFormat::a4();
    for (qsizetype debut = 0; debut < suite.size(); debut += cases) {
        QList<pdf::Placed> placed;
        for (int i = 0; i < cases && debut + i < suite.size(); ++i) {
            if (!suite.at(debut + i))
                continue;
            // Cells fill row by row: with 5 columns, i = 7 gives column 2 and row 1, placed two
            // label widths and one label height from the margins.
            const int c = i % m.colonnes;
            const int r = i / m.colonnes;
            placed.append({ QPointF(m.margeGaucheMm * kPointsParMm + c * w, m.margeHautMm * kPointsParMm + r * h),
                suite.at(debut + i) });
        }
        // The grid stays inside the page; a stack as tall as the room would be rounded onto a second page.
        document.add({ a4, pdf::stack(placed, a4.size.height() - 1) });
    }
    return document.render();
}
