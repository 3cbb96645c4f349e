/*
 * Looks up French labels in ordered lists of code and label pairs.
 */
#include "core/formatting/libelles.h"

QString libelleDe(const Libelles& libelles, const QString& code)
{
    // Exact, case-sensitive comparison; if a code appeared twice, the first entry would win.
    for (const auto& [cle, libelle] : libelles)
        if (cle == code)
            return libelle;
    return code;
}

const Libelles& modesDeVersement()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const Libelles libelles {
        { QStringLiteral("CASH"), QStringLiteral("Espèces — caisse du jour") },
        { QStringLiteral("CASH_OUTSIDE_REGISTER"), QStringLiteral("Espèces — hors caisse du jour") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("CARD"), QStringLiteral("Carte bancaire") },
        { QStringLiteral("BANK_TRANSFER"), QStringLiteral("Virement bancaire") },
    };
    return libelles;
}

QString libelleDuModeDeVersement(const QString& code)
{
    return libelleDe(modesDeVersement(), code);
}
