/*
 * Tests the field lists that turn JSON objects and table rows into records, and the wording of the
 * refusals when a value does not fit. A champs_declares list serves JSON and rows in both
 * directions, while a champs_json list is used here for reading JSON only. Most tests start from a
 * sound object, change one key and read it again, expecting either a value or an ArgumentError.
 * The lists are static locals, built on first use and then shared by every test that asks for
 * them.
 */
#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>
#include <functional>

namespace tst_champs_declares {

struct Piece
{
    QString nom;

    // Reading goes through champs::texte, so an element whose name is missing or is not text
    // throws ArgumentError, and that refusal comes out of the read of the whole list.
    static Piece fromJson(const QJsonObject& json) { return { champs::texte(json, QStringLiteral("nom")) }; }
    QJsonObject toJson() const { return { { QStringLiteral("nom"), nom } }; }
    // QCOMPARE on two lists of pieces needs this equality.
    bool operator==(const Piece&) const = default;
};

// One field of each kind that no record's own tests take to its edges.
struct Fiche
{
    double prix = 0;
    // The initial 0 differs from the default of 5 declared in the field list, so a 5 after reading
    // a row without this column can only come from the list.
    double stock = 0;
    std::optional<double> cout;
    std::optional<int> ventes;
    QString remise;
    std::optional<QDateTime> echeance;
    QDateTime creeLe;
    QList<Piece> pieces;
};

// Each entry gives the JSON key, then the column name, then the member. The two names differ only
// for creeLe (cree_le) and pieces (pieces_json), so a test must use the name that suits the source
// it reads.
const QList<champs_declares::Champ<Fiche>>& champsDeLaFiche()
{
    using namespace champs_declares;
    static const QList<Champ<Fiche>> champs {
        nombre("prix", "prix", &Fiche::prix),
        nombreOu("stock", "stock", &Fiche::stock, 5),
        nombreOptionnel("cout", "cout", &Fiche::cout),
        entierOptionnel("ventes", "ventes", &Fiche::ventes),
        texteOu("remise", "remise", &Fiche::remise, "NONE"),
        instantTelQuel("echeance", "echeance", &Fiche::echeance),
        instant("creeLe", "cree_le", &Fiche::creeLe),
        liste("pieces", "pieces_json", &Fiche::pieces, &Piece::fromJson),
    };
    return champs;
}

// There is no stock key here, so each test that reads this object unchanged also relies on a
// missing stock being accepted.
QJsonObject ficheJson()
{
    return { { "prix", 1500 }, { "cout", 900.5 }, { "ventes", 3 }, { "remise", "FIXED" },
        { "echeance", "2026-07-01T08:00:00+02:00" }, { "creeLe", "2026-01-10T08:30:00Z" },
        { "pieces", QJsonArray { QJsonObject { { "nom", "vis" } } } } };
}

// Read from the server's JSON only: a part several records share, and one of them.
struct Partie
{
    QString devise;
    int ventes = 0;
};

// Deriving from Partie is what lets a field list written for the shared part fill the same members
// of this record.
struct Tout : Partie
{
    int arrondi = 0;
    std::optional<QDateTime> le;
};

const QList<champs_json::Champ<Tout>>& champsDuTout()
{
    using namespace champs_json;
    static const QList<Champ<Partie>> partie { requis("devise", &Partie::devise), requis("ventes", &Partie::ventes) };
    // The shared list is converted to fields of Tout before the record's own are appended. For
    // arrondi, the reader drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2, and it
    // gives 100 when the key is absent or null.
    static const QList<Champ<Tout>> champs = champsDeLaPartie<Tout>(partie)
        + QList<Champ<Tout>> { luPar("arrondi", &Tout::arrondi, partieEntiereOu<100>), champ("le", &Tout::le) };
    return champs;
}

// A record read from JSON only, with a part kept in an object of its own and a raw object.
struct Card
{
    QString name;
    bool active = false;
    QDateTime at;
    int days = 0;
    QList<Piece> parts;
    QJsonObject raw;
};

// The days member is flat in the record but is read from the inner object under "presence". If
// that object is absent, the refusal names the inner key "jours"; if it is present but is not an
// object, the refusal names "presence".
Card cardFrom(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Card;
    static const QList<Champ<R>> fields { requis("nom", &R::name), requis("actif", &R::active), requis("le", &R::at),
        inObject<R>("presence", { requiredRead("jours", &R::days) }), champLu("pieces", &R::parts),
        champLu("brut", &R::raw) };
    return lire(json, fields);
}

// A record kept in a table too, whose flag the server always sends while an old row may lack it.
struct StoredLine
{
    QString name;
    bool settled = false;
};

const QList<champs_declares::Champ<StoredLine>>& storedLineFields()
{
    using namespace champs_declares;
    // The wrapper makes the flag compulsory in JSON only. Without "regle", a JSON object is
    // refused, while a row is read with the declared default, false.
    static const QList<Champ<StoredLine>> fields { texte("nom", "nom", &StoredLine::name),
        requiredInJson("regle", drapeau("regle", "regle", &StoredLine::settled, false, Drapeau::un)) };
    return fields;
}

// Returns the refusal's message, or "read" when nothing was thrown, so a reader that accepts a
// faulty value fails the comparison instead of passing unnoticed. Exceptions other than
// ArgumentError are not caught here.
QString refusalOf(const std::function<void()>& reading)
{
    try {
        reading();
    } catch (const ArgumentError& refusal) {
        return refusal.message();
    }
    return QStringLiteral("read");
}

class TestChampsDeclares : public QObject
{
    Q_OBJECT
private slots:
    // The ligne column chooses the reader: true reads a table row, false reads JSON, and cle is
    // then a column name or a JSON key accordingly. The lue column counts only for rows that are
    // not refused.
    void valuesAtTheirEdges_data()
    {
        QTest::addColumn<bool>("ligne");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QJsonValue>("valeur"); // undefined: removed
        QTest::addColumn<bool>("refusee");
        QTest::addColumn<QJsonValue>("lue"); // as the record read writes it back
        // Undefined and null must stay distinct: the first makes the test remove the key, the
        // second stores an explicit null, as a default-built QJsonValue is null.
        const QJsonValue absent(QJsonValue::Undefined);
        const QJsonValue nul;
        QTest::newRow("required number missing") << false << "prix" << absent << true << nul;
        QTest::newRow("required number as text") << false << "prix" << QJsonValue("1500") << true << nul;
        QTest::newRow("optional number null") << false << "cout" << nul << false << nul;
        QTest::newRow("optional number as text") << false << "cout" << QJsonValue("x") << true << nul;
        QTest::newRow("whole number with a fraction") << false << "ventes" << QJsonValue(2.5) << true << nul;
        QTest::newRow("whole number null") << false << "ventes" << nul << false << nul;
        QTest::newRow("text with a default as a number") << false << "remise" << QJsonValue(2) << true << nul;
        // A date without a time is accepted as midnight, and is written back with no zone or
        // offset.
        QTest::newRow("bare day") << false << "echeance" << QJsonValue("2026-07-01") << false
                                  << QJsonValue("2026-07-01T00:00:00.000");
        QTest::newRow("not a date") << false << "echeance" << QJsonValue("demain") << true << nul;
        // A null list reads as an empty one, whereas a missing list column in a row is refused, as
        // the last row of this table checks.
        QTest::newRow("list null") << false << "pieces" << nul << false << QJsonValue(QJsonArray());
        QTest::newRow("list as an object") << false << "pieces" << QJsonValue(QJsonObject()) << true << nul;
        QTest::newRow("list of numbers") << false << "pieces" << QJsonValue(QJsonArray { 1 }) << true << nul;
        QTest::newRow("row: number missing") << true << "stock" << absent << false << QJsonValue(5);
        QTest::newRow("row: whole number with a fraction") << true << "ventes" << QJsonValue(2.5) << true << nul;
        QTest::newRow("row: list column not JSON") << true << "pieces_json" << QJsonValue("cassé") << true << nul;
        QTest::newRow("row: list column missing") << true << "pieces_json" << absent << true << nul;
    }
    void valuesAtTheirEdges()
    {
        QFETCH(bool, ligne);
        QFETCH(QString, cle);
        QFETCH(QJsonValue, valeur);
        QFETCH(bool, refusee);
        QFETCH(QJsonValue, lue);
        QJsonObject json = ficheJson();
        // The row is produced by writing a sound record, so it carries the column names and stored
        // forms of the field list itself. Both the object and the row are then altered, but only
        // the one chosen by ligne is read.
        QVariantMap row
            = champs_declares::versLigne(champs_declares::depuisJson(json, champsDeLaFiche()), champsDeLaFiche());
        // This case needs its own branch: an undefined value turned into a QVariant is an invalid
        // one, and inserting that would leave the column present in the row instead of missing.
        if (valeur.isUndefined()) {
            json.remove(cle);
            row.remove(cle);
        } else {
            json.insert(cle, valeur);
            row.insert(cle, valeur.toVariant());
        }
        // Reading is delayed in a lambda so that the exception is thrown inside the macro that
        // expects it. The captures are by reference, so it sees the altered object and row.
        const auto lire = [&] {
            return ligne ? champs_declares::depuisLigne(row, champsDeLaFiche())
                         : champs_declares::depuisJson(json, champsDeLaFiche());
        };
        if (refusee) {
            QVERIFY_THROWS_EXCEPTION(ArgumentError, lire());
            return;
        }
        // The value is looked up by JSON key even when a row was read, so an accepted row case
        // needs a field with the same name on both sides, as stock has.
        QCOMPARE(champs_declares::versJson(lire(), champsDeLaFiche()).value(cle), lue);
    }

