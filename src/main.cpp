/*
 * Starts the application: sets its identity, texts and theme, makes sure one copy runs per
 * profile, then builds the root view and enters the event loop. The guard, the container and the
 * root view live on this function's stack in that order, so the root view is destroyed first and
 * the guard last.
 */
#include "main.h"

#include "app/app_routes.h"
#include "app/quarnet_app.h"
#include "core/formatting/french_qt_texts.h"
#include "core/providers/provider_container.h"
#include "design/app_theme.h"
#include "platform/instance/single_instance_guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

int quarnetMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    // AppDataLocation is built from these names, so they must be set before the guard asks for it;
    // other names would mean another lock folder, and a running copy would not be noticed.
    QApplication::setApplicationName(QStringLiteral("Zelvora"));
    QApplication::setOrganizationName(QStringLiteral("Zelvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelvora"));

    // French only: our own texts, and Qt's standard components in French.
    FrenchQtTexts::install(application);
    AppTheme::install(application);

    // One copy per user profile: a second start brings the first window to the front and ends.
    SingleInstanceGuard guard(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    switch (guard.acquire()) {
    case SingleInstanceGuard::Outcome::firstCopy:
        break;
    // Both other outcomes leave before the container exists, so a second start never sets up any
    // application state.
    case SingleInstanceGuard::Outcome::otherCopyActivated:
        return 0;
    case SingleInstanceGuard::Outcome::otherCopyUnreachable:
        QMessageBox::information(nullptr, QStringLiteral("Zelvora"), SingleInstanceGuard::alreadyOpenMessage());
        return 0;
    }

    ProviderContainer container;
    installApplication(container);
    QuarnetApp root(container, applicationRoutes());
    root.resize(1280, 720);
    root.show();
    QObject::connect(&guard, &SingleInstanceGuard::activationRequested, &root, [&root] {
        // Clears only the minimized bit, so a maximized window comes back maximized.
        root.setWindowState((root.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        root.show();
        root.raise();
        root.activateWindow();
    });
    return QApplication::exec();
}
