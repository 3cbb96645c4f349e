/*
 * Checks how the team records (recurring expenses, attendance days and months, pay months and
 * payslips) are read from JSON: required keys, defaults, conversions and the exact words of each
 * refusal. Each row starts from a small valid record, changes the value at one path, and expects
 * either one field of the result or an ArgumentError message. The record name ties the parts
 * together: it picks the valid JSON in base and the reading function in lectures, so a new kind of
 * record needs both.
 */
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/payroll.h"
#include "features/expense/domain/recurring_expense.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

#include <functional>

namespace tst_team_records {

namespace {

// An empty optional becomes an invalid QVariant, which is what the rows expect as QVariant() when
// a field has no value.
QVariant ouNul(const auto& valeur)
{
    return valeur ? QVariant(*valeur) : QVariant();
}

// What a test reads of each record: the fields whose keys, defaults or rules of their own it checks.
using Lecture = std::function<QVariantMap(const QJsonObject&)>;

// Maps a record name to a function that parses the JSON and flattens the result into named values,
// so one test body can serve unrelated types. A refusal is not caught here: the ArgumentError
// passes through to the test.
const QHash<QString, Lecture>& lectures()
{
    static const QHash<QString, Lecture> parRecord {
        { "recurring expense",
            [](const QJsonObject& json) {
                const RecurringExpense r = RecurringExpense::fromJson(json);
                // The date is compared as text so that its form shows too: with Qt::ISODate a UTC
                // or offset time would carry a suffix, a local one does not.
                return QVariantMap { { "currency", r.currency }, { "dayOfMonth", r.dayOfMonth }, { "active", r.active },
                    { "paymentMethod", ouNul(r.paymentMethod) }, { "nextDueOn", r.nextDueOn.toString(Qt::ISODate) } };
            } },
        { "attendance day",
            [](const QJsonObject& json) {
                const JourneeDePresence j = JourneeDePresence::fromJson(json);
                // The state is turned into an int so that a row can give it as a plain QVariant,
                // without the enum being compared as a type of its own.
                return QVariantMap { { "minutes", ouNul(j.minutes) }, { "etat", int(j.etat) },
                    { "corrigee", j.corrigee }, { "endedAt", j.endedAt ? j.endedAt->toUTC() : QVariant() },
                    { "startedAtIsLocal", j.startedAt.timeSpec() == Qt::LocalTime }, { "note", ouNul(j.note) } };
            } },
        { "attendance month",
            [](const QJsonObject& json) {
                const MoisDePresence m = MoisDePresence::fromJson(json);
                // The identifier is enough to tell which day is the current one, and an invalid
                // QVariant stands for no current day.
                return QVariantMap { { "records", int(m.records.size()) },
                    { "current", m.current ? QVariant(m.current->id) : QVariant() } };
            } },
        { "pay month",
            [](const QJsonObject& json) {
                const MoisDePaie m = MoisDePaie::fromJson(json);
                // Only the first employee is looked at. QList::value gives a default line if the
                // list is empty instead of failing, and the const reference keeps that temporary
                // alive to the end of the function.
                const LigneDePaie& l = m.employees.value(0);
                return QVariantMap { { "days", l.days },
                    { "payslip", l.payslip ? QVariant(l.payslip->id) : QVariant() },
                    { "payslipPaid", l.payslip && l.payslip->status == StatutFiche::payee },
                    { "leaveChanged", l.leaveChangedSinceEstablished },
                    { "unlinked", int(m.unlinkedSalaryExpenses.size()) },
                    { "unlinkedNote", ouNul(m.unlinkedSalaryExpenses.value(0).note) } };
            } },
        { "payslip",
            [](const QJsonObject& json) {
                const FicheDePaie f = FicheDePaie::fromJson(json);
                return QVariantMap { { "paid", f.status == StatutFiche::payee },
                    { "paidAt", f.paidAt ? f.paidAt->toUTC() : QVariant() },
                    { "establishedBy", ouNul(f.establishedBy) }, { "contentDays", f.content.days } };
            } },
    };
    return parRecord;
}

// Gives a record that reads without refusal, with many optional keys left out so that their
// defaults show. A row changes one thing in it, so a refusal can only come from that change.
QJsonObject base(const QString& record)
{
    const QJsonObject jour { { "id", "j1" }, { "employeeId", "e1" }, { "employeeName", "Awa" },
        { "startedAt", "2026-03-02T08:00:00Z" } };
    // No currency, active or paymentMethod here: the rows about their defaults depend on it.
    if (record == "recurring expense")
        return { { "id", "r1" }, { "category", "LOYER" }, { "amount", 50000 }, { "dayOfMonth", 5 },
            { "nextDueOn", "2026-04-05T00:00:00" } };
    if (record == "attendance day")
        return jour;
    if (record == "attendance month")
        return { { "month", "2026-03" }, { "records", QJsonArray { jour } } };
    if (record == "pay month")
        return { { "month", "2026-03" }, { "currency", "XAF" },
            { "employees", QJsonArray { QJsonObject { { "employeeId", "e1" }, { "employeeName", "Awa" } } } } };
    // Reached for payslip, and also for any name not listed above, so a misspelt name is not
    // noticed here.
    return { { "id", "p1" }, { "employeeId", "e1" }, { "employeeName", "Awa" }, { "month", "2026-03" },
        { "currency", "XAF" }, { "establishedAt", "2026-03-31T10:00:00Z" } };
}

// The record's base with `valeur` under `chemin` ("employees/0/days"); an undefined value removes the key.
QJsonObject avec(QJsonObject json, const QStringList& chemin, const QJsonValue& valeur)
{
    // End of the path: the value is written or the key removed in this copy. The object is passed
    // by value, so the caller's record is untouched.
    if (chemin.size() == 1) {
        if (valeur.isUndefined())
            json.remove(chemin.first());
        else
            json.insert(chemin.first(), valeur);
        return json;
    }
    const QJsonValue dedans = json.value(chemin.first());
    // A list uses up two parts of the path, its key and an index. For employees/0/days, the key is
    // employees, i is 0, and the call below gets only days. The index must exist in the list, and
    // a key must follow it, since the recursion reads the first part of what remains.
    if (dedans.isArray()) {
        QJsonArray liste = dedans.toArray();
        const int i = chemin.at(1).toInt();
        liste[i] = avec(liste.at(i).toObject(), chemin.mid(2), valeur);
        // toArray gave a copy, so the changed list has to be put back under its key, or the edit
        // would be lost.
        json.insert(chemin.first(), liste);
    } else {
        // A missing parent is created on the way: toObject gives an empty object for an undefined
        // value. So content/attendance can be set on a payslip that has no content.
        json.insert(chemin.first(), avec(dedans.toObject(), chemin.mid(1), valeur));
    }
    return json;
}

} // namespace

class TestTeamRecords : public QObject
{
    Q_OBJECT
private slots:
    // Each key, its default, its rule of its own, and the words of its refusal.
    void keysDefaultsAndRefusals_data()
    {
        // A row is read in one of two ways. With an empty refus, the field champ must equal lu;
        // otherwise the message must equal refus, and champ and lu are left empty because they are
        // not used.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QJsonValue>("valeur");
        QTest::addColumn<QString>("refus"); // empty: read
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QVariant>("lu");
        // Undefined and null are kept apart: the first makes avec remove the key, the second
        // leaves the key in place with a null value. A default-constructed QJsonValue is null.
        const QJsonValue absent(QJsonValue::Undefined);
        const QJsonValue nul;
        // The messages are compared whole, so any change to their wording, spaces or quotation
        // marks must be made here as well.
        const QString typeAttendu = "Le champ « %1 » n'a pas le type attendu.";
        const QString manquant = "Le champ « %1 » est manquant.";
        const QString pasUneDate = "Le champ « %1 » n'est pas une date ISO-8601.";
        const QDateTime midi(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

        // The base has neither note nor currency, so this removal changes nothing and the row
        // simply reads the default.
        QTest::newRow("recurring: currency by default") << "recurring expense"
                                                        << "note" << absent << ""
                                                        << "currency" << QVariant("XAF");
        // Null counts as not given and yields true, while a text in the same key is refused
        // further down.
        QTest::newRow("recurring: active by default") << "recurring expense"
                                                      << "active" << nul << ""
                                                      << "active" << QVariant(true);
        QTest::newRow("recurring: paid outside the till") << "recurring expense"
                                                          << "paymentMethod" << nul << ""
                                                          << "paymentMethod" << QVariant();
        // 2.9 must give 2: the fraction is dropped, where rounding would give 3.
        QTest::newRow("recurring: day truncated") << "recurring expense"
                                                  << "dayOfMonth" << QJsonValue(2.9) << ""
                                                  << "dayOfMonth" << QVariant(2);
        // A day without a time is read as midnight with no zone suffix, the same result as the
        // full form in the base, so the due day does not shift.
        QTest::newRow("recurring: bare day kept") << "recurring expense"
                                                  << "nextDueOn" << QJsonValue("2026-04-05") << ""
                                                  << "nextDueOn" << QVariant("2026-04-05T00:00:00");
        QTest::newRow("recurring: day missing")
            << "recurring expense"
            << "dayOfMonth" << absent << manquant.arg("dayOfMonth") << "" << QVariant();
        // A digit in quotes is not converted: the type is wrong even though the text could be read
        // as 5. A missing key has another message, as the row before shows.
        QTest::newRow("recurring: day as text")
            << "recurring expense"
            << "dayOfMonth" << QJsonValue("5") << typeAttendu.arg("dayOfMonth") << "" << QVariant();
        QTest::newRow("recurring: amount missing") << "recurring expense"
                                                   << "amount" << absent << manquant.arg("amount") << "" << QVariant();
        QTest::newRow("recurring: currency as a number")
            << "recurring expense"
            << "currency" << QJsonValue(5) << typeAttendu.arg("currency") << "" << QVariant();
        QTest::newRow("recurring: active as text")
            << "recurring expense"
            << "active" << QJsonValue("oui") << typeAttendu.arg("active") << "" << QVariant();
        QTest::newRow("recurring: not a date")
            << "recurring expense"
            << "nextDueOn" << QJsonValue("demain") << pasUneDate.arg("nextDueOn") << "" << QVariant();

        QTest::newRow("day: minutes cut") << "attendance day"
                                          << "minutes" << QJsonValue(90.7) << ""
                                          << "minutes" << QVariant(90);
        // More lenient than the other numbers: minutes given as text are read as no value, whereas
        // days or netToPay given as text are refused.
        QTest::newRow("day: minutes as text read as none") << "attendance day"
                                                           << "minutes" << QJsonValue("90") << ""
                                                           << "minutes" << QVariant();
        // A state of the wrong type is not refused either but falls back to nonTerminee. The
        // status of a payslip, by contrast, must be a text.
        QTest::newRow("day: state as a number is unfinished") << "attendance day"
                                                              << "state" << QJsonValue(2) << ""
                                                              << "etat" << QVariant(int(EtatPresence::nonTerminee));
        QTest::newRow("day: state in progress") << "attendance day"
                                                << "state" << QJsonValue("IN_PROGRESS") << ""
                                                << "etat" << QVariant(int(EtatPresence::enCours));
        QTest::newRow("day: corrected") << "attendance day"
                                        << "source" << QJsonValue("CORRECTION") << ""
                                        << "corrigee" << QVariant(true);
        // The new id has no bearing on the result; the row needs some change, and checks the start
        // of the base. It is written in UTC and must come out in local time.
        QTest::newRow("day: start in local time") << "attendance day"
                                                  << "id" << QJsonValue("j2") << ""
                                                  << "startedAtIsLocal" << QVariant(true);
        // Noon in UTC is the same instant as midi, and the reader turns the end back to UTC before
        // the comparison.
        QTest::newRow("day: end") << "attendance day"
                                  << "endedAt" << QJsonValue("2026-03-02T12:00:00Z") << ""
                                  << "endedAt" << QVariant(midi);
        // Null means the day has no end yet, which is allowed; a number or an unreadable text is
        // refused in the rows below.
        QTest::newRow("day: end null") << "attendance day"
                                       << "endedAt" << nul << ""
                                       << "endedAt" << QVariant();
        QTest::newRow("day: id as a number") << "attendance day"
                                             << "id" << QJsonValue(5) << typeAttendu.arg("id") << "" << QVariant();
        QTest::newRow("day: start missing") << "attendance day"
                                            << "startedAt" << absent << manquant.arg("startedAt") << "" << QVariant();
        QTest::newRow("day: end as a number")
            << "attendance day"
            << "endedAt" << QJsonValue(5) << typeAttendu.arg("endedAt") << "" << QVariant();
        QTest::newRow("day: end not a date")
            << "attendance day"
            << "endedAt" << QJsonValue("midi") << pasUneDate.arg("endedAt") << "" << QVariant();
        QTest::newRow("day: note as a number")
            << "attendance day"
            << "note" << QJsonValue(5) << typeAttendu.arg("note") << "" << QVariant();

        // This current day has the id j1, like the one in records, and must come out empty so that
        // the same day is not held twice.
        QTest::newRow("month: current already listed") << "attendance month"
                                                       << "current" << QJsonValue(base("attendance day")) << ""
                                                       << "current" << QVariant();
        // The only difference from the row above is the id, j0 instead of j1, and the day is now
        // kept: the id decides whether it is already listed.
        QTest::newRow("month: current of its own")
            << "attendance month"
            << "current" << QJsonValue(avec(base("attendance day"), { "id" }, "j0")) << ""
            << "current" << QVariant("j0");
        // A current that is not an object is ignored without a word, but an object with a wrong
        // field is refused, as the malformed row below shows.
        QTest::newRow("month: current not an object ignored") << "attendance month"
                                                              << "current" << QJsonValue("j0") << ""
                                                              << "current" << QVariant();
        QTest::newRow("month: records missing") << "attendance month"
                                                << "records" << absent << manquant.arg("records") << "" << QVariant();
        // The message names the list, not the position of the faulty element.
        QTest::newRow("month: a record not an object")
            << "attendance month"
            << "records" << QJsonValue(QJsonArray { 5 }) << typeAttendu.arg("records") << "" << QVariant();
        QTest::newRow("month: current malformed")
            << "attendance month"
            << "current" << QJsonValue(avec(base("attendance day"), { "employeeName" }, 3))
            << typeAttendu.arg("employeeName") << "" << QVariant();

        QTest::newRow("pay: days cut") << "pay month"
                                       << "employees/0/days" << QJsonValue(2.9) << ""
                                       << "days" << QVariant(2);
        // Inside a pay month, an id is enough for a payslip to be read. The record read on its own
        // requires more, such as month and establishedAt, whose absence is refused in the payslip
        // rows.
        QTest::newRow("pay: payslip") << "pay month"
                                      << "employees/0/payslip"
                                      << QJsonValue(QJsonObject { { "id", "p1" }, { "status", "PAID" } }) << ""
                                      << "payslipPaid" << QVariant(true);
        QTest::newRow("pay: payslip null") << "pay month"
                                           << "employees/0/payslip" << nul << ""
                                           << "payslip" << QVariant();
        QTest::newRow("pay: leave changed") << "pay month"
                                            << "employees/0/leaveChangedSinceEstablished" << QJsonValue(true) << ""
                                            << "leaveChanged" << QVariant(true);
        // Null stands for no such expenses and gives an empty list, while a number in the same
        // place is refused.
        QTest::newRow("pay: no salary without an employee") << "pay month"
                                                            << "unlinkedSalaryExpenses" << nul << ""
                                                            << "unlinked" << QVariant(0);
        // The list is wrapped in an object under items. The spaces around the note must survive,
        // as the text is not trimmed.
        QTest::newRow("pay: salary without an employee")
            << "pay month"
            << "unlinkedSalaryExpenses"
            << QJsonValue(QJsonObject { { "items",
                   QJsonArray { QJsonObject { { "expenseId", "x" }, { "amount", 3 }, { "note", " loyer " } } } } })
            << ""
            << "unlinkedNote" << QVariant(" loyer ");
        QTest::newRow("pay: employees missing")
            << "pay month"
            << "employees" << absent << manquant.arg("employees") << "" << QVariant();
        QTest::newRow("pay: an employee not an object")
            << "pay month"
            << "employees" << QJsonValue(QJsonArray { 5 }) << typeAttendu.arg("employees") << "" << QVariant();
        QTest::newRow("pay: currency as a number")
            << "pay month"
            << "currency" << QJsonValue(5) << typeAttendu.arg("currency") << "" << QVariant();
        // The message holds only the last key, employeeName, not the whole path
        // employees/0/employeeName.
        QTest::newRow("pay: name missing")
            << "pay month"
            << "employees/0/employeeName" << absent << manquant.arg("employeeName") << "" << QVariant();
        QTest::newRow("pay: days as text")
            << "pay month"
            << "employees/0/days" << QJsonValue("2") << typeAttendu.arg("days") << "" << QVariant();
        QTest::newRow("pay: net as text")
            << "pay month"
            << "employees/0/netToPay" << QJsonValue("2") << typeAttendu.arg("netToPay") << "" << QVariant();
        QTest::newRow("pay: payslip not an object")
            << "pay month"
            << "employees/0/payslip" << QJsonValue(3) << typeAttendu.arg("payslip") << "" << QVariant();
        // The status alone is not enough: id is the required key, and the message names it without
        // saying that it belongs to the payslip.
        QTest::newRow("pay: payslip id missing")
            << "pay month"
            << "employees/0/payslip" << QJsonValue(QJsonObject { { "status", "PAID" } }) << manquant.arg("id") << ""
            << QVariant();
        QTest::newRow("pay: payslip paid at not a date")
            << "pay month"
            << "employees/0/payslip" << QJsonValue(QJsonObject { { "id", "p1" }, { "paidAt", "hier" } })
            << pasUneDate.arg("paidAt") << "" << QVariant();
        QTest::newRow("pay: payslip method as a number")
            << "pay month"
            << "employees/0/payslip" << QJsonValue(QJsonObject { { "id", "p1" }, { "paidMethod", 3 } })
            << typeAttendu.arg("paidMethod") << "" << QVariant();
        // An optional field is still checked for its type when it is present: leaving active out
        // is accepted, a text is not.
        QTest::newRow("pay: active as text")
            << "pay month"
            << "employees/0/active" << QJsonValue("oui") << typeAttendu.arg("active") << "" << QVariant();
        QTest::newRow("pay: gross as text")
            << "pay month"
            << "employees/0/grossPay" << QJsonValue("1") << typeAttendu.arg("grossPay") << "" << QVariant();
        QTest::newRow("pay: leave changed as text")
            << "pay month"
            << "employees/0/leaveChangedSinceEstablished" << QJsonValue("oui")
            << typeAttendu.arg("leaveChangedSinceEstablished") << "" << QVariant();
        // Two faults share one message: items that is not a list, and a list whose element is not
        // an object in the next row.
        QTest::newRow("pay: items not a list") << "pay month"
                                               << "unlinkedSalaryExpenses" << QJsonValue(QJsonObject { { "items", 3 } })
                                               << typeAttendu.arg("items") << "" << QVariant();
        QTest::newRow("pay: an item not an object")
            << "pay month"
            << "unlinkedSalaryExpenses" << QJsonValue(QJsonObject { { "items", QJsonArray { 3 } } })
            << typeAttendu.arg("items") << "" << QVariant();
        QTest::newRow("pay: unlinked not an object") << "pay month"
                                                     << "unlinkedSalaryExpenses" << QJsonValue(3)
                                                     << typeAttendu.arg("unlinkedSalaryExpenses") << "" << QVariant();
        // The expenseId is valid here so that the refusal can only concern recordedAt.
        QTest::newRow("pay: item recorded at as a number")
            << "pay month"
            << "unlinkedSalaryExpenses"
            << QJsonValue(QJsonObject {
                   { "items", QJsonArray { QJsonObject { { "expenseId", "x" }, { "recordedAt", 3 } } } } })
            << typeAttendu.arg("recordedAt") << "" << QVariant();
        QTest::newRow("pay: item id as a number")
            << "pay month"
            << "unlinkedSalaryExpenses"
            << QJsonValue(QJsonObject { { "items", QJsonArray { QJsonObject { { "expenseId", 3 } } } } })
            << typeAttendu.arg("expenseId") << "" << QVariant();

        QTest::newRow("payslip: paid") << "payslip"
                                       << "status" << QJsonValue("PAID") << ""
                                       << "paid" << QVariant(true);
        // The status is compared with its case: paid in small letters is not PAID, and it reads as
        // not paid instead of being refused.
        QTest::newRow("payslip: other status established") << "payslip"
                                                           << "status" << QJsonValue("paid") << ""
                                                           << "paid" << QVariant(false);
        QTest::newRow("payslip: paid at") << "payslip"
                                          << "paidAt" << QJsonValue("2026-03-02T12:00:00Z") << ""
                                          << "paidAt" << QVariant(midi);
        // Like the note of an expense, the name keeps its surrounding spaces.
        QTest::newRow("payslip: established by kept as written") << "payslip"
                                                                 << "establishedBy" << QJsonValue(" Marie ") << ""
                                                                 << "establishedBy" << QVariant(" Marie ");
        // A null content is read as an empty one, hence zero days; a text in its place is refused
        // below.
        QTest::newRow("payslip: content missing") << "payslip"
                                                  << "content" << nul << ""
                                                  << "contentDays" << QVariant(0);
        // The base has no content, so avec creates it with attendance inside. The 20.5 days are
        // then cut to 20.
        QTest::newRow("payslip: content days")
            << "payslip"
            << "content/attendance" << QJsonValue(QJsonObject { { "days", 20.5 } }) << ""
            << "contentDays" << QVariant(20);
        QTest::newRow("payslip: status as a number")
            << "payslip"
            << "status" << QJsonValue(1) << typeAttendu.arg("status") << "" << QVariant();
        QTest::newRow("payslip: month missing") << "payslip"
                                                << "month" << absent << manquant.arg("month") << "" << QVariant();
        // The date of establishment is required, whereas paidAt may be missing, as it is in the
        // base.
        QTest::newRow("payslip: established at missing")
            << "payslip"
            << "establishedAt" << absent << manquant.arg("establishedAt") << "" << QVariant();
        QTest::newRow("payslip: established at as a number")
            << "payslip"
            << "establishedAt" << QJsonValue(1) << typeAttendu.arg("establishedAt") << "" << QVariant();
        QTest::newRow("payslip: paid at as a number")
            << "payslip"
            << "paidAt" << QJsonValue(1) << typeAttendu.arg("paidAt") << "" << QVariant();
        QTest::newRow("payslip: established by as a number")
            << "payslip"
            << "establishedBy" << QJsonValue(1) << typeAttendu.arg("establishedBy") << "" << QVariant();
        QTest::newRow("payslip: content not an object")
            << "payslip"
            << "content" << QJsonValue("x") << typeAttendu.arg("content") << "" << QVariant();
        QTest::newRow("payslip: net as text")
            << "payslip"
            << "netToPay" << QJsonValue("1") << typeAttendu.arg("netToPay") << "" << QVariant();
    }
    // Applies the row's one change to the base and reads the record. Both outcomes are checked, so
    // a row fails if a record is read when it should be refused, and also if it is refused when it
    // should be read.
    void keysDefaultsAndRefusals()
    {
        QFETCH(QString, record);
        QFETCH(QString, chemin);
        QFETCH(QJsonValue, valeur);
        QFETCH(QString, refus);
        QFETCH(QString, champ);
        QFETCH(QVariant, lu);
        // A path with no slash splits into a single part, which avec treats as a key of the record
        // itself.
        const QJsonObject json = avec(base(record), chemin.split('/'), valeur);
        try {
            // The record name must exist in lectures: for an unknown one, value gives an empty
            // std::function, and calling it throws an exception that the catch below does not
            // handle.
            const QVariantMap lecture = lectures().value(record)(json);
            QVERIFY2(refus.isEmpty(), "read, not refused");
            // QVariantMap gives an invalid QVariant for an unknown key, which equals the expected
            // value of the rows that want none. Without this check a misspelt field name would
            // pass there.
            QVERIFY2(lecture.contains(champ), qPrintable(champ));
            QCOMPARE(lecture.value(champ), lu);
        } catch (const ArgumentError& refusee) {
            // If the row expected a reading, refus is empty and the comparison fails while showing
            // the message of the unexpected refusal.
            QCOMPARE(refusee.message(), refus);
        }
    }
};

QUARNET_GUILESS_TEST(TestTeamRecords)

} // namespace tst_team_records

#include "tst_team_records.moc"
