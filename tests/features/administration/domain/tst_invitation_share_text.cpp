/*
 * Pins the exact French message that invitationShareText returns for a new account. A data table
 * varies first name, role code and shop list while identifier and password stay fixed, and the
 * whole string is compared, so a changed comma or line break fails. A separate test shows that
 * identifier and password enter the message untrimmed.
 */
#include "app_config.h"
#include "features/administration/domain/invitation_share_text.h"
#include "test_registry.h"

#include <QTest>

namespace tst_invitation_share_text {

namespace {

// Built from AppConfig, so a new download page needs no change in the expected texts.
const QString install = QStringLiteral("1. Installez l'application : ") + QString::fromUtf8(AppConfig::downloadPageUrl);

} // namespace

class TestInvitationShareText : public QObject
{
    Q_OBJECT
private slots:
    void wholeText_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("shops");
        QTest::addColumn<QString>("expected");
        // Closing line for the rows whose role isn't OWNER; the owner is told to choose a new
        // password instead.
        const QString keep
            = "3. Gardez ce mot de passe pour vous. Si vous l'oubliez, demandez-moi de le réinitialiser.";
        const QString login = "2. Connectez-vous avec :\n   Identifiant : +237699000000\n"
                              "   Mot de passe provisoire : Temp 1234\n";
        // Spaces around the name are dropped, one shop takes the singular, and « que » is elided
        // before « Employé ».
        QTest::newRow("employee, one shop")
            << "  Awa "
            << "EMPLOYEE" << QStringList { "Chez Awa" }
            << "Bonjour Awa,\nJe vous ai créé un compte Zelvora pour la boutique « Chez Awa », en tant qu'Employé.\n\n"
                + install + "\n" + login + keep;
        QTest::newRow("owner, no shop")
            << "Moussa"
            << "OWNER" << QStringList {}
            << "Bonjour Moussa,\nJe vous ai créé un compte Zelvora, en tant que Propriétaire.\n\n" + install + "\n"
                + login + "3. Choisissez ensuite votre propre mot de passe : Plus > Changer mon mot de passe.";
        // A blank name counts as none: the greeting shrinks to « Bonjour, » with no space before
        // the comma.
        QTest::newRow("manager, three shops, no name")
            << "   "
            << "SHOP_MANAGER" << QStringList { "Marché", "Gare", "Port" }
            << "Bonjour,\nJe vous ai créé un compte Zelvora pour les boutiques « Marché », « Gare », « Port », "
               "en tant que Gérant de boutique.\n\n"
                + install + "\n" + login + keep;
        QTest::newRow("unknown role, vowel")
            << "Ali"
            << "AUDITOR" << QStringList {}
            << "Bonjour Ali,\nJe vous ai créé un compte Zelvora, en tant qu'AUDITOR.\n\n" + install + "\n" + login
                + keep;
        // An unknown code is printed as it is. Its case decides the elision: « qu'AUDITOR » but «
        // que auditeur ».
        QTest::newRow("unknown role, lower-case vowel")
            << "Ali"
            << "auditeur" << QStringList {}
            << "Bonjour Ali,\nJe vous ai créé un compte Zelvora, en tant que auditeur.\n\n" + install + "\n" + login
                + keep;
    }
    void wholeText()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, role);
        QFETCH(QStringList, shops);
        QFETCH(QString, expected);
        QCOMPARE(invitationShareText(firstName, "+237699000000", "Temp 1234", role, shops), expected);
    }

    void passwordAndIdentifierAreWrittenAsGiven()
    {
        // Spaces can belong to a password, so trimming would hand over one that differs from the
        // real one. After the label's own space, the identifier therefore follows two spaces and «
        // espaces » three.
        const QString text = invitationShareText("Awa", " awa@example.com", "  espaces  ", "EMPLOYEE", {});
        QVERIFY(text.contains("\n   Identifiant :  awa@example.com\n"));
        QVERIFY(text.contains("\n   Mot de passe provisoire :   espaces  \n"));
        QVERIFY(!text.endsWith('\n'));
    }
};

QUARNET_GUILESS_TEST(TestInvitationShareText)

} // namespace tst_invitation_share_text

#include "tst_invitation_share_text.moc"
