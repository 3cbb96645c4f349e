/*
 * Opens a link through QDesktopServices and returns its yes or no unchanged.
 */
#include "platform/links/link_launcher.h"

#include <QDesktopServices>

bool DesktopLinkLauncher::open(const QUrl& link)
{
    return QDesktopServices::openUrl(link);
}
