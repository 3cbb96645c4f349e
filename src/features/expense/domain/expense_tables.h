#pragma once

#include <QList>
#include <QString>

// A code that travels to the server and the French label screens show for it.
struct CodeEtLibelle
{
    QString code;
    QString libelle;
};

// Expense categories, in the order of every picker; the first is the default of a new expense.
const QList<CodeEtLibelle>& categoriesDeDepense();
// Payment methods of an expense ("Payé en"), same rules.
const QList<CodeEtLibelle>& modesDePaiementDeDepense();

// The label of a code, or the code itself when the table does not hold it.
QString libelleCategorieDepense(const QString& code);
QString libelleModeDePaiementDepense(const QString& code);
bool estModeDePaiementDepense(const QString& code);
