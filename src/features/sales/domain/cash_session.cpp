/*
 * Converts a till session from server JSON and to and from a row of the local table, and words who
 * opened and closed it. Two field lists drive the conversions: one shared by JSON and rows, one
 * for the report, which only fromJson reads. A report therefore does not survive a trip through
 * toRow and fromRow.
 */
#include "features/sales/domain/cash_session.h"

#include "core/validation/champs_declares.h"

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<CashSession>>& champsDeLaSession()
{
    using namespace champs_declares;
    // Each entry gives the JSON key, then the column. The two differ for the server's own id, kept
    // as "server_id" beside the "client_session_id" that is required from both sources.
    static const QList<Champ<CashSession>> liste {
        texte("clientSessionId", "client_session_id", &CashSession::clientSessionId),
        texte("shopId", "shop_id", &CashSession::shopId),
        texte("currency", "currency", &CashSession::currency),
        instant("openedAt", "opened_at", &CashSession::openedAt),
        texteOptionnel("id", "server_id", &CashSession::id),
        nombreOu("openingFloat", "opening_float", &CashSession::openingFloat, 0),
        instantOptionnel("closedAt", "closed_at", &CashSession::closedAt),
        nombreOptionnel("countedCash", "counted_cash", &CashSession::countedCash),
        texteOptionnel("closingNote", "closing_note", &CashSession::closingNote),
    };
    return liste;
}

// The report only the server works out: never kept in the local table, so the columns are not used.
const QList<champs_declares::Champ<CashSession>>& champsDuRapportDeCaisse()
{
    using namespace champs_declares;
    static const QList<Champ<CashSession>> liste {
        entierOptionnel("salesCount", "", &CashSession::salesCount),
        nombreOptionnel("cashSales", "", &CashSession::cashSales),
        nombreOptionnel("cashCreditRepayments", "", &CashSession::cashCreditRepayments),
        nombreOptionnel("cashRefunds", "", &CashSession::cashRefunds),
        nombreOptionnel("cashSalesOutsideSession", "", &CashSession::cashSalesOutsideSession),
        nombreOptionnel("cashExpenses", "", &CashSession::cashExpenses),
        nombreOptionnel("cashLayawayPayments", "", &CashSession::cashLayawayPayments),
        nombreOptionnel("cashLayawayRefunds", "", &CashSession::cashLayawayRefunds),
        nombreOptionnel("cashSupplierPayments", "", &CashSession::cashSupplierPayments),
        nombreOptionnel("cashSavingsContributions", "", &CashSession::cashSavingsContributions),
        nombreOptionnel("cashSavingsWithdrawals", "", &CashSession::cashSavingsWithdrawals),
        nombreOptionnel("expectedCash", "", &CashSession::expectedCash),
        nombreOptionnel("discrepancy", "", &CashSession::discrepancy),
        texteOptionnel("openedByEmail", "", &CashSession::openedByEmail),
        texteOptionnel("closedByEmail", "", &CashSession::closedByEmail),
        // Absent or null is none.
        serverOnlyReadBy("revenueByPaymentMethod", &CashSession::revenueByPaymentMethod,
            [](const QJsonValue& v, const QString& cle) -> std::optional<QList<QPair<QString, double>>> {
                // Leaving the field unset keeps "no breakdown sent" apart from a breakdown that
                // was sent.
                if (champs::absent(v))
                    return std::nullopt;
                return champs::amountsByKey(v, cle);
            }),
    };
    return liste;
}

} // namespace

CashSession CashSession::fromJson(const QJsonObject& json)
{
    // Two passes over the same object: the second starts from the session the first one filled, so
    // the report is added to the base fields instead of replacing them.
    CashSession session = champs_declares::depuisJson(json, champsDeLaSession());
    return champs_declares::depuisJson(json, champsDuRapportDeCaisse(), std::move(session));
}

CashSession CashSession::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDeLaSession());
}

QVariantMap CashSession::toRow() const
{
    // Uses the shared list alone, so report values held by this session are left out of the row.
    return champs_declares::versLigne(*this, champsDeLaSession());
}

std::optional<QString> CashSession::auteurs(const QHash<QString, QString>& names) const
{
    // Keys of `names` are lower case, so the address is trimmed and lowered for the lookup; an
    // unknown one is shown exactly as it was received.
    const auto who = [&names](const QString& email) { return names.value(email.trimmed().toLower(), email); };
    // A closed session whose closer is unknown skips this block and is worded by its opener alone,
    // like an open one.
    if (closedAt && closedByEmail) {
        // With only the closer known, the text names the closer; nothing is returned only when
        // neither case can name anybody.
        if (!openedByEmail)
            return QStringLiteral("Clôturée par ") + who(*closedByEmail);
        // The addresses are compared, not the displayed names, so case or surrounding spaces do
        // not split one person into two.
        if (openedByEmail->trimmed().compare(closedByEmail->trimmed(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Ouverte et clôturée par ") + who(*openedByEmail);
        return QStringLiteral("Ouverte par ") + who(*openedByEmail) + QStringLiteral(" · clôturée par ")
            + who(*closedByEmail);
    }
    if (openedByEmail)
        return QStringLiteral("Ouverte par ") + who(*openedByEmail);
    return std::nullopt;
}

QString utcIsoText(const QDateTime& instantCashSession)
{
    // The conversion must come before the formatting: Qt writes the "Z" only for a UTC time. An
    // opening at 14:05 on a device one hour ahead of UTC ends in "T13:05:00.000Z".
    return instantCashSession.toUTC().toString(Qt::ISODateWithMs);
}
