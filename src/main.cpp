#include "main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

int quarnetMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvora"));
    QApplication::setOrganizationName(QStringLiteral("Zelvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelvora"));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Zelvora"));
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
