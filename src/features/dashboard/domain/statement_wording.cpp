/*
 * Words the monthly statement in French: short dates and months, the note on comparisons, the “Sur
 * 100” sentence and the parts of the sellers' pie. The functions work from their arguments alone
 * and stand apart from one another, except that jourEnClair takes its weekday from
 * nomDuJourDeSemaine. What cannot be worded has a fallback: the text as received, a dash or no
 * note.
 */
#include "features/dashboard/domain/statement_wording.h"

#include "core/formatting/money_format.h"
#include "features/dashboard/domain/monthly_statement.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace bilan_mensuel {

// The pieces are put in reverse order without being checked as a date, and those after the third
// are dropped.
QString jour(const QString& cle)
{
    const QStringList pieces = cle.split(u'-');
    if (pieces.size() < 3)
        return cle;
    return pieces.at(2) + u'/' + pieces.at(1) + u'/' + pieces.at(0);
}

QString avecMajuscule(const QString& texte)
{
    if (texte.isEmpty())
        return texte;
    return texte.left(1).toUpper() + texte.mid(1);
}

// Keeps the last two characters of the year. A full date works as well: “2025-03-31” also gives
// 03/25.
QString moisCourt(const QString& cle)
{
    const QStringList pieces = cle.split(u'-');
    if (pieces.size() < 2)
        return cle;
    return pieces.at(1) + u'/' + pieces.at(0).right(2);
}

std::optional<QString> noteDeComparaison(const MonthlyStatement& bilan)
{
    if (!bilan.previous)
        return std::nullopt;
    QString note
        = QStringLiteral("Les écarts sont ceux du mois d’avant (") + bilan.previous->monthLabel + QStringLiteral(").");
    // The difference involves both profits, so one partial month on either side is enough to call
    // for the caution.
    if (bilan.previous->profitIsPartial || bilan.profitIsPartial)
        note += QStringLiteral(" Un des deux bénéfices est estimé sans tous les prix d’achat : l’écart de bénéfice "
                               "est à lire avec prudence.");
    return note;
}

// The rates are fractions: a gross margin of 0.3 puts the cost of goods at 1 - 0.3, so 70 out of
// 100, and a net margin of 0.12 leaves 12. Each rate can be absent independently of the other and
// is then written as a dash.
QString phraseSurCent(const MonthlyStatement& bilan)
{
    const QString devise = deviseEcrite(bilan.currency);
    const QString cout = bilan.grossMarginRate
        ? QString::number(qint64(arrondiPourCent(1 - *bilan.grossMarginRate))) + u' ' + devise
        : QStringLiteral("—");
    QString reste = QStringLiteral("il vous en reste —");
    if (bilan.netMarginRate) {
        const qint64 n = qint64(arrondiPourCent(*bilan.netMarginRate));
        // The sign is tested after rounding, so a tiny loss that rounds to 0 reads “il vous en
        // reste 0” rather than “vous en perdez 0”. A loss is written as a positive number because
        // the verb already says it.
        reste = n < 0 ? QStringLiteral("vous en perdez ") + QString::number(-n) + u' ' + devise
                      : QStringLiteral("il vous en reste ") + QString::number(n) + u' ' + devise;
    }
    return QStringLiteral("Sur 100 ") + devise + QStringLiteral(" vendus, la marchandise en coûte ") + cout
        + QStringLiteral(" et ") + reste + u'.';
}

QList<PartDeVendeur> partsDesVendeurs(const MonthlyStatement& bilan, const QList<QColor>& palette, const QColor& neutre)
{
    const QString nonAttribue = QStringLiteral("Non attribué");
    QList<StatementSellerLine> gardes;
    // Filtered before counting, so a seller without positive revenue takes neither a place nor a
    // colour.
    for (const StatementSellerLine& l : bilan.salesBySeller)
        if (l.revenue > 0)
            gardes.append(l);
    // Eight sellers still have a part each; with nine, seven stand alone and the others become “2
    // autres”. The group thus holds at least two sellers.
    const bool regroupe = gardes.size() > 8;
    const qsizetype seuls = regroupe ? 7 : gardes.size();
    QList<PartDeVendeur> parts;
    for (qsizetype i = 0; i < seuls; ++i) {
        const StatementSellerLine& l = gardes.at(i);
        // The bounds test runs before palette.at(i), so a short palette is not read past its end.
        // “Non attribué” still uses up its position: in third place it is neutral, and the next
        // seller takes the fourth colour.
        const QColor couleur = l.sellerName == nonAttribue || i >= palette.size() ? neutre : palette.at(i);
        parts.append({ l.sellerName, l.revenue, couleur });
    }
    if (regroupe) {
        double reste = 0;
        for (qsizetype i = seuls; i < gardes.size(); ++i)
            reste += gardes.at(i).revenue;
        parts.append({ QString::number(gardes.size() - seuls) + QStringLiteral(" autres"), reste, neutre });
    }
    return parts;
}

} // namespace bilan_mensuel

QString nomDuJourDeSemaine(qint64 jour)
{
    static const char* const noms[] = { "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche" };
    // Without the clamp, 0 or 8 would read outside the table.
    return QString::fromLatin1(noms[std::clamp<qint64>(jour, 1, 7) - 1]);
}

QString jourEnClair(const QString& jour)
{
    const QDate date = QDate::fromString(jour, Qt::ISODate);
    if (!date.isValid())
        return jour;
    static const char* const mois[]
        = { "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc." };
    // QDate counts weekdays from 1 for Monday to 7 for Sunday, as nomDuJourDeSemaine expects, and
    // months from 1, hence the - 1. The month names have accents and need fromUtf8.
    return nomDuJourDeSemaine(date.dayOfWeek()) + u' ' + QString::number(date.day()) + u' '
        + QString::fromUtf8(mois[date.month() - 1]);
}
