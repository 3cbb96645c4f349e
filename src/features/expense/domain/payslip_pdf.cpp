/*
 * Lays out a payslip as an A4 PDF and writes its month, period and dates as French text.
 * formatFicheDePaiePdf appends blocks to one list in reading order, from heading, shop and
 * identity through pay, advances and net to leave, attendance and the closing line; the list then
 * becomes a single column that is rendered to bytes. Amounts are printed as the payslip stores
 * them, in its own currency, with no sum done here. The text helpers return the key itself, or an
 * empty text for a date, when they cannot read their input.
 */
#include "features/expense/domain/payslip_pdf.h"

#include "core/formatting/app_colors.h"
#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/montant_en_lettres.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/leave.h"
#include "features/expense/domain/salary_advance.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace {

// QColor built from a single number ignores the alpha bits and comes out opaque, so these
// six-digit values need no leading FF.
const QColor gris { 0x6B7770 };
const QColor sombre { 0x1F2A24 };
const QColor teinteFond { 0xF1F5F2 };
// The sign is plain text put before an amount formatted on its own; it does not come from the
// number.
const QString moins = QStringLiteral("\u2212 ");

struct Styles
{
    pdf::TextStyle etiquette, titre, gras, corps, petit, net, libelleNet, enLettres;
};

pdf::TextStyle style(const QFont& font, qreal size, const QColor& color, qreal spacing = 0)
{
    return pdf::TextStyle { font, size, color, spacing };
}

// Values reach the members of Styles by position, so both orders must change together: the members
// share one type and a swap would still compile. The italic is set on a copy, which leaves the
// caller's regular font upright.
Styles styles(const PolicesDocument& p)
{
    QFont italique = p.regular;
    italique.setItalic(true);
    return Styles { style(p.semibold, 8, gris, 2), style(p.bold, 22, AppColors::primary), style(p.bold, 11, sombre),
        style(p.regular, 10, sombre), style(p.regular, 9, gris), style(p.bold, 16, AppColors::primary),
        style(p.bold, 12, sombre, 1), style(italique, 9.5, sombre) };
}

} // namespace

// The month number is range-checked before nomDuMois is asked for a name, so "2025-13" comes back
// as it is. The year is copied as text without being parsed.
QString libelleDuMoisDePaie(const QString& mois)
{
    const QStringList parts = mois.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return mois;
    bool ok = false;
    const int m = parts.at(1).toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return mois;
    return nomDuMois(m) + QLatin1Char(' ') + parts.at(0);
}

QString periodeDeLaFiche(const QString& mois)
{
    const QStringList parts = mois.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return mois;
    bool okAnnee = false;
    bool okMois = false;
    const int annee = parts.at(0).toInt(&okAnnee);
    const int m = parts.at(1).toInt(&okMois);
    if (!okAnnee || !okMois || m < 1 || m > 12)
        return mois;
    // The last day is found by going to the first of the next month and back one day, which covers
    // leap years and the turn of the year: 2024-02 goes to 1 March, then 29; 2024-12 goes to 1
    // January 2025, then 31.
    const int dernier = QDate(annee, m, 1).addMonths(1).addDays(-1).day();
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    // The tail shared by both ends of the period, such as "/02/2024"; the day alone differs.
    const QString fin = QLatin1Char('/') + mm + QLatin1Char('/') + QString::number(annee);
    return QStringLiteral("du 01") + fin + QStringLiteral(" au ")
        + QStringLiteral("%1").arg(dernier, 2, 10, QLatin1Char('0')) + fin;
}

