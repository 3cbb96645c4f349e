#include "features/expense/domain/expense_payloads.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<ExpensePayload>>& champsDeLaDepense()
{
    using namespace champs_json;
    using R = ExpensePayload;
    static const QList<Champ<R>> champs { champ("clientExpenseId", &R::clientExpenseId),
        champ("category", &R::category), champ("amount", &R::amount), omisSiAbsent("paymentMethod", &R::paymentMethod),
        omisSiAbsent("note", &R::note), omisSiAbsent("receiptPhotoBase64", &R::receiptPhotoBase64),
        omisSiAbsent("receiptPhotoContentType", &R::receiptPhotoContentType) };
    return champs;
}

const QList<champs_json::Champ<AttendancePayload>>& champsDeLaJournee()
{
    using namespace champs_json;
    using R = AttendancePayload;
    static const QList<Champ<R>> champs { champ("id", &R::id), omisSiAbsent("userId", &R::userId) };
    return champs;
}

// What is sent first, then what the device keeps for itself; the note is written null when there is none.
const QList<champs_json::Champ<SalaryAdvancePayload>>& champsDeLAvance()
{
    using namespace champs_json;
    using R = SalaryAdvancePayload;
    static const QList<Champ<R>> champs { champ("clientId", &R::clientId), champ("employeeId", &R::employeeId),
        champ("amount", &R::amount), champ("paymentMethod", &R::paymentMethod), champ("note", &R::note),
        champ("employeeName", &R::employeeName) };
    return champs;
}

} // namespace

ExpensePayload ExpensePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDeLaDepense());
}

QJsonObject ExpensePayload::toJson() const
{
    return champs_json::ecrire(*this, champsDeLaDepense());
}

AttendancePayload AttendancePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDeLaJournee());
}

QJsonObject AttendancePayload::toJson() const
{
    return champs_json::ecrire(*this, champsDeLaJournee());
}

SalaryAdvancePayload SalaryAdvancePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDeLAvance());
}

QJsonObject SalaryAdvancePayload::toJson() const
{
    return champs_json::ecrire(*this, champsDeLAvance());
}

QJsonObject SalaryAdvancePayload::sentBody() const
{
    QJsonObject body = champs_json::ecrire(*this, champsDeLAvance().mid(0, 4));
    if (note)
        body.insert(champsDeLAvance().at(4).cle, *note);
    return body;
}
