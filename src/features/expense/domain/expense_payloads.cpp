/*
 * Converts the payloads recorded on the device to and from JSON. Each payload has one field table
 * that serves both reading and writing, so a key added there takes part in both directions. The
 * salary advance has a second, narrower form for the server, cut from the same table by position.
 */
#include "features/expense/domain/expense_payloads.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<ExpensePayload>>& expenseFields()
{
    using namespace champs_json;
    using R = ExpensePayload;
    static const QList<Champ<R>> champs { champ("clientExpenseId", &R::clientExpenseId),
        requis("category", &R::category), requis("amount", &R::amount),
        omisSiAbsent("paymentMethod", &R::paymentMethod), omisSiAbsent("note", &R::note),
        omisSiAbsent("receiptPhotoBase64", &R::receiptPhotoBase64),
        omisSiAbsent("receiptPhotoContentType", &R::receiptPhotoContentType) };
    return champs;
}

const QList<champs_json::Champ<AttendancePayload>>& attendanceFields()
{
    using namespace champs_json;
    using R = AttendancePayload;
    static const QList<Champ<R>> champs { requis("id", &R::id), omisSiAbsent("userId", &R::userId) };
    return champs;
}

// What is sent first, then what the device keeps for itself; the note is written null when there is none.
const QList<champs_json::Champ<SalaryAdvancePayload>>& salaryAdvanceFields()
{
    using namespace champs_json;
    using R = SalaryAdvancePayload;
    // The order is a rule here: sentBody takes the first four entries by position and the key of
    // the fifth as the note's. A field inserted before the note would shift what is sent.
    static const QList<Champ<R>> champs { requis("clientId", &R::clientId), requis("employeeId", &R::employeeId),
        requis("amount", &R::amount), requis("paymentMethod", &R::paymentMethod), champ("note", &R::note),
        champ("employeeName", &R::employeeName) };
    return champs;
}

} // namespace

ExpensePayload ExpensePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, expenseFields());
}

QJsonObject ExpensePayload::toJson() const
{
    return champs_json::ecrire(*this, expenseFields());
}

AttendancePayload AttendancePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, attendanceFields());
}

QJsonObject AttendancePayload::toJson() const
{
    return champs_json::ecrire(*this, attendanceFields());
}

SalaryAdvancePayload SalaryAdvancePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, salaryAdvanceFields());
}

QJsonObject SalaryAdvancePayload::toJson() const
{
    return champs_json::ecrire(*this, salaryAdvanceFields());
}

QJsonObject SalaryAdvancePayload::sentBody() const
{
    // Keeps clientId, employeeId, amount and paymentMethod; employeeName, at index 5, stays on the
    // device.
    QJsonObject body = champs_json::ecrire(*this, salaryAdvanceFields().mid(0, 4));
    // Only the key is borrowed from the note's entry, since writing through the table would put a
    // null. The test is on presence, so a note that is set but empty is still sent.
    if (note)
        body.insert(salaryAdvanceFields().at(4).cle, *note);
    return body;
}