    void roundTripsKeepTheInstantsTexts()
    {
        const Fiche fiche = champs_declares::depuisJson(ficheJson(), champsDeLaFiche());
        const QVariantMap row = champs_declares::versLigne(fiche, champsDeLaFiche());
        // A due date keeps the zone it was written with; a creation instant is kept as local text.
        QCOMPARE(row.value("echeance").toString(), QString("2026-07-01T08:00:00.000+02:00"));
        // The expected text is computed from the UTC instant, not written out, so the test holds
        // whatever time zone the machine uses.
        QCOMPARE(row.value("cree_le").toString(), localIsoText(QDateTime(QDate(2026, 1, 10), QTime(8, 30), Qt::UTC)));
        QCOMPARE(row.value("pieces_json").toString(), QString("[{\"nom\":\"vis\"}]"));
        const Fiche back = champs_declares::depuisLigne(row, champsDeLaFiche());
        QCOMPARE(back.creeLe, fiche.creeLe);
        // Comparing two QDateTime values compares the instants and ignores how each is expressed,
        // so the local form needs this separate check.
        QCOMPARE(back.creeLe.timeSpec(), Qt::LocalTime);
        QCOMPARE(back.echeance, fiche.echeance);
        QCOMPARE(back.pieces, fiche.pieces);
        QCOMPARE(back.ventes, std::optional<int>(3));
        QCOMPARE(back.remise, QString("FIXED"));

        // Empty optionals are written as explicit nulls rather than left out, and an empty list as
        // an empty array.
        Fiche vide;
        const QJsonObject json = champs_declares::versJson(vide, champsDeLaFiche());
        for (const char* cle : { "cout", "ventes", "echeance" })
            QVERIFY2(json.value(QLatin1String(cle)).isNull(), cle);
        QCOMPARE(json.value("pieces").toArray(), QJsonArray());
        // Only the price, creation and list columns are given; the others are filled by their
        // defaults or left empty, so remise comes back as "NONE".
        QCOMPARE(champs_declares::depuisLigne(
                     QVariantMap { { "prix", 1 }, { "cree_le", row.value("cree_le") }, { "pieces_json", "[]" } },
                     champsDeLaFiche())
                     .remise,
            QString("NONE"));
    }

