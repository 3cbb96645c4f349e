#pragma once

#include "features/invoice/domain/facture_pdf.h"

#include <QCoroTask>
#include <QMetaType>
#include <optional>

class QWidget;

Q_DECLARE_METATYPE(ClientFacture)

// The addressee from the dialog's texts: name and address trimmed (a blank address absent), the NIU in
// capitals without any white space (blank: absent).
ClientFacture clientSaisi(const QString& name, const QString& niu, const QString& address);

// "Au nom de qui ?": asks for the addressee of an invoice over `context`; nothing when cancelled.
QCoro::Task<std::optional<ClientFacture>> demanderClientFacture(QWidget* context);
