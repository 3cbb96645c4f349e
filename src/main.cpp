#include "main.h"

#include "app/app_routes.h"
#include "app/quarnet_app.h"
#include "core/providers/provider_container.h"
#include "design/app_theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int quarnetMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvora"));
    QApplication::setOrganizationName(QStringLiteral("Zelvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelvora"));

    // French only: our own texts, and Qt's standard components in French.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    AppTheme::install(application);

    ProviderContainer container;
    installApplication(container);
    QuarnetApp root(container, applicationRoutes());
    root.resize(1280, 720);
    root.show();
    return QApplication::exec();
}
