#pragma once

#include "platform/links/link_launcher.h"

#include <QList>

// A link opener for tests: records every link it is given and answers `opens`.
class FakeLinkLauncher : public LinkLauncher
{
public:
    bool open(const QUrl& link) override;

    bool opens = true;
    QList<QUrl> links;
};
