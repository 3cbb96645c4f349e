#include "core/errors/app_errors.h"
#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/champs_json.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_champs_declares {

struct Piece
{
    QString nom;

    static Piece fromJson(const QJsonObject& json) { return { champs::texte(json, QStringLiteral("nom")) }; }
    QJsonObject toJson() const { return { { QStringLiteral("nom"), nom } }; }
    bool operator==(const Piece&) const = default;
};

// One field of each kind that no record's own tests take to its edges.
struct Fiche
{
    double prix = 0;
    double stock = 0;
    std::optional<double> cout;
    std::optional<int> ventes;
    QString remise;
    std::optional<QDateTime> echeance;
    QDateTime creeLe;
    QList<Piece> pieces;
};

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

struct Tout : Partie
{
    int arrondi = 0;
    std::optional<QDateTime> le;
};

// Words of a record of its own: "cle : raison".
constexpr champs_json::Redaction motsCourts { .pasUneDate = "date illisible", .phrase = "%1 : %2" };

const QList<champs_json::Champ<Tout>>& champsDuTout()
{
    using namespace champs_json;
    static const QList<Champ<Partie>> partie { requis("devise", &Partie::devise), requis("ventes", &Partie::ventes) };
    static const QList<Champ<Tout>> champs = champsDeLaPartie<Tout>(partie)
        + QList<Champ<Tout>> { luPar("arrondi", &Tout::arrondi, partieEntiereOu<100>), champ("le", &Tout::le) };
    return champs;
}

class TestChampsDeclares : public QObject
{
    Q_OBJECT
private slots:
    void valuesAtTheirEdges_data()
    {
        QTest::addColumn<bool>("ligne");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QJsonValue>("valeur"); // undefined: removed
        QTest::addColumn<bool>("refusee");
        QTest::addColumn<QJsonValue>("lue"); // as the record read writes it back
        const QJsonValue absent(QJsonValue::Undefined);
        const QJsonValue nul;
        QTest::newRow("required number missing") << false << "prix" << absent << true << nul;
        QTest::newRow("required number as text") << false << "prix" << QJsonValue("1500") << true << nul;
        QTest::newRow("optional number null") << false << "cout" << nul << false << nul;
        QTest::newRow("optional number as text") << false << "cout" << QJsonValue("x") << true << nul;
        QTest::newRow("whole number with a fraction") << false << "ventes" << QJsonValue(2.5) << true << nul;
        QTest::newRow("whole number null") << false << "ventes" << nul << false << nul;
        QTest::newRow("text with a default as a number") << false << "remise" << QJsonValue(2) << true << nul;
        QTest::newRow("bare day") << false << "echeance" << QJsonValue("2026-07-01") << false
                                  << QJsonValue("2026-07-01T00:00:00.000");
        QTest::newRow("not a date") << false << "echeance" << QJsonValue("demain") << true << nul;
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
        QVariantMap row
            = champs_declares::versLigne(champs_declares::depuisJson(json, champsDeLaFiche()), champsDeLaFiche());
        if (valeur.isUndefined()) {
            json.remove(cle);
            row.remove(cle);
        } else {
            json.insert(cle, valeur);
            row.insert(cle, valeur.toVariant());
        }
        const auto lire = [&] {
            return ligne ? champs_declares::depuisLigne(row, champsDeLaFiche())
                         : champs_declares::depuisJson(json, champsDeLaFiche());
        };
        if (refusee) {
            QVERIFY_THROWS_EXCEPTION(ArgumentError, lire());
            return;
        }
        QCOMPARE(champs_declares::versJson(lire(), champsDeLaFiche()).value(cle), lue);
    }

