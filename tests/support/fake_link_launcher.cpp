/*
 * Keeps the link even when `opens` makes the answer false.
 */
#include "fake_link_launcher.h"

bool FakeLinkLauncher::open(const QUrl& link)
{
    links.append(link);
    return opens;
}
