/*
 * Builds the scrolling report of one till and holds the rules that classify a till and its
 * discrepancy. The constructor does all the work in one pass, from top to bottom: header, notices,
 * expected cash, detail, count, then revenue by payment method. Optional fields of the session
 * decide which blocks exist, above all expectedCash, which brings in three of them. The small
 * builders above it make the rows, and estUnEcart() sets the threshold that the state and the
 * discrepancy row share. Nothing is updated later: changed data needs a new report.
 */
#include "features/sales/presentation/cash_session_report.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/payment_balance.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/texte_ajuste.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Gives bare declarations without a selector, so callers can wrap them in a rule for one named
// widget. The colour's own alpha is kept, which lets a light tint show what lies behind.
QString fond(const QColor& color)
{
    return QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 12px;")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

Carte* carte(const QString& objectName)
{
    auto* card = new Carte;
    card->setObjectName(objectName);
    return card;
}

// The amount shrinks to fit 200 pixels and is never cut.
QWidget* montantBorne(const QString& text, const QColor& color)
{
    const QFont font = AppTypography::font(TextRole::titleSmall);
    // An invalid colour means that the caller chose none; the normal text colour then takes its
    // place.
    auto* value = new TexteAjuste(text, font, color.isValid() ? color : AppColors::onSurface);
    value->setObjectName(QStringLiteral("montant"));
    value->setMaximumWidth(200);
    // Its natural width beside a stretching label (the kit's default ignores it and leaves it no room).
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

// The label on the left and the amount on the right, in the row's colour.
QWidget* ligneMontant(const QString& label, double amount, const QString& currency, const QColor& color = QColor())
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(label, TextRole::bodyMedium, color), 1);
    layout->addWidget(montantBorne(formatMoneyForDocument(amount, currency), color));
    return row;
}

// The coloured bar and the bold title share one colour, which marks the rows below as money in or
// money out.
QWidget* section(const QString& title, const QColor& color)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* bar = new QFrame;
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(color.name()));
    layout->addWidget(bar);
    QLabel* label = styledLabel(title, TextRole::titleSmall, color);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label, 1);
    return row;
}

QWidget* ligneEcart(double discrepancy, const QString& currency)
{
    // The sign is carried by the words, so the amount is shown without it: -500 reads as «
    // Manquant » with 500, and 500 as « Excédent » with 500.
    const double m = std::abs(discrepancy);
    const bool juste = !estUnEcart(discrepancy);
    const QColor color = juste ? AppColors::primary : AppColors::error;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("caisse-ecart"));
    row->setAttribute(Qt::WA_StyledBackground);
    // The selector names this widget alone, so its background and rounded corners do not spread to
    // the icon and labels inside. WA_StyledBackground has Qt paint the style sheet's background on
    // the plain widget.
    row->setStyleSheet(QStringLiteral("QWidget#caisse-ecart { %1 }").arg(fond(AppColors::teinte(color, 0.12))));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(juste ? AppIcon::receipt : AppIcon::errorOutline, color, 20).pixmap(20, 20));
    layout->addWidget(icon);
    layout->addWidget(styledLabel(juste ? QStringLiteral("Le compte est juste")
                                        : (discrepancy > 0 ? QStringLiteral("Excédent") : QStringLiteral("Manquant")),
                          TextRole::titleSmall, color),
        1);
    // A difference too small to count as a gap shows no amount, which would contradict the text
    // saying that the count is right.
    if (!juste)
        layout->addWidget(styledLabel(formatMoneyForDocument(m, currency), TextRole::titleSmall, color));
    return row;
}

