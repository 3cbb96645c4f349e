/*
 * Checks the terms of use and the privacy policy, first as data and then on screen. Both documents
 * are built from a `LegalContacts`, and the helpers pull headings, one section or the whole text
 * out of the result. The tests pin titles, dates, structure and key sentences, then how given or
 * missing contacts change the wording. The screen tests compare the displayed labels with the same
 * structure and check scrolling.
 */
#include "features/legal/domain/documents_legaux.h"
#include "features/legal/presentation/legal_document_screen.h"
#include "screen_test.h"
#include "shared/widgets/app_bar.h"
#include "test_registry.h"
#include "valeurs_de.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// Lets `LegalContacts` be used as a test data column. It specialises a Qt template, so it has to
// stand outside the namespaces below.
Q_DECLARE_METATYPE(LegalContacts)

namespace tst_legal_documents {

namespace {

QStringList headings(const LegalDocument& document)
{
    return valeursDe(document.sections, &LegalSection::heading);
}

// Returns a reference into `document`, which must outlive its use. An unknown heading aborts the
// run through `qFatal`, so callers never get a placeholder section.
const LegalSection& section(const LegalDocument& document, const QString& heading)
{
    for (const LegalSection& s : document.sections) {
        if (s.heading == heading)
            return s;
    }
    qFatal("no section");
}

// Joins paragraphs and bullet points but leaves headings out, so a sentence found here really
// belongs to the body.
QString allText(const LegalDocument& document)
{
    QStringList texts;
    for (const LegalSection& s : document.sections)
        texts << s.paragraphs << s.bulletPoints;
    return texts.join('\n');
}

// In order: postal address, e-mail address, and the city whose courts are named.
const LegalContacts fullContacts { "BP 1234 Douala, Cameroun", "contact@exemple.cm", "Douala" };

} // namespace

class TestLegalDocuments : public QObject
{
    Q_OBJECT
private slots:
    void termsOfUse()
    {
        const LegalDocument terms = conditionsUtilisationPour(fullContacts);
        QCOMPARE(terms.title, "Conditions générales d'utilisation");
        QCOMPARE(terms.lastUpdated, "18 août 2026");
        // Compares the whole list, so an added, removed, renamed or moved section fails here.
        QCOMPARE(headings(terms),
            QStringList({ "Objet", "Acceptation", "Votre compte", "Vos données vous appartiennent",
                "Mode hors connexion", "Disponibilité du service", "Résiliation", "Responsabilité", "Droit applicable",
                "Modifications", "Contact" }));
        const QString text = allText(terms);
        // Sentences that carry commitments are pinned word for word; the failure message is the
        // sentence itself.
        for (const char* sentence :
            { "En créant un compte, vous acceptez les présentes conditions ainsi que notre Politique de "
              "confidentialité.",
                "l'application vous alerte si des opérations restent en attente depuis plus de 24 heures pour vous "
                "inviter à synchroniser au plus vite.",
                "Ces conditions sont soumises au droit camerounais." })
            QVERIFY2(text.contains(QString::fromUtf8(sentence)), sentence);
    }

    void privacyPolicy()
    {
        const LegalDocument policy = politiqueConfidentialitePour(fullContacts);
        QCOMPARE(policy.title, "Politique de confidentialité");
        QCOMPARE(policy.lastUpdated, "12 octobre 2026");
        // Heading, number of paragraphs, number of bullet points, in the order of the document.
        const QList<std::tuple<QString, int, int>> expected {
            { "Qui est responsable de vos données", 2, 0 },
            { "Les données que nous collectons", 1, 7 },
            { "Pourquoi nous utilisons vos données", 1, 4 },
            { "Avec qui vos données sont partagées", 1, 2 },
            { "Combien de temps nous conservons vos données", 1, 0 },
            { "Si vous demandez à rejoindre notre groupe de commerçants", 7, 0 },
            { "Comment nous protégeons vos données", 2, 0 },
            { "Vos droits", 1, 5 },
            { "Exercer vos droits", 2, 0 },
            { "Transferts internationaux", 1, 0 },
            { "Modifications de cette politique", 1, 0 },
        };
        // Comes before the loop because a failed comparison leaves the test, which keeps `at(i)`
        // within both lists.
        QCOMPARE(policy.sections.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const auto& [heading, paragraphs, bullets] = expected.at(i);
            QCOMPARE(policy.sections.at(i).heading, heading);
            QCOMPARE(policy.sections.at(i).paragraphs.size(), paragraphs);
            QCOMPARE(policy.sections.at(i).bulletPoints.size(), bullets);
        }
        const QString text = allText(policy);
        for (const char* sentence : { "Nous ne vendons jamais vos données.",
                 "Votre mot de passe n'est jamais stocké en clair : il est haché (BCrypt) avant tout enregistrement, y "
                 "compris pour nous.",
                 "Si vous ne créez pas de compte et que nous n'avons plus eu aucun échange avec vous pendant 12 mois, "
                 "nous supprimons ces informations.",
                 "Répondez STOP à l'un de nos messages : nous ne vous écrirons plus jamais." })
            QVERIFY2(text.contains(QString::fromUtf8(sentence)), sentence);
    }

