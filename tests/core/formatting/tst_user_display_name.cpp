/*
 * Checks how a person's name to show is derived. displayNameFromEmail turns the part before the at
 * sign into capitalised words, and greetingName picks the first usable source among the names, the
 * e-mail and the phone. Both tests are driven by tables of optional texts, where an absent value
 * and an empty text are different inputs, and a result with nothing to show must be absent rather
 * than empty.
 */
#include "core/formatting/user_display_name.h"
#include "test_registry.h"

#include <QTest>

namespace tst_user_display_name {

using OptText = std::optional<QString>;
} // namespace tst_user_display_name
// The macro specialises a Qt template and has to stand at global scope, hence the namespace closed
// before it and reopened after. Without it, OptText could not be a column type or be fetched.
Q_DECLARE_METATYPE(tst_user_display_name::OptText)
namespace tst_user_display_name {

class TestUserDisplayName : public QObject
{
    Q_OBJECT
private slots:
    void fromEmail_data()
    {
        QTest::addColumn<OptText>("email");
        QTest::addColumn<OptText>("name");
        QTest::newRow("dots and plus") << OptText(u"vente.comptoir+boutique@exemple.cm"_qs)
                                       << OptText(u"Vente Comptoir"_qs);
        QTest::newRow("underscore and dash") << OptText(u"caisse_nord-2@exemple.cm"_qs) << OptText(u"Caisse Nord 2"_qs);
        // Outer blanks go, and the run "..__" separates once, so no empty word adds a second
        // blank.
        QTest::newRow("runs of separators") << OptText(u"  jean..__paul@x.cm "_qs) << OptText(u"Jean Paul"_qs);
        // Raising the first letter must not lower the others: mCDonald gives MCDonald.
        QTest::newRow("rest of a piece unchanged") << OptText(u"mCDonald@x.cm"_qs) << OptText(u"MCDonald"_qs);
        QTest::newRow("accented first letter") << OptText(u"élise@x.cm"_qs) << OptText(u"Élise"_qs);
        QTest::newRow("nothing before the at") << OptText(u"@exemple.cm"_qs) << OptText();
        QTest::newRow("only separators") << OptText(u"._-@exemple.cm"_qs) << OptText();
        QTest::newRow("no e-mail") << OptText() << OptText();
        QTest::newRow("no at sign") << OptText(u"boutique"_qs) << OptText(u"Boutique"_qs);
    }
    void fromEmail()
    {
        QFETCH(OptText, email);
        QFETCH(OptText, name);
        QCOMPARE(displayNameFromEmail(email), name);
    }

    void greeting_data()
    {
        QTest::addColumn<OptText>("email");
        QTest::addColumn<OptText>("first");
        QTest::addColumn<OptText>("last");
        QTest::addColumn<OptText>("phone");
        QTest::addColumn<OptText>("name");
        const OptText none;
        // The names are joined as received: the blank after "Awa" plus the joining one make the
        // two blanks expected.
        QTest::newRow("both names untrimmed")
            << none << OptText(u"Awa "_qs) << OptText(u"Ngo"_qs) << none << OptText(u"Awa  Ngo"_qs);
        QTest::newRow("blank first name")
            << none << OptText(u"   "_qs) << OptText(u"Ngo"_qs) << none << OptText(u"Ngo"_qs);
        QTest::newRow("first alone") << OptText(u"a@b.c"_qs) << OptText(u"Awa"_qs) << none << none
                                     << OptText(u"Awa"_qs);
        // An empty last name counts as no name, so the e-mail is used.
        QTest::newRow("e-mail") << OptText(u"vente.comptoir@b.c"_qs) << none << OptText(u""_qs) << none
                                << OptText(u"Vente Comptoir"_qs);
        // "@b.c" yields no name, which lets the phone be reached.
        QTest::newRow("phone trimmed") << OptText(u"@b.c"_qs) << none << none << OptText(u" 699 "_qs)
                                       << OptText(u"699"_qs);
        QTest::newRow("nothing") << none << none << none << OptText(u"  "_qs) << none;
    }
    void greeting()
    {
        QFETCH(OptText, email);
        QFETCH(OptText, first);
        QFETCH(OptText, last);
        QFETCH(OptText, phone);
        QFETCH(OptText, name);
        QCOMPARE(greetingName(email, first, last, phone), name);
    }
};

QUARNET_GUILESS_TEST(TestUserDisplayName)

} // namespace tst_user_display_name

#include "tst_user_display_name.moc"
