/*
 * Builds the French invitation message as plain text lines joined by line breaks. The role code
 * becomes a label through roleLabel, which the second line uses, while estProprietaire on the same
 * code picks the wording of step 3. Two local helpers supply the pieces of that second line that
 * depend on the number of shops and on the first letter of the label.
 */
#include "features/administration/domain/invitation_share_text.h"

#include "app_config.h"
#include "features/administration/domain/user_role.h"

#include <QRegularExpression>

namespace {

// Starts with a space in both non-empty forms, because the caller appends it straight after a
// word; no shops gives an empty text and the sentence simply goes on.
QString partieBoutiques(const QStringList& shopNames)
{
    if (shopNames.isEmpty())
        return {};
    if (shopNames.size() == 1)
        return QStringLiteral(" pour la boutique « ") + shopNames.first() + QStringLiteral(" »");
    QStringList citees;
    for (const QString& name : shopNames)
        citees << QStringLiteral("« ") + name + QStringLiteral(" »");
    return QStringLiteral(" pour les boutiques ") + citees.join(QStringLiteral(", "));
}

QString enTantQue(const QString& label)
{
    // "Employé" gives "en tant qu'Employé", "Gérant de boutique" gives "en tant que Gérant de
    // boutique".
    static const QRegularExpression voyelle(QStringLiteral("^[AEÉÈIOU]"));
    return voyelle.match(label).hasMatch() ? QStringLiteral("en tant qu'") : QStringLiteral("en tant que ");
}

} // namespace

QString invitationShareText(const QString& firstName, const QString& identifier, const QString& temporaryPassword,
    const QString& role, const QStringList& shopNames)
{
    const QString prenom = firstName.trimmed();
    const QString label = roleLabel(role);
    const QStringList lignes {
        prenom.isEmpty() ? QStringLiteral("Bonjour,") : QStringLiteral("Bonjour ") + prenom + QLatin1Char(','),
        QStringLiteral("Je vous ai créé un compte Zelvora") + partieBoutiques(shopNames) + QStringLiteral(", ")
            + enTantQue(label) + label + QLatin1Char('.'),
        QString(),
        QStringLiteral("1. Installez l'application : ") + QString::fromUtf8(AppConfig::downloadPageUrl),
        QStringLiteral("2. Connectez-vous avec :"),
        QStringLiteral("   Identifiant : ") + identifier,
        QStringLiteral("   Mot de passe provisoire : ") + temporaryPassword,
        estProprietaire(role)
            ? QStringLiteral("3. Choisissez ensuite votre propre mot de passe : Plus > Changer mon mot de passe.")
            : QStringLiteral(
                "3. Gardez ce mot de passe pour vous. Si vous l'oubliez, demandez-moi de le réinitialiser."),
    };
    return lignes.join(QLatin1Char('\n'));
}