    void contactsComeFromTheBuild()
    {
        const LegalDocument terms = conditionsUtilisationPour(fullContacts);
        const QString contact = section(terms, "Contact").paragraphs.join(' ');
        QVERIFY(contact.contains("contact@exemple.cm"));
        QVERIFY(contact.contains("BP 1234 Douala, Cameroun"));
        // The city is worked into the sentence on applicable law, not only listed as a contact.
        QVERIFY(section(terms, "Droit applicable").paragraphs.join(' ').contains("des tribunaux de Douala"));
        const LegalDocument policy = politiqueConfidentialitePour(fullContacts);
        // The e-mail address has to appear in each of the three sections that invite the reader to
        // write.
        for (const QString heading : { "Qui est responsable de vos données", "Exercer vos droits",
                 "Si vous demandez à rejoindre notre groupe de commerçants" })
            QVERIFY2(section(policy, heading).paragraphs.join(' ').contains("contact@exemple.cm"), qPrintable(heading));
    }

    // Blank strings have to behave like missing ones. None of the rows gives a city, so the
    // general wording about the courts is expected in all of them.
    void missingContactsAreLeftOutNotGuessed_data()
    {
        QTest::addColumn<LegalContacts>("contacts");
        QTest::newRow("none") << LegalContacts {};
        QTest::newRow("blank") << LegalContacts { "  ", " ", "" };
        QTest::newRow("e-mail only") << LegalContacts { {}, "contact@exemple.cm", {} };
    }
    void missingContactsAreLeftOutNotGuessed()
    {
        QFETCH(LegalContacts, contacts);
        const LegalDocument terms = conditionsUtilisationPour(contacts);
        const LegalDocument policy = politiqueConfidentialitePour(contacts);
        QVERIFY(
            section(terms, "Droit applicable").paragraphs.join(' ').contains("des tribunaux du siège de l'éditeur"));
        for (const QString& text : { allText(terms), allText(policy) }) {
            // These fragments are what a sentence leaves behind when an empty contact is inserted
            // in it, such as "à" followed directly by a full stop.
            QVERIFY(!text.contains(" à ."));
            QVERIFY(!text.contains(" à  "));
            QVERIFY(!text.contains(" : ."));
            QVERIFY(!text.contains("suivante"));
            QVERIFY(!text.contains(" de ."));
        }
        // The section stays, reduced to one paragraph, even when no contact is known.
        QCOMPARE(section(terms, "Contact").paragraphs.size(), 1);
    }

    void screenShowsTheDocument()
    {
        ScreenHarness harness;
        const LegalDocument terms = conditionsUtilisationPour({});
        auto* screen = new LegalDocumentScreen(terms);
        harness.show(screen);
        QCOMPARE(harness.find<QLabel>("app-bar-titre")->text(), "Conditions générales d'utilisation");
        QCOMPARE(harness.find<QLabel>("legal-last-updated")->text(), "Dernière mise à jour : 18 août 2026");
        // The same 11 headings as listed in `termsOfUse`.
        QCOMPARE(screen->findChildren<QLabel*>("legal-heading").size(), 11);
        // Sections without bullet points show no bullet line.
        QCOMPARE(screen->findChildren<QWidget*>("legal-bullet").size(), 0);
        QVERIFY(harness.shows("Ces conditions sont soumises au droit camerounais."));

        // Long texts scroll under a title bar that stays in place.
        QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
        // The text has to overflow the view, otherwise scrolling to the end would move nothing and
        // the title check would prove nothing.
        QVERIFY(bar->maximum() > 0);
        auto* title = harness.find<AppBar>("app-bar");
        const QPoint before = title->mapTo(harness.window(), QPoint());
        bar->setValue(bar->maximum());
        harness.settle();
        // Positions are taken relative to the window, so a bar that scrolled with the text would
        // show a different one.
        QCOMPARE(title->mapTo(harness.window(), QPoint()), before);
        // States the reason it stays put: the title bar isn't inside the scrolled content.
        QVERIFY(!screen->scrollArea()->widget()->isAncestorOf(title));
    }

    void screenShowsBulletsBesideTheirText()
    {
        ScreenHarness harness;
        auto* screen = new LegalDocumentScreen(politiqueConfidentialitePour({}));
        harness.show(screen);
        const QList<QWidget*> bullets = screen->findChildren<QWidget*>("legal-bullet");
        // The bullet counts of the four sections that have any in `privacyPolicy`, 18 in total.
        QCOMPARE(bullets.size(), 7 + 4 + 2 + 5);
        const QList<QLabel*> parts = bullets.first()->findChildren<QLabel*>();
        // Each bullet line is made of two labels, the mark and then its text, so wrapped text
        // stays clear of the mark.
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0)->text(), "•  ");
        QVERIFY(parts.at(1)->text().contains("Votre compte : prénom, nom"));
        QVERIFY(parts.at(1)->x() > parts.at(0)->x());
        QCOMPARE(bullets.first()->layout()->contentsMargins().left(), 8);
    }
};

QUARNET_TEST(TestLegalDocuments)

} // namespace tst_legal_documents

#include "tst_legal_documents.moc"
