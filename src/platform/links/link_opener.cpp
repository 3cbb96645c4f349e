/*
 * Passes the link to QDesktopServices and gives its success or failure straight back.
 */
#include "platform/links/link_opener.h"

#include <QDesktopServices>

bool DesktopLinkOpener::open(const QUrl& link)
{
    return QDesktopServices::openUrl(link);
}
