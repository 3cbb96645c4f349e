#pragma once

#include "platform/links/link_opener.h"

#include <QList>

// A link opener for tests: records every link it is given and answers `opens`.
class FakeLinkOpener : public LinkOpener
{
public:
    bool open(const QUrl& link) override;

    bool opens = true;
    QList<QUrl> links;
};