    // An empty refus means the read must succeed and give lu; otherwise refus is the exact message
    // expected and lu is not compared.
    void wholeNumbersAndWords_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QJsonValue>("valeur");
        QTest::addColumn<QString>("refus");
        QTest::addColumn<int>("lu");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("whole number") << "ventes" << QJsonValue(2) << "" << 2;
        QTest::newRow("whole number with a fraction")
            << "ventes" << QJsonValue(2.5) << "Le champ « ventes » n'a pas le type attendu." << 0;
        // 3e9 has no fraction but exceeds the largest 32-bit int, 2147483647, so it is refused
        // rather than wrapped or clamped.
        QTest::newRow("whole number beyond int")
            << "ventes" << QJsonValue(3e9) << "Le champ « ventes » n'a pas le type attendu." << 0;
        QTest::newRow("shared part: missing") << "ventes" << absent << "Le champ « ventes » est manquant." << 0;
        QTest::newRow("shared part: text as a number")
            << "devise" << QJsonValue(5) << "Le champ « devise » n'a pas le type attendu." << 0;
        QTest::newRow("whole part toward zero") << "arrondi" << QJsonValue(2.9) << "" << 2;
        QTest::newRow("negative whole part toward zero") << "arrondi" << QJsonValue(-2.9) << "" << -2;
        QTest::newRow("whole part absent: its default") << "arrondi" << absent << "" << 100;
        QTest::newRow("whole part null: its default") << "arrondi" << QJsonValue() << "" << 100;
        QTest::newRow("whole part beyond int")
            << "arrondi" << QJsonValue(-3e9) << "Le champ « arrondi » n'a pas le type attendu." << 0;
        QTest::newRow("whole part as text")
            << "arrondi" << QJsonValue("2") << "Le champ « arrondi » n'a pas le type attendu." << 0;
        QTest::newRow("date not ISO-8601")
            << "le" << QJsonValue("demain") << "Le champ « le » n'est pas une date ISO-8601." << 0;
    }
    void wholeNumbersAndWords()
    {
        QFETCH(QString, cle);
        QFETCH(QJsonValue, valeur);
        QFETCH(QString, refus);
        QFETCH(int, lu);
        // The starting 7 and 50 differ from every accepted value in the table, so a change that
        // never reached the reader would show up as a mismatch.
        QJsonObject json { { "devise", "XAF" }, { "ventes", 7 }, { "arrondi", 50 }, { "le", "2026-03-01T10:00:00Z" } };
        if (valeur.isUndefined())
            json.remove(cle);
        else
            json.insert(cle, valeur);
        // Both outcomes are checked: a read that succeeds when a refusal was expected fails on the
        // first check, and an unexpected refusal fails in the handler because its message is
        // compared with an empty text.
        try {
            const Tout tout = champs_json::lire(json, champsDuTout());
            QVERIFY2(refus.isEmpty(), "accepted");
            // Accepted rows concern only ventes and arrondi, which is why two choices are enough;
            // an accepted row for another key would be compared with arrondi.
            QCOMPARE(cle == "ventes" ? tout.ventes : tout.arrondi, lu);
            QCOMPARE(tout.devise, QStringLiteral("XAF"));
        } catch (const ArgumentError& refusee) {
            QCOMPARE(refusee.message(), refus);
        }
    }

