/*
 * Paints the payment state of one supplier invoice: a coloured chip with a due-date sentence, then
 * a progress bar and the paid percentage. The constructor gets a label and an alert flag from
 * etatFactureFournisseur and turns them into one colour shared by the background, chip, sentence
 * and bar. Two static helpers work out the sentence and the paid fraction without needing a
 * widget. The invoice is not kept, so a changed one needs a new banner.
 */
#include "features/supplier/presentation/bandeau_etat_facture.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "design/app_theme.h"
#include "features/supplier/domain/supplier_labels.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

std::optional<QString> BandeauEtatFacture::phraseEcheance(const SupplierInvoice& invoice, const QDateTime& now)
{
    if (!invoice.dueDate || invoice.settled || invoice.amountDue <= 0)
        return std::nullopt;
    // Local calendar days are compared, not elapsed hours: at 23:00 on the 10th, a due date of
    // 00:00 on the 12th gives 2, although only 25 hours remain.
    const qint64 d = now.toLocalTime().date().daysTo(invoice.dueDate->toLocalTime().date());
    const auto jours = [](qint64 n) -> QString {
        return QString::number(n) + (n >= 2 ? QStringLiteral(" jours") : QStringLiteral(" jour"));
    };
    if (d < 0)
        return QStringLiteral("Échue depuis ") + jours(-d);
    if (d == 0)
        return QStringLiteral("À régler aujourd’hui");
    return QStringLiteral("À régler dans ") + jours(d);
}

double BandeauEtatFacture::partReglee(const SupplierInvoice& invoice)
{
    // The negated test also catches a NaN amount, which amount <= 0 would let through to the
    // division.
    if (!(invoice.amount > 0))
        return 0;
    // An overpayment is capped: 120 paid on 100 gives 1.2, returned as 1.0, which keeps the bar
    // within its range.
    return std::clamp(invoice.amountPaid / invoice.amount, 0.0, 1.0);
}

BandeauEtatFacture::BandeauEtatFacture(const SupplierInvoice& invoice, const QDateTime& now, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("facture-fournisseur-etat"));
    const EtatFacture etat = etatFactureFournisseur(invoice, now);
    // The settled case is recognised by the label's exact text, so rewording "Soldée" in
    // etatFactureFournisseur must be matched here.
    const QColor color = etat.libelle == QStringLiteral("Soldée") ? AppColors::primary
        : etat.alerte                                             ? AppColors::error
                                                                  : AppColors::warning;
    setStyleSheet(QStringLiteral("#facture-fournisseur-etat { background: %1; border-radius: 12px; }")
                      .arg(AppColors::teinte(color, 0.08).name(QColor::HexArgb)));
    const double part = partReglee(invoice);
    // Without a due sentence, a settled invoice says so and an unsettled one, for instance with no
    // due date, leaves the label empty.
    QString sentence
        = phraseEcheance(invoice, now).value_or(invoice.settled ? QStringLiteral("Rien à régler") : QString());
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(12, 10, 12, 10);
    auto* row = new QHBoxLayout;
    auto* chip = new StatusChip(etat.libelle, color);
    chip->setObjectName(QStringLiteral("facture-fournisseur-libelle"));
    row->addWidget(chip);
    auto* due = new QLabel(sentence);
    due->setObjectName(QStringLiteral("facture-fournisseur-echeance"));
    due->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt; font-weight: 600;").arg(color.name()));
    row->addWidget(due, 1);
    lines->addLayout(row);
    auto* bar = new QProgressBar;
    bar->setRange(0, 1000);
    // The bar counts in thousandths: a third paid gives 333.
    bar->setValue(int(std::lround(part * 1000)));
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: white; border: none; border-radius: 3px; } "
                                      "QProgressBar::chunk { background: %1; border-radius: 3px; }")
                           .arg(color.name()));
    lines->addWidget(bar);
    auto* percent = new QLabel(formatPercent(part, PercentRounding::wholeOfFraction) + QStringLiteral(" réglé"));
    percent->setObjectName(QStringLiteral("facture-fournisseur-part"));
    percent->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt;").arg(AppColors::neutralGrey.name()));
    lines->addWidget(percent);
}

#include "moc_bandeau_etat_facture.cpp"
