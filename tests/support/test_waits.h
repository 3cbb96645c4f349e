#pragma once

#include <QTest>

// Every awaited condition gets a ceiling that holds on a loaded two-core machine. A passing test waits
// only as long as its condition needs: the ceiling is reached only when the test fails anyway.
inline constexpr int quarnetWaitCeilingMs = 20000;

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, quarnetWaitCeilingMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, quarnetWaitCeilingMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, quarnetWaitCeilingMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, quarnetWaitCeilingMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, quarnetWaitCeilingMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, quarnetWaitCeilingMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, quarnetWaitCeilingMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, quarnetWaitCeilingMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, quarnetWaitCeilingMs)

// Runs the event loop until `condition` holds, for at most the ceiling; returns its last value.
template <typename Condition> bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, quarnetWaitCeilingMs);
}

// Runs the event loop until no database job or server request has been in flight for a few dozen turns of
// the loop (what a started load or sending pass needs to end, whatever the machine's speed), for at most the
// ceiling; false when work was still in flight then.
bool waitUntilQuiet();
