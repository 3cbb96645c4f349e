/*
 * Holds the fixed tables of expense categories and payment methods and looks codes up in them.
 * Each table is built on first use and returned by reference, so pickers, label lookups and the
 * validity test share one list and cannot disagree.
 */
#include "features/expense/domain/expense_tables.h"

#include <algorithm>

namespace {

// The match is exact and case-sensitive: "CASH" gives "Espèces", while "cash" comes back as
// "cash".
QString libelleDans(const QList<CodeEtLibelle>& table, const QString& code)
{
    const auto it = std::find_if(table.cbegin(), table.cend(), [&](const CodeEtLibelle& e) { return e.code == code; });
    return it == table.cend() ? code : it->libelle;
}

} // namespace

const QList<CodeEtLibelle>& categoriesDeDepense()
{
    // Moving LOYER from the first place would change the default category of a new expense.
    static const QList<CodeEtLibelle> table {
        { QStringLiteral("LOYER"), QStringLiteral("Loyer") },
        { QStringLiteral("TRANSPORT"), QStringLiteral("Transport") },
        { QStringLiteral("ELECTRICITE"), QStringLiteral("Électricité") },
        { QStringLiteral("SALAIRE"), QStringLiteral("Salaire") },
        { QStringLiteral("DIVERS"), QStringLiteral("Divers") },
        { QStringLiteral("ACHAT_MARCHANDISE"), QStringLiteral("Achat de marchandise") },
    };
    return table;
}

const QList<CodeEtLibelle>& modesDePaiementDeDepense()
{
    static const QList<CodeEtLibelle> table {
        { QStringLiteral("CASH"), QStringLiteral("Espèces") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("CARD"), QStringLiteral("Carte") },
        { QStringLiteral("BANK_TRANSFER"), QStringLiteral("Virement") },
        { QStringLiteral("CASH_OUTSIDE_REGISTER"), QStringLiteral("Espèces hors caisse du jour") },
    };
    return table;
}

QString libelleCategorieDepense(const QString& code)
{
    return libelleDans(categoriesDeDepense(), code);
}

QString libelleModeDePaiementDepense(const QString& code)
{
    return libelleDans(modesDePaiementDeDepense(), code);
}

bool estModeDePaiementDepense(const QString& code)
{
    // The label lookup cannot answer this, because it returns an unknown code as if it were a
    // label; the table itself has to be searched.
    const auto& table = modesDePaiementDeDepense();
    return std::any_of(table.cbegin(), table.cend(), [&](const CodeEtLibelle& e) { return e.code == code; });
}