    void roundTripsKeepTheInstantsTexts()
    {
        const Fiche fiche = champs_declares::depuisJson(ficheJson(), champsDeLaFiche());
        const QVariantMap row = champs_declares::versLigne(fiche, champsDeLaFiche());
        // A due date keeps the zone it was written with; a creation instant is kept as local text.
        QCOMPARE(row.value("echeance").toString(), QString("2026-07-01T08:00:00.000+02:00"));
        QCOMPARE(row.value("cree_le").toString(), localIsoText(QDateTime(QDate(2026, 1, 10), QTime(8, 30), Qt::UTC)));
        QCOMPARE(row.value("pieces_json").toString(), QString("[{\"nom\":\"vis\"}]"));
        const Fiche back = champs_declares::depuisLigne(row, champsDeLaFiche());
        QCOMPARE(back.creeLe, fiche.creeLe);
        QCOMPARE(back.creeLe.timeSpec(), Qt::LocalTime);
        QCOMPARE(back.echeance, fiche.echeance);
        QCOMPARE(back.pieces, fiche.pieces);
        QCOMPARE(back.ventes, std::optional<int>(3));
        QCOMPARE(back.remise, QString("FIXED"));

        Fiche vide;
        const QJsonObject json = champs_declares::versJson(vide, champsDeLaFiche());
        for (const char* cle : { "cout", "ventes", "echeance" })
            QVERIFY2(json.value(QLatin1String(cle)).isNull(), cle);
        QCOMPARE(json.value("pieces").toArray(), QJsonArray());
        QCOMPARE(champs_declares::depuisLigne(
                     QVariantMap { { "prix", 1 }, { "cree_le", row.value("cree_le") }, { "pieces_json", "[]" } },
                     champsDeLaFiche())
                     .remise,
            QString("NONE"));
    }

    void wholeNumbersAndWords_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QJsonValue>("valeur");
        QTest::addColumn<QString>("refus");
        QTest::addColumn<int>("lu");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("whole number") << "ventes" << QJsonValue(2) << "" << 2;
        QTest::newRow("whole number with a fraction")
            << "ventes" << QJsonValue(2.5) << "ventes : n'a pas le type attendu" << 0;
        QTest::newRow("whole number beyond int")
            << "ventes" << QJsonValue(3e9) << "ventes : n'a pas le type attendu" << 0;
        QTest::newRow("shared part: missing") << "ventes" << absent << "ventes : est manquant" << 0;
        QTest::newRow("shared part: text as a number")
            << "devise" << QJsonValue(5) << "devise : n'a pas le type attendu" << 0;
        QTest::newRow("whole part toward zero") << "arrondi" << QJsonValue(2.9) << "" << 2;
        QTest::newRow("negative whole part toward zero") << "arrondi" << QJsonValue(-2.9) << "" << -2;
        QTest::newRow("whole part absent: its default") << "arrondi" << absent << "" << 100;
        QTest::newRow("whole part null: its default") << "arrondi" << QJsonValue() << "" << 100;
        QTest::newRow("whole part beyond int")
            << "arrondi" << QJsonValue(-3e9) << "arrondi : n'a pas le type attendu" << 0;
        QTest::newRow("whole part as text") << "arrondi" << QJsonValue("2") << "arrondi : n'a pas le type attendu" << 0;
        QTest::newRow("date in the record's words") << "le" << QJsonValue("demain") << "le : date illisible" << 0;
    }
    void wholeNumbersAndWords()
    {
        QFETCH(QString, cle);
        QFETCH(QJsonValue, valeur);
        QFETCH(QString, refus);
        QFETCH(int, lu);
        QJsonObject json { { "devise", "XAF" }, { "ventes", 7 }, { "arrondi", 50 }, { "le", "2026-03-01T10:00:00Z" } };
        if (valeur.isUndefined())
            json.remove(cle);
        else
            json.insert(cle, valeur);
        try {
            const Tout tout = champs_json::lire(json, champsDuTout(), motsCourts);
            QVERIFY2(refus.isEmpty(), "accepted");
            QCOMPARE(cle == "ventes" ? tout.ventes : tout.arrondi, lu);
            QCOMPARE(tout.devise, QStringLiteral("XAF"));
        } catch (const ArgumentError& refusee) {
            QCOMPARE(refusee.message(), refus);
        }
    }
};

QUARNET_TEST(TestChampsDeclares)

} // namespace tst_champs_declares

#include "tst_champs_declares.moc"
