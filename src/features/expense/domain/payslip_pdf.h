#pragma once

#include "core/pdf/polices_facture.h"
#include "features/expense/domain/payroll.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The payslip as an A4 PDF: every figure is the payslip's own, written exactly.
QByteArray formatFicheDePaiePdf(const std::optional<QString>& registerNumber, const FicheDePaie& fiche,
    const QString& shopName, const PolicesDocument& polices);

// "mars 2025" for "2025-03"; any other key unchanged.
QString libelleDuMoisDePaie(const QString& mois);
// "du 01/02/2024 au 29/02/2024" for "2024-02"; any other key unchanged.
QString periodeDeLaFiche(const QString& mois);
// "07/03/2025"; empty without a day.
QString dateDeFiche(const std::optional<QDateTime>& instant);
