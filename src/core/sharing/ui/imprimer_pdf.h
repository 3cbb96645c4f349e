#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class QWidget;

// Opens the print dialog on a PDF named `nom` and prints its pages (those chosen in the dialog) onto the
// chosen printer, each drawn at its own size, reduced only when larger than the paper. Answers true when
// printed, false when the dialog was cancelled; unreadable bytes or a printer that cannot start fail with a
// StateError.
QCoro::Task<bool> imprimerPdf(QByteArray bytes, QString nom, QWidget* parent = nullptr);