// The day is read in the value's own time zone, with no conversion here: an instant held in UTC
// prints its UTC day.
QString dateDeFiche(const std::optional<QDateTime>& instant)
{
    if (!instant || !instant->isValid())
        return QString();
    const QDate d = instant->date();
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

QByteArray formatFicheDePaiePdf(const std::optional<QString>& registerNumber, const FicheDePaie& fiche,
    const QString& shopName, const PolicesDocument& polices)
{
    using namespace pdf;
    const Styles s = styles(polices);
    const ContenuFiche& c = fiche.content;
    // Also handed to detailDuCalcul, so the base of the commission is written in the same currency
    // as the amounts beside it.
    const auto argent = [&fiche](double montant) { return formatMoneyForDocument(montant, fiche.currency); };
    // Builds one table row. The amount has a fixed width and is aligned to the end, so figures
    // line up from row to row; an empty detail still takes its cell and keeps the amount in place.
    // Without a style the row uses the body one, while the detail stays small in either case.
    const auto ligne = [&s](const QString& libelle, const QString& detail, const QString& montant,
                           std::optional<TextStyle> style = std::nullopt, bool teinte = false) {
        const TextStyle st = style.value_or(s.corps);
        BoxStyle cadre;
        cadre.padding = QMarginsF(8, 6, 8, 6);
        if (teinte)
            cadre.background = teinteFond;
        BoxStyle colonneMontant;
        colonneMontant.width = 110;
        return box(row({ flex(text(libelle, st), 4), flex(text(detail, s.petit), 5),
                           box(text(montant, st, TextOptions { Align::End }), colonneMontant) },
                       RowOptions { 0, Cross::Start }),
            cadre);
    };

    QList<BlockPtr> blocs;
    blocs << text(QStringLiteral("FICHE DE PAIE"), s.etiquette) << gap(4);
    blocs << text(libelleDuMoisDePaie(fiche.month), s.titre);
    blocs << text(periodeDeLaFiche(fiche.month), s.petit) << gap(10);
    blocs << text(shopName, s.gras);
    // A missing number and a blank one are treated alike: the line is left out.
    const QString registre = registerNumber.value_or(QString()).trimmed();
    if (!registre.isEmpty())
        blocs << text(registre, s.petit);
    blocs << gap(10);

    QList<BlockPtr> identite;
    // The single employee name serves only when the frozen content has neither part. With one part
    // present, both lines are printed and the absent part is blank.
    if (!c.firstName && !c.lastName) {
        identite << text(QStringLiteral("Nom : ") + fiche.employeeName, s.gras);
    } else {
        identite << text(QStringLiteral("Nom : ") + c.lastName.value_or(QString()), s.gras);
        identite << text(QStringLiteral("Prénom : ") + c.firstName.value_or(QString()), s.gras);
    }
    if (c.poste)
        identite << text(QStringLiteral("Poste : ") + *c.poste, s.corps);
    BoxStyle cadreIdentite;
    cadreIdentite.padding = QMarginsF(8, 8, 8, 8);
    cadreIdentite.background = teinteFond;
    blocs << box(column(identite), cadreIdentite) << gap(4);

    QString statut;
    if (fiche.status == StatutFiche::payee) {
        statut = QStringLiteral("Payée le ") + dateDeFiche(fiche.paidAt);
        if (fiche.paidMethod)
            statut += QStringLiteral(" — ") + libelleDeSource(fiche.paidMethod);
    } else {
        statut
            = QStringLiteral("Arrêtée le ") + dateDeFiche(fiche.establishedAt) + QStringLiteral(" — pas encore payée");
    }
    blocs << text(statut, s.petit) << gap(18);

    BoxStyle filet;
    filet.top = Edge { 1.2, AppColors::primary };
    // The tints alternate by hand over these three rows. Without a positive rate the detail says
    // that none is set, but the stored commission is still printed, so the rows keep matching the
    // stored gross.
    blocs << box(column({ ligne(QStringLiteral("Salaire de base"), QStringLiteral("mensuel"), argent(c.baseSalary),
                              std::nullopt, true),
                     ligne(QStringLiteral("Commission"),
                         c.rate > 0 ? c.detailDuCalcul(argent) : QStringLiteral("aucun taux réglé"), argent(c.amount)),
                     ligne(QStringLiteral("Total brut"), QString(), argent(c.grossPay), s.gras, true) }),
        filet);
    blocs << gap(14);

    blocs << keepWithNext(text(QStringLiteral("Avances retenues"), s.gras)) << gap(4);
    if (!c.advances.isEmpty()) {
        // The index is needed for the tint: i % 2 == 1 shades the second, fourth and following
        // even rows. Joining a list puts the separator in only when both the source and the note
        // are there.
        for (qsizetype i = 0; i < c.advances.size(); ++i) {
            const AvanceRetenue& a = c.advances.at(i);
            QStringList detail;
            if (a.paymentMethod)
                detail << libelleDeSource(a.paymentMethod);
            if (a.note && !a.note->isEmpty())
                detail << *a.note;
            blocs << ligne(dateDeFiche(a.recordedAt), detail.join(QStringLiteral(" · ")), moins + argent(a.amount),
                std::nullopt, i % 2 == 1);
        }
        // This is the total frozen on the payslip, not a sum of the rows above.
        blocs << ligne(QStringLiteral("Total des avances"), QString(), moins + argent(c.advancesTotal), s.gras);
    } else {
        BoxStyle marge;
        marge.padding = QMarginsF(8, 4, 8, 4);
        blocs << box(text(QStringLiteral("Aucune avance ce mois-ci."), s.petit), marge);
    }
    blocs << gap(14);

    BoxStyle cadreNet;
    cadreNet.padding = QMarginsF(12, 12, 12, 12);
    cadreNet.background = teinteFond;
    cadreNet.border(1.2, AppColors::primary).corners(4);
    blocs << box(row({ flex(text(QStringLiteral("NET À PAYER"), s.libelleNet)), text(argent(fiche.netToPay), s.net) },
                     RowOptions { 0, Cross::Center }),
        cadreNet);
    blocs << gap(6);
    // Only a positive net is spelled out in words; zero or less gets the fixed sentence instead.
    blocs << text(fiche.netToPay > 0 ? QStringLiteral("Arrêtée à la somme de : ")
                + montantEnLettres(fiche.currency, fiche.netToPay) + QLatin1Char('.')
                                     : QStringLiteral("Rien à payer ce mois-ci."),
        s.enLettres);
    if (c.advancesExcess > 0)
        blocs << gap(6)
              << text(QStringLiteral("Les avances dépassent le dû de ") + argent(c.advancesExcess)
                         + QStringLiteral(" : le net est nul. Cet excédent n’est pas reporté automatiquement."),
                     s.petit);

    // A payslip without a leave summary has no leave section at all, rather than one filled with
    // zeros.
    if (c.leave) {
        const CongesDeLaFiche& l = *c.leave;
        blocs << gap(14) << keepWithNext(text(QStringLiteral("Congés"), s.gras)) << gap(4);
        blocs << ligne(QStringLiteral("Pris ce mois-ci"), QString(), joursEcrits(l.takenThisMonth), std::nullopt, true);
        blocs << ligne(QStringLiteral("Pris depuis janvier"), QString(), joursEcrits(l.takenYearToDate));
        // The label carries the sign, so the number is shown without it: with 18 days due and 20
        // taken, a remaining of -2 reads "Dépassé de" with 2 days.
        blocs << ligne(l.remaining >= 0 ? QStringLiteral("Reste à prendre") : QStringLiteral("Dépassé de"),
            QStringLiteral("droit annuel ") + joursEcrits(l.annualDays), joursEcrits(std::abs(l.remaining)), s.gras,
            true);
    }

    QString presence = QString::number(c.days) + QStringLiteral(" jour(s) · ") + dureeEnHeures(c.minutes)
        + QStringLiteral(" travaillées");
    if (c.unfinished >= 1)
        presence
            += QStringLiteral(" · ") + QString::number(c.unfinished) + QStringLiteral(" journée(s) non terminée(s)");
    blocs << gap(18) << keepWithNext(text(QStringLiteral("Présence du mois"), s.gras)) << gap(4);
    blocs << text(presence, s.corps);
    blocs << text(QStringLiteral("À titre d’information : les heures ne changent pas le net."), s.petit) << gap(24);
    // Printed on paid payslips too: their status line gives the payment date, so this is where
    // they show when, and by whom, the payslip was established.
    QString arret = QStringLiteral("Fiche arrêtée le ") + dateDeFiche(fiche.establishedAt);
    if (fiche.establishedBy)
        arret += QStringLiteral(" par ") + *fiche.establishedBy;
    blocs << text(arret + QLatin1Char('.'), s.petit);

    PdfDocument document(QStringLiteral("Fiche de paie ") + libelleDuMoisDePaie(fiche.month) + QStringLiteral(" — ")
            + fiche.employeeName,
        shopName);
    document.add(Flow { PageFormat::a4(QMarginsF(42, 40, 42, 40)), column(blocs) });
    return document.render();
}
