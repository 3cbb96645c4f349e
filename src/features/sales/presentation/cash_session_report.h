#pragma once

#include "features/sales/domain/cash_session.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QScrollArea>

// Why the expected-cash report cannot be shown.
enum class CauseRapportIndisponible { horsLigne, serveurSansReponse, pasEncoreEnvoyee };

QString texteDeCause(CauseRapportIndisponible cause);

// The state of a till as its report and the history tile show it.
struct EtatDeCaisse
{
    QColor couleur;
    bool ouverte;
    QString libelle;
};
EtatDeCaisse etatDeCaisse(const CashSession& session);
// A gap counts from 0.01 on.
bool estUnEcart(double discrepancy);
// "dd/MM/yyyy HH:mm" of the instant as held.
QString dateDeCaisse(const QDateTime& instant);

// The read-only view of one till session: who opened and closed it, what the drawer should hold and how,
// what was counted and the gap, and what came in per payment method.
class CashSessionReport : public QScrollArea
{
    Q_OBJECT
public:
    CashSessionReport(const CashSession& session, const QString& currency, bool reportUnavailable,
        CauseRapportIndisponible cause, bool refreshing, bool employee, const QHash<QString, QString>& names = {},
        QWidget* parent = nullptr);
};