QWidget* partDeRecette(const QString& method, double amount, double total, const QString& currency)
{
    // A total of zero or less gives a share of 0 and avoids a division by zero. The clamp keeps
    // the share between 0 and 1 when an amount is negative or exceeds the total.
    const double share = total > 0 ? std::clamp(amount / total, 0.0, 1.0) : 0.0;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(styledLabel(paymentMethodLabel(method), TextRole::bodyMedium), 1);
    row->addWidget(montantBorne(formatMoneyForDocument(amount, currency), QColor()));
    QLabel* pct = styledLabel(
        formatPercent(share, PercentRounding::wholeOfFraction), TextRole::bodySmall, AppColors::neutralGrey);
    pct->setMinimumWidth(44);
    pct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(pct);
    column->addLayout(row);
    auto* bar = new QProgressBar;
    // A progress bar takes whole numbers, so the share is drawn in thousandths for a finer step
    // than whole percents: 2500 out of 10000 is 0.25 and fills 250 of 1000.
    bar->setRange(0, 1000);
    bar->setValue(int(std::round(share * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    column->addWidget(bar);
    return block;
}

} // namespace

QString texteDeCause(CauseRapportIndisponible cause)
{
    // The offline case falls out of the switch to the last text, which also serves as the answer
    // for a value that matches no case.
    switch (cause) {
    case CauseRapportIndisponible::serveurSansReponse:
        return QStringLiteral(
            "Le serveur ne répond pas : le total attendu ne peut pas être calculé pour l’instant. Vos "
            "ventes sont enregistrées ; touchez « Rafraîchir » pour réessayer.");
    case CauseRapportIndisponible::pasEncoreEnvoyee:
        return QStringLiteral(
            "Cette caisse n’est pas encore arrivée au serveur : le total attendu sera calculé dès son "
            "envoi, dans quelques instants si le réseau le permet. Vos ventes sont enregistrées.");
    case CauseRapportIndisponible::horsLigne:
        break;
    }
    return QStringLiteral("Hors ligne : le total attendu ne peut pas être calculé pour l'instant. Vos ventes sont "
                          "enregistrées et le compte sera juste dès le retour du réseau.");
}

// Decides for the whole till display whether a difference counts, in either direction. Differences
// below kCentime, such as the residue of adding floating-point amounts, are treated as none; one
// of exactly kCentime counts.
bool estUnEcart(double discrepancy)
{
    return std::abs(discrepancy) >= kCentime;
}

EtatDeCaisse etatDeCaisse(const CashSession& s)
{
    // The order of the tests matters: an open till is reported as open even if it carries a
    // discrepancy, and the value is read only after its absence has been ruled out.
    if (s.isOpen())
        return { AppColors::filterBlue, true, QStringLiteral("Caisse ouverte") };
    // Closed but without a discrepancy: the neutral state makes no claim that the count is right
    // or wrong.
    if (!s.discrepancy)
        return { AppColors::neutralGrey, false, QStringLiteral("Clôturée") };
    if (estUnEcart(*s.discrepancy))
        return { AppColors::error, false, QStringLiteral("Écart constaté") };
    return { AppColors::primary, false, QStringLiteral("Compte juste") };
}

QString dateDeCaisse(const QDateTime& instant)
{
    // Uses the date and time as the instant carries them, with no change of time zone here. Day,
    // month, hour and minute have two digits; the year is written as a plain number.
    return instant.toString(QStringLiteral("dd/MM/")) + QString::number(instant.date().year()) + QLatin1Char(' ')
        + instant.toString(QStringLiteral("HH:mm"));
}

// The flags and the session's data are independent inputs. The caller passes reportUnavailable
// itself, and cause is read only when that notice is drawn; the figures depend on what the session
// holds.
CashSessionReport::CashSessionReport(const CashSession& s, const QString& currency, bool reportUnavailable,
    CauseRapportIndisponible cause, bool refreshing, bool employee, const QHash<QString, QString>& names,
    QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("cash-session-report"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);
    const EtatDeCaisse etat = etatDeCaisse(s);

    // Header
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* avatar = new QLabel;
    avatar->setFixedSize(48, 48);
    avatar->setAlignment(Qt::AlignCenter);
    // A radius of half the 48-pixel side turns the square label into a disc. The state's colour is
    // applied at 0.15 opacity, so the icon in full colour stands out on it.
    avatar->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.15); border-radius: 24px;")
                              .arg(etat.couleur.red())
                              .arg(etat.couleur.green())
                              .arg(etat.couleur.blue()));
    avatar->setPixmap(appIcon(etat.ouverte ? AppIcon::lockOpen : AppIcon::lock, etat.couleur, 24).pixmap(24, 24));
    headerRow->addWidget(avatar, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->addWidget(styledLabel(QStringLiteral("Ouverte le ") + dateDeCaisse(s.openedAt), TextRole::titleMedium));
    if (s.closedAt)
        lines->addWidget(styledLabel(QStringLiteral("Clôturée le ") + dateDeCaisse(*s.closedAt), TextRole::bodyMedium));
    // The author line is left out when the session has none to give; the names passed in only
    // affect how it reads.
    if (const std::optional<QString> auteurs = s.auteurs(names))
        lines->addWidget(styledLabel(*auteurs, TextRole::bodySmall, AppColors::onSurfaceVariant));
    auto* chip = new StatusChip(etat.libelle, etat.couleur);
    chip->setObjectName(QStringLiteral("caisse-etat"));
    lines->addWidget(chip, 0, Qt::AlignLeft);
    headerRow->addLayout(lines, 1);
    list->addWidget(header);

    // The waiting line appears only while there is no figure. During a refresh of a till whose
    // expected cash is known, the existing figures stay without it.
    if (refreshing && !s.expectedCash) {
        QLabel* pending = styledLabel(
            QStringLiteral("⌛ Calcul du rapport de la caisse…"), TextRole::bodyMedium, AppColors::neutralGrey);
        pending->setObjectName(QStringLiteral("rapport-en-cours"));
        list->addWidget(pending);
    }
    // An employee does not get this notice, as it explains a missing total that the employee's own
    // hint says the owner checks.
    if (reportUnavailable && !employee) {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("caisse-rapport-indisponible"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("QWidget#caisse-rapport-indisponible { %1 }")
                                .arg(fond(AppColors::teinte(AppColors::offline, 0.10))));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::cloudOff, AppColors::offline, 20).pixmap(20, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = styledLabel(texteDeCause(cause), TextRole::bodyMedium, AppColors::offline);
        // The explanations run to several sentences; without wrapping they would force the report
        // wider than the screen.
        text->setWordWrap(true);
        row->addWidget(text, 1);
        list->addWidget(card);
    }
    // The expected cash is the figure the count is compared with, so it gets its own block before
    // the detail. A present value of 0 is still shown; only an absent one hides the block.
    if (s.expectedCash) {
        auto* featured = new QWidget;
        featured->setObjectName(QStringLiteral("caisse-tiroir-en-vedette"));
        featured->setAttribute(Qt::WA_StyledBackground);
        featured->setStyleSheet(
            QStringLiteral("QWidget#caisse-tiroir-en-vedette { %1 }").arg(fond(AppColors::primaryContainer)));
        auto* column = new QVBoxLayout(featured);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(styledLabel(QStringLiteral("Devrait être dans le tiroir"), TextRole::titleSmall));
        column->addWidget(styledLabel(formatMoneyForDocument(*s.expectedCash, currency), TextRole::headlineMedium));
        QLabel* hint = styledLabel(s.isOpen() ? QStringLiteral("Ce que vous devez compter ce soir : le fond de caisse, "
                                                               "plus ce qui est entré, moins ce qui est sorti.")
                                              : QStringLiteral("Ce que le tiroir devait contenir à la clôture."),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        hint->setWordWrap(true);
        column->addWidget(hint);
        list->addWidget(featured);
    }

    // Detail card
    Carte* detailCard = carte(QStringLiteral("caisse-detail"));
    list->addWidget(detailCard);
    QVBoxLayout* detail = detailCard->body();
    // The title refers to the figure above, so it appears only when that block does. The card
    // itself is always added, since the opening float is known without a report.
    if (s.expectedCash) {
        QLabel* title = styledLabel(QStringLiteral("Comment on arrive à ce chiffre"), TextRole::titleSmall);
        title->setObjectName(QStringLiteral("caisse-detail-titre"));
        detail->addWidget(title);
    }
    detail->addWidget(ligneMontant(QStringLiteral("Fond de caisse"), s.openingFloat, currency));
    if (employee) {
        QLabel* hint = styledLabel(QStringLiteral("Comptez le tiroir et saisissez le montant : le total attendu et "
                                                  "l’écart sont vérifiés par le propriétaire."),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        hint->setWordWrap(true);
        detail->addWidget(hint);
    }
    if (s.expectedCash) {
        detail->addWidget(section(QStringLiteral("Ce qui est entré"), AppColors::primary));
        // Cash sales keep their row even at 0, unlike the entries below, so the incoming section
        // is never an empty heading.
        detail->addWidget(
            ligneMontant(QStringLiteral("Ventes en espèces"), s.cashSales.value_or(0), currency, AppColors::primary));
        const QList<QPair<QString, std::optional<double>>> entrees {
            { QStringLiteral("Ventes hors caisse"), s.cashSalesOutsideSession },
            { QStringLiteral("Ardoises réglées en espèces"), s.cashCreditRepayments },
            { QStringLiteral("Versements d’épargne"), s.cashLayawayPayments },
            { QStringLiteral("Épargne remise dans la caisse"), s.cashSavingsWithdrawals },
        };
        // A missing value counts as 0, and rows that are not above 0 are skipped. The value can be
        // read directly in the body because an absent one has not passed this test.
        for (const auto& [label, value] : entrees)
            if (value.value_or(0) > 0)
                detail->addWidget(ligneMontant(label, *value, currency, AppColors::primary));
        const QList<QPair<QString, std::optional<double>>> sorties {
            { QStringLiteral("Remboursés aux clients"), s.cashRefunds },
            { QStringLiteral("Épargnes remboursées"), s.cashLayawayRefunds },
            { QStringLiteral("Sorties en espèces"), s.cashExpenses },
            { QStringLiteral("Fournisseurs payés en espèces"), s.cashSupplierPayments },
            { QStringLiteral("Cotisations (épargne)"), s.cashSavingsContributions },
        };
        // Looked up before drawing, so that the outgoing heading appears only when at least one
        // row will follow it. The test is the same as the one in the loop below.
        const bool anyOut
            = std::any_of(sorties.begin(), sorties.end(), [](const auto& e) { return e.second.value_or(0) > 0; });
        if (anyOut) {
            detail->addWidget(section(QStringLiteral("Ce qui est sorti"), AppColors::error));
            // The session holds outgoing amounts as positive numbers, and the sign is turned for
            // display only: a refund of 1500 is shown as -1500.
            for (const auto& [label, value] : sorties)
                if (value.value_or(0) > 0)
                    detail->addWidget(ligneMontant(label, -*value, currency, AppColors::error));
        }
    }

    // Needs both the closing time and the counted amount. A closed till without a count gets no
    // card, since there would be nothing to compare.
    if (s.closedAt && s.countedCash) {
        Carte* countedCard = carte(QStringLiteral("caisse-compte"));
        list->addWidget(countedCard);
        QVBoxLayout* counted = countedCard->body();
        counted->addWidget(ligneMontant(QStringLiteral("Compté"), *s.countedCash, currency));
        // The counted amount can be known while the discrepancy is not; the row is then left out
        // instead of claiming that the count is right.
        if (s.discrepancy)
            counted->addWidget(ligneEcart(*s.discrepancy, currency));
        if (s.closingNote)
            counted->addWidget(styledLabel(QStringLiteral("Note : ") + *s.closingNote, TextRole::bodySmall));
    }

    // Covers the payment methods found in the session, not just cash, which is why these amounts
    // stand apart from the drawer's calculation above.
    if (s.expectedCash) {
        Carte* revenueCard = carte(QStringLiteral("caisse-recette"));
        list->addWidget(revenueCard);
        QVBoxLayout* revenue = revenueCard->body();
        revenue->addWidget(styledLabel(QStringLiteral("Encaissé par mode de paiement"), TextRole::titleSmall));
        revenue->addWidget(styledLabel(QString::number(s.salesCount.value_or(0)) + QStringLiteral(" vente(s)"),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
        // An absent breakdown and an empty one are shown alike. Ruling both out here makes it
        // possible to read the list directly in the other branch.
        if (!s.revenueByPaymentMethod || s.revenueByPaymentMethod->isEmpty()) {
            revenue->addWidget(
                styledLabel(QStringLiteral("Aucune vente encaissée pour le moment."), TextRole::bodyMedium));
        } else {
            // The total is added up from the same entries before any row is drawn, because each
            // share needs the final sum. With 6000 and 4000 the total is 10000, and the bars fill
            // to 600 and 400 of 1000.
            double total = 0;
            for (const auto& entry : *s.revenueByPaymentMethod)
                total += entry.second;
            for (const auto& entry : *s.revenueByPaymentMethod)
                revenue->addWidget(partDeRecette(entry.first, entry.second, total, currency));
        }
    }
    // Takes up the spare height, so a short report stays at the top instead of spreading its cards
    // apart.
    list->addStretch();
    // The scroll area takes ownership of the body here and deletes it, with all its rows, along
    // with itself.
    setWidget(body);
}

#include "moc_cash_session_report.cpp"
