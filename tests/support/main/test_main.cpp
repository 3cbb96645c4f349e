// Entry point of an area's test program: runs the test class named by the first argument, or by
// QUARNET_TEST_CLASS (as CTest does); the remaining arguments go to QtTest unchanged.
#include "test_registry.h"

#ifdef QUARNET_HEADLESS_TEST_MAIN
#include <QGuiApplication>
// A headless program links no widgets: its classes that ask for an application get a GUI one, which
// fonts, images and documents need.
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    const char* className = std::getenv("QUARNET_TEST_CLASS");
    if (argc > 1 && test_registry::find(argv[1])) {
        className = argv[1];
        args.erase(args.begin() + 1);
    }
    const test_registry::Entry* entry = className ? test_registry::find(className) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Usage: %s <test class> [QtTest options]\nTest classes:\n", argv[0]);
        for (const test_registry::Entry* e : test_registry::all())
            std::fprintf(stderr, "  %s\n", e->className);
        return 2;
    }
    int count = int(args.size());
    args.push_back(nullptr);
    if (entry->appless)
        return entry->run(count, args.data());
    if (entry->needsWidgets) {
        TestApplication app(count, args.data());
        app.setAttribute(Qt::AA_Use96Dpi, true);
        return entry->run(count, args.data());
    }
    QCoreApplication app(count, args.data());
    return entry->run(count, args.data());
}
