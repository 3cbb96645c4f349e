#include "core/local_db/recherche_pliee.h"

#include "core/local_db/database_error.h"
#include "core/local_db/sql_executor.h"

#include <QSqlDatabase>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>

namespace {

bool enAscii(QStringView texte)
{
    return std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t minusculeAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

QString plierPourRecherche(const QString& texte)
{
    // Plain ASCII is its own composed form.
    if (enAscii(texte))
        return texte.toLower();
    return texte.normalized(QString::NormalizationForm_C).toLower();
}

bool contientLaRecherche(const QString& texte, const QString& recherchePliee)
{
    if (recherchePliee.isEmpty())
        return true;
    if (!enAscii(texte))
        return plierPourRecherche(texte).contains(recherchePliee);
    // Most names and codes are plain ASCII: folded letter by letter as they are compared, with no folded copy.
    const qsizetype n = texte.size();
    const qsizetype m = recherchePliee.size();
    const char16_t* t = QStringView(texte).utf16();
    const char16_t* r = QStringView(recherchePliee).utf16();
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && minusculeAscii(t[i + j]) == r[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

QString sqlContientLaRecherche(const QString& expression)
{
    // instr compares code points: no wildcard, no escape.
    return QStringLiteral("instr(plier_recherche(") + expression + QStringLiteral("), ?) > 0");
}

namespace {

void plierPourRechercheSql(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (count != 1 || sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int octets = sqlite3_value_bytes(values[0]);
    // Most names are plain ASCII: folded byte by byte, without a detour through QString.
    if (std::all_of(texte, texte + octets, [](char c) { return uchar(c) < 0x80; })) {
        auto* plie = static_cast<char*>(sqlite3_malloc(octets + 1));
        if (!plie) {
            sqlite3_result_error_nomem(context);
            return;
        }
        std::transform(texte, texte + octets, plie, [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        sqlite3_result_text(context, plie, octets, sqlite3_free);
        return;
    }
    const QByteArray plie = plierPourRecherche(QString::fromUtf8(texte, octets)).toUtf8();
    sqlite3_result_text(context, plie.constData(), int(plie.size()), SQLITE_TRANSIENT);
}

} // namespace

void declarerLePliageSql(const QSqlDatabase& connection)
{
    sqlite3* db = connexionSqlite(connection);
    // Deterministic and innocuous: usable in an index, a view or a trigger, as a later index of names may need.
    const int code = db
        ? sqlite3_create_function_v2(db, "plier_recherche", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            nullptr, &plierPourRechercheSql, nullptr, nullptr, nullptr)
        : SQLITE_MISUSE;
    if (code != SQLITE_OK)
        throw DatabaseError(QStringLiteral("La base de données de cet appareil n'a pas pu être préparée."),
            QStringLiteral("plier_recherche: ") + QString::number(code), QString::number(code));
}
