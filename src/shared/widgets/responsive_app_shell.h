#pragma once

#include "shared/widgets/boite_bornee.h"

#include <QUrl>
#include <optional>

// The maximum content width from an application address's "maxw" query: absent, not a number or negative
// gives 1200; zero gives no limit (none).
std::optional<double> maxContentWidthDepuis(const QUrl& baseAddress);

// Keeps every screen readable on a wide window: beyond the maximum width, the content gets a centred box
// exactly that wide on the page background.
class ResponsiveAppShell : public BoiteBornee
{
    Q_OBJECT
public:
    explicit ResponsiveAppShell(QWidget* content, QWidget* parent = nullptr);

    // A desktop build is started from a folder, whose address has no query: 1200.
    static std::optional<double> maxContentWidth();

protected:
    void paintEvent(QPaintEvent* event) override;
};