    // One fault is refused in one wording, whichever reader meets it: a key read alone, a declared list, a
    // list kept in a table, a row, a part in an object of its own, an element of a list.
    void oneFaultOneWordingWhateverTheReader()
    {
        const QString missing = QStringLiteral("Le champ « %1 » est manquant.");
        const QString wrongType = QStringLiteral("Le champ « %1 » n'a pas le type attendu.");
        const QString notDate = QStringLiteral("Le champ « %1 » n'est pas une date ISO-8601.");
        const QJsonObject card { { "nom", "Awa" }, { "actif", true }, { "le", "2026-03-01T10:00:00Z" },
            { "presence", QJsonObject { { "jours", 3 } } },
            { "pieces", QJsonArray { QJsonObject { { "nom", "vis" } } } }, { "brut", QJsonObject { { "x", 1 } } } };
        // Both helpers change a copy, so each case has a single fault and leaves nothing behind
        // for the next.
        const auto without = [&](const char* key) {
            QJsonObject j = card;
            j.remove(QString::fromLatin1(key));
            return j;
        };
        const auto with = [&](const char* key, const QJsonValue& v) {
            QJsonObject j = card;
            j.insert(QString::fromLatin1(key), v);
            return j;
        };
        // The unaltered card must read correctly first; the refusals below then come from the one
        // key that was changed.
        const Card read = cardFrom(card);
        QCOMPARE(read.days, 3);
        QCOMPARE(read.parts.size(), 1);
        QCOMPARE(read.raw.value("x").toInt(), 1);

        // All the reads run while this list is being built, before the first comparison. In a
        // list, an element that is not an object is reported under the list's key "pieces", but an
        // object lacking its name is reported under the element's own key "nom".
        const QList<std::pair<QString, QString>> cases {
            { refusalOf([&] {
                 champs::texte(QJsonObject { { "nom", 5 } }, "nom");
             }),
                wrongType.arg("nom") },
            { refusalOf([&] { champs::texte(QJsonObject {}, "nom"); }), missing.arg("nom") },
            { refusalOf([&] { cardFrom(without("nom")); }), missing.arg("nom") },
            { refusalOf([&] { cardFrom(with("nom", 5)); }), wrongType.arg("nom") },
            { refusalOf([&] { cardFrom(with("actif", "oui")); }), wrongType.arg("actif") },
            { refusalOf([&] { cardFrom(with("le", "hier")); }), notDate.arg("le") },
            { refusalOf([&] { cardFrom(with("presence", 4)); }), wrongType.arg("presence") },
            { refusalOf([&] { cardFrom(without("presence")); }), missing.arg("jours") },
            { refusalOf([&] {
                 cardFrom(with("presence", QJsonObject { { "jours", 2.5 } }));
             }),
                wrongType.arg("jours") },
            { refusalOf([&] { cardFrom(with("pieces", QJsonArray { 5 })); }), wrongType.arg("pieces") },
            { refusalOf([&] { cardFrom(with("pieces", QJsonArray { QJsonObject {} })); }), missing.arg("nom") },
            { refusalOf([&] { cardFrom(with("brut", "x")); }), wrongType.arg("brut") },
            { refusalOf([&] {
                 champs_declares::depuisJson(QJsonObject { { "nom", 5 }, { "regle", true } }, storedLineFields());
             }),
                wrongType.arg("nom") },
            { refusalOf([&] {
                 champs_declares::depuisJson(QJsonObject { { "nom", "a" } }, storedLineFields());
             }),
                missing.arg("regle") },
            { refusalOf([&] {
                 // The number is not converted to text, although a QVariant could do so. The row
                 // also lacks "regle", which is no fault in a row, so the refusal is about "nom".
                 champs_declares::depuisLigne(QVariantMap { { "nom", 5 } }, storedLineFields());
             }),
                wrongType.arg("nom") },
            { refusalOf([&] {
                 // This reads a single key straight from a row, without a field list, and must
                 // still give the same wording.
                 champs::instant(QVariantMap { { "le", "hier" } }, "le");
             }),
                notDate.arg("le") },
        };
        for (const auto& [refusal, expected] : cases)
            QCOMPARE(refusal, expected);
        // The row may lack the flag the server always sends.
        QCOMPARE(champs_declares::depuisLigne(QVariantMap { { "nom", "a" } }, storedLineFields()).settled, false);
    }
};

QUARNET_TEST(TestChampsDeclares)

} // namespace tst_champs_declares

#include "tst_champs_declares.moc"
