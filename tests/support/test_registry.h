#pragma once

#include "test_waits.h"

// The test classes of one area are compiled into one program; each class registers itself here and
// the program runs the one it is asked for, so that every class keeps its own process and report.
namespace test_registry {

using Runner = int (*)(int argc, char** argv);

struct Entry
{
    const char* className;
    bool needsWidgets;
    Runner run;
    // No application object at all: what the class tests runs without one.
    bool appless = false;
};

bool add(const Entry& entry);
const Entry* find(const char* className);
QList<const Entry*> all();

} // namespace test_registry

#define QUARNET_REGISTER_TEST_AS(Class, widgets, appless)                                                              \
    [[maybe_unused]] static const bool registered##Class = test_registry::add({ #Class, widgets,                       \
        [](int argc, char** argv) {                                                                                    \
            Class test;                                                                                                \
            return QTest::qExec(&test, argc, argv);                                                                    \
        },                                                                                                             \
        appless });
#define QUARNET_REGISTER_TEST(Class, widgets) QUARNET_REGISTER_TEST_AS(Class, widgets, false)

// A test class run inside a QApplication, as QTEST_MAIN would.
#define QUARNET_TEST(Class) QUARNET_REGISTER_TEST(Class, true)
// A test class run inside a QCoreApplication, as QTEST_GUILESS_MAIN would.
#define QUARNET_GUILESS_TEST(Class) QUARNET_REGISTER_TEST(Class, false)
// A test class run without any application object, as QTEST_APPLESS_MAIN would.
#define QUARNET_APPLESS_TEST(Class) QUARNET_REGISTER_TEST_AS(Class, false, true)
