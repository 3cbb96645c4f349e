#pragma once

#include <QUrl>

// Hands a link (tel:, sms:, mailto:, a web address) to the application the system chooses for it.
class LinkLauncher
{
public:
    virtual ~LinkLauncher() = default;
    // True when the system took the link, false when no application could open it.
    virtual bool open(const QUrl& link) = 0;
};

// The desktop's own way: QDesktopServices.
class DesktopLinkLauncher : public LinkLauncher
{
public:
    bool open(const QUrl& link) override;
};
