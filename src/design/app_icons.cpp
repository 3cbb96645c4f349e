#include "design/app_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// 24 × 24 shapes; "C" stands for the colour.
const char* shape(AppIcon icon)
{
    switch (icon) {
    case AppIcon::cloudOff:
        return R"(<path d="M7 18h10.5a3.5 3.5 0 0 0 .9-6.9A6 6 0 0 0 8.2 8.4 4.8 4.8 0 0 0 7 18z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M3 3l18 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::filter:
        return R"(<path d="M4 5h16l-6.2 7.4V19l-3.6-1.8v-4.8z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::filterFilled:
        return R"(<path d="M4 5h16l-6.2 7.4V19l-3.6-1.8v-4.8z" fill="C" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::calendar:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M3.5 10h17M8 3v4M16 3v4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::chevronLeft:
        return R"(<path d="M15 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::chevronRight:
        return R"(<path d="M9 5l7 7-7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::search:
        return R"(<circle cx="10.5" cy="10.5" r="6" fill="none" stroke="C" stroke-width="2"/><path d="M15 15l5.5 5.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::close:
        return R"(<path d="M6 6l12 12M18 6L6 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::update:
    case AppIcon::refresh:
        return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M19.5 4v4.5H15" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::download:
        return R"(<path d="M12 4v11M7 10.5l5 5 5-5M5 19.5h14" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::visibility:
        return R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::visibilityOff:
        return R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="2"/><path d="M3 3l18 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::arrowBack:
        return R"(<path d="M20 12H5M11 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::errorOutline:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 7.5v5.5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="16.3" r="1.2" fill="C"/>)";
    case AppIcon::storefront:
        return R"(<path d="M4 9l1.5-5h13L20 9M4 9h16M4 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0A2.7 2.7 0 0 0 20 9M5.5 12v8h13v-8M10 20v-5h4v5" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)";
    case AppIcon::addBusiness:
        return R"(<path d="M3 9l1.3-5h11.4L17 9M3 9h14M4.5 12v8h8M15 16.5h6M18 13.5v6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::dashboard:
        return R"(<rect x="4" y="4" width="7" height="9" rx="1.5" fill="none" stroke="C" stroke-width="2"/><rect x="13" y="4" width="7" height="5" rx="1.5" fill="none" stroke="C" stroke-width="2"/><rect x="4" y="15" width="7" height="5" rx="1.5" fill="none" stroke="C" stroke-width="2"/><rect x="13" y="11" width="7" height="9" rx="1.5" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::lock:
        return R"(<rect x="5" y="10.5" width="14" height="10" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::lockOpen:
        return R"(<rect x="5" y="10.5" width="14" height="10" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M8 10.5V7.5a4 4 0 0 1 7.8-1.2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::edit:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z M13 7l4 4" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::moreVert:
        return R"(<circle cx="12" cy="5.5" r="1.8" fill="C"/><circle cx="12" cy="12" r="1.8" fill="C"/><circle cx="12" cy="18.5" r="1.8" fill="C"/>)";
    case AppIcon::cloudUpload:
        return R"(<path d="M7 18h10.5a3.5 3.5 0 0 0 .9-6.9A6 6 0 0 0 8.2 8.4 4.8 4.8 0 0 0 7 18z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M12 16v-5M9.5 13.5L12 11l2.5 2.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::history:
        return R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M4.5 4v4.5H9M12 8v4.5l3 2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::person:
        return R"(<circle cx="12" cy="8" r="4" fill="none" stroke="C" stroke-width="2"/><path d="M4.5 20a7.5 7.5 0 0 1 15 0" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::personOff:
        return R"(<circle cx="12" cy="8" r="4" fill="none" stroke="C" stroke-width="2"/><path d="M4.5 20a7.5 7.5 0 0 1 15 0" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M3 3l18 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::personAdd:
        return R"(<circle cx="10" cy="8" r="4" fill="none" stroke="C" stroke-width="2"/><path d="M2.5 20a7.5 7.5 0 0 1 15 0M19 8v6M16 11h6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    }
    return "";
}

} // namespace

QIcon appIcon(AppIcon icon, const QColor& color, int size)
{
    QString body = QString::fromLatin1(shape(icon));
    body.replace(QStringLiteral("\"C\""), QLatin1Char('"') + color.name() + QLatin1Char('"'));
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">") + body
        + QStringLiteral("</svg>");
    QSvgRenderer renderer(svg.toUtf8());
    QIcon result;
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}
