/*
 * Keeps the link even when `opens` makes the answer false.
 */
#include "fake_link_opener.h"

bool FakeLinkOpener::open(const QUrl& link)
{
    links.append(link);
    return opens;
}
