/*
 * Turns an AppIcon value, a colour and a size into a QIcon by painting small SVG fragments into
 * pixmaps. Both public functions pass through render, which looks in a shared table of finished
 * icons first. On a miss it fetches the fragment from shape, turns empty fills solid if a filled
 * icon is wanted, and hands the text to draw, which puts in the colour and rasterises it. The fill
 * step has to come before the colour step, because it writes the same "C" placeholder that draw
 * replaces. One mutex guards the table for the whole of a lookup or a drawing.
 */
#include "design/app_icons.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// 24 × 24 shapes; "C" stands for the colour.
const char* shape(AppIcon icon)
{
    // Each case returns a fragment without its outer svg element, which draw adds. The literals
    // have static storage, so the pointer stays valid. A raw string ends at the first closing
    // parenthesis followed by a double quote, so an attribute such as transform="rotate(45)" would
    // cut the literal short unless it is given a custom delimiter.
    switch (icon) {
    case AppIcon::cloudOff:
        // The second path is the "off" slash, from (3,3) to (21,21). visibilityOff and personOff
        // use the same one, and cloudUpload repeats this cloud outline, so a change here should be
        // carried over to them.
        return R"(<path d="M7 18h10.5a3.5 3.5 0 0 0 .9-6.9A6 6 0 0 0 8.2 8.4 4.8 4.8 0 0 0 7 18z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M3 3l18 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::filter:
        // The outline runs (4,5), (20,5), (13.8,12.4), (13.8,19), (10.2,17.2), (10.2,12.4) and
        // back to the start. Asked for through appIconFilled, it gives the same drawing as
        // filterFilled, though the two are kept under different keys.
        return R"(<path d="M4 5h16l-6.2 7.4V19l-3.6-1.8v-4.8z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::filterFilled:
        return R"(<path d="M4 5h16l-6.2 7.4V19l-3.6-1.8v-4.8z" fill="C" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::calendar:
        // The second path has no fill attribute, and SVG then fills with black. That shows nothing
        // here because straight strokes enclose no area; a bent or curved path needs an explicit
        // fill="none".
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M3.5 10h17M8 3v4M16 3v4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::chevronLeft:
        // Relative steps lead from (15,5) to the tip at (8,12) and on to (15,19). chevronRight is
        // its mirror about x = 12, so 15 becomes 9 and 8 becomes 16.
        return R"(<path d="M15 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::chevronRight:
        return R"(<path d="M9 5l7 7-7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::search:
        // At 45 degrees the ring's centre line passes near 10.5 + 6 × 0.707 = 14.7 on both axes,
        // so a handle that starts at (15,15) joins it without a gap.
        return R"(<circle cx="10.5" cy="10.5" r="6" fill="none" stroke="C" stroke-width="2"/><path d="M15 15l5.5 5.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::close:
        return R"(<path d="M6 6l12 12M18 6L6 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    // Shares the drawing of refresh by falling through. The two values still get separate entries
    // in the table, since the key holds the enum number.
    case AppIcon::update:
    case AppIcon::refresh:
        // The arc keeps to a circle of radius 7.5 around (12,12), clockwise from (19.5,12) to
        // (17.3,6.7), which leaves an eighth of the turn open for the arrowhead. history mirrors
        // this arc: 19.5 becomes 4.5 and the sweep flag turns from 1 to 0.
        return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M19.5 4v4.5H15" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::download:
        return R"(<path d="M12 4v11M7 10.5l5 5 5-5M5 19.5h14" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::visibility:
        return R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::visibilityOff:
        // The eye is repeated from visibility with the slash painted after it, so a button that
        // switches between the two keeps the eye in place.
        return R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="2"/><path d="M3 3l18 18" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::arrowBack:
        return R"(<path d="M20 12H5M11 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::errorOutline:
        // The ring of radius 8.5 with a stroke of 2 reaches from 2.5 to 21.5 on each axis, inside
        // the 24-unit box. clock, cancel, checkCircle, info, addCircle, removeCircle and block use
        // the same ring, so they look equally large side by side.
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 7.5v5.5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="16.3" r="1.2" fill="C"/>)";
    case AppIcon::storefront:
        // The awning's scallops are half circles of radius 2.7 that meet at x = 9.3 and x = 14.7
        // between the ends at 4 and 20.
        return R"(<path d="M4 9l1.5-5h13L20 9M4 9h16M4 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0A2.7 2.7 0 0 0 20 9M5.5 12v8h13v-8M10 20v-5h4v5" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)";
    case AppIcon::addBusiness:
        return R"(<path d="M3 9l1.3-5h11.4L17 9M3 9h14M4.5 12v8h8M15 16.5h6M18 13.5v6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::dashboard:
        return R"(<rect x="4" y="4" width="7" height="9" rx="1.5" fill="none" stroke="C" stroke-width="2"/><rect x="13" y="4" width="7" height="5" rx="1.5" fill="none" stroke="C" stroke-width="2"/><rect x="4" y="15" width="7" height="5" rx="1.5" fill="none" stroke="C" stroke-width="2"/><rect x="13" y="11" width="7" height="9" rx="1.5" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::lock:
        return R"(<rect x="5" y="10.5" width="14" height="10" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::lockOpen:
        // Same body as lock. The shackle's arc stops at (15.8,6.3) instead of coming down to the
        // body's top edge at y = 10.5, and that is all that tells the open lock from the closed
        // one.
        return R"(<rect x="5" y="10.5" width="14" height="10" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M8 10.5V7.5a4 4 0 0 1 7.8-1.2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::edit:
        // The short stroke from (13,7) to (17,11) ends exactly on the pencil's two long edges,
        // where x + y is 20 and 28. Moving the outline means moving these points too.
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z M13 7l4 4" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::moreVert:
        // These dots carry fill="C" from the start, so the filled variant looks the same as the
        // plain one. moreHoriz is the same row turned on its side.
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
        // The figure of person moved 2 units to the left, which leaves room for the plus sign
        // centred on (19,11).
        return R"(<circle cx="10" cy="8" r="4" fill="none" stroke="C" stroke-width="2"/><path d="M2.5 20a7.5 7.5 0 0 1 15 0M19 8v6M16 11h6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::home:
        return R"(<path d="M4 11l8-7 8 7v9h-5.5v-6h-5v6H4z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::receiptLong:
        // The torn lower edge alternates between y = 21 and y = 19.5 in steps of 2 units. receipt
        // makes its edge from wider steps of 3 units, between 21 and 19.
        return R"(<path d="M6 3h12v18l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5L6 21z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M9 8h6M9 12h6M9 16h4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::inventory:
        return R"(<path d="M3.5 4h17v5h-17zM5 9v11h14V9" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M10 13h4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::people:
        return R"(<circle cx="9" cy="8" r="3.5" fill="none" stroke="C" stroke-width="2"/><path d="M2.5 20a6.5 6.5 0 0 1 13 0z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M15.5 4.8a3.5 3.5 0 0 1 0 6.4M18 14a6.5 6.5 0 0 1 3.5 6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::moreHoriz:
        return R"(<circle cx="5.5" cy="12" r="1.8" fill="C"/><circle cx="12" cy="12" r="1.8" fill="C"/><circle cx="18.5" cy="12" r="1.8" fill="C"/>)";
    case AppIcon::gridView:
        return R"(<rect x="4" y="4" width="6.5" height="6.5" rx="1" fill="none" stroke="C" stroke-width="2"/><rect x="13.5" y="4" width="6.5" height="6.5" rx="1" fill="none" stroke="C" stroke-width="2"/><rect x="4" y="13.5" width="6.5" height="6.5" rx="1" fill="none" stroke="C" stroke-width="2"/><rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::truck:
        return R"(<path d="M2.5 6h11v10h-11zM13.5 9.5h4l3 3.5v3h-7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><circle cx="6.5" cy="17.5" r="1.8" fill="none" stroke="C" stroke-width="2"/><circle cx="17" cy="17.5" r="1.8" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::piggyBank:
        return R"(<path d="M5 11a7 5.5 0 0 1 12.5-2.5L20 8v4l-1.5 1A7 5.5 0 0 1 15 16.5V19h-2.5v-1.8h-3V19H7v-2.8A5.5 5.5 0 0 1 5 11z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M10 7.5h3.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::clock:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 7v5.5l3.5 2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::receipt:
        return R"(<path d="M6 3h12v18l-3-2-3 2-3-2-3 2z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M9 8.5h6M9 12.5h6" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::percent:
        return R"(<circle cx="7" cy="7" r="2.5" fill="none" stroke="C" stroke-width="2"/><circle cx="17" cy="17" r="2.5" fill="none" stroke="C" stroke-width="2"/><path d="M18.5 5.5l-13 13" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::beach:
        return R"(<path d="M3 11a9 9 0 0 1 18 0z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M12 11v9M6 20h12" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::pointOfSale:
        return R"(<rect x="4" y="10" width="16" height="10" rx="1.5" fill="none" stroke="C" stroke-width="2"/><path d="M7 10V4h10v6M8 14h2M12 14h2M8 17h8" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::phone:
        return R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M10.5 18.5h3" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::bell:
        return R"(<path d="M6 17V11a6 6 0 0 1 12 0v6l1.5 1.5h-15zM10 20.5h4" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M3 8.5a9 9 0 0 1 3-5M21 8.5a9 9 0 0 0-3-5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::banknotes:
        return R"(<rect x="2.5" y="6" width="19" height="12" rx="1.5" fill="none" stroke="C" stroke-width="2"/><circle cx="12" cy="12" r="2.8" fill="none" stroke="C" stroke-width="2"/><path d="M5.5 9v0M18.5 15v0" stroke="C" stroke-width="2.5" stroke-linecap="round"/>)";
    case AppIcon::wallet:
        return R"(<path d="M4 6.5h14.5v3H20v9H4z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M4 6.5l11-3v3M15.5 14h2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::lightbulb:
        return R"(<path d="M9 17.5h6M10 21h4M8.5 14.5a6 6 0 1 1 7 0V17h-7z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::night:
        // Both arcs join the same two points, (20,14.5) and (9.5,4), with the same radius. The
        // large-arc flag puts them on different circles, and the space between those circles is
        // the crescent.
        return R"(<path d="M20 14.5A8.5 8.5 0 0 1 9.5 4a8.5 8.5 0 1 0 10.5 10.5z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::statistics:
        return R"(<path d="M4 20h16M6.5 20v-6M11 20V9M15.5 20v-8M20 20V5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::calendarMonth:
        // Repeats the frame of calendar, as eventRepeat does, and adds day marks 3.5 units apart.
        // Keep the three frames alike when editing one.
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M3.5 10h17M8 3v4M16 3v4M7.5 13.5h2M11 13.5h2M14.5 13.5h2M7.5 17h2M11 17h2" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::printer:
        return R"(<path d="M7 9V3.5h10V9M7 17H4v-8h16v8h-3M7 14h10v6.5H7z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::qrCode:
        return R"(<rect x="3.5" y="3.5" width="7" height="7" fill="none" stroke="C" stroke-width="2"/><rect x="13.5" y="3.5" width="7" height="7" fill="none" stroke="C" stroke-width="2"/><rect x="3.5" y="13.5" width="7" height="7" fill="none" stroke="C" stroke-width="2"/><path d="M14 14h2.5v2.5H14zM18 18h2.5v2.5H18zM18 14h2.5M14 18.5v2" stroke="C" stroke-width="2"/>)";
    case AppIcon::scales:
        // The right pan is the left one moved 11 units, so both hang 5.5 units from the post at x
        // = 12.
        return R"(<path d="M12 3.5v17M7 20.5h10M4.5 7h15M6.5 7l-3 6.5a3 3 0 0 0 6 0zM17.5 7l-3 6.5a3 3 0 0 0 6 0z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::pdf:
        // The folded sheet is the one document uses. Only the text lines differ, two here and
        // three there.
        return R"(<path d="M6 2.5h8.5l4.5 4.5v14.5H6zM14 2.5v5h5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M9 13h6M9 16.5h4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::historyToggle:
        // Three quarters of a clockwise turn, from the top at (12,3.5) to the left at (3.5,12), in
        // dashes of 3 units with gaps of 2.5.
        return R"(<path d="M12 3.5a8.5 8.5 0 1 1-8.5 8.5" fill="none" stroke="C" stroke-width="2" stroke-dasharray="3 2.5" stroke-linecap="round"/><path d="M12 7.5v4.5l3 2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::phoneLinkErase:
        return R"(<rect x="9" y="2.5" width="11" height="19" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M2.5 9.5l5 5M7.5 9.5l-5 5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::privacy:
        return R"(<path d="M12 2.5l8 3v6c0 5-3.5 8.5-8 10-4.5-1.5-8-5-8-10v-6z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M12 7v5.5M12 15.5v.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::document:
        return R"(<path d="M6 2.5h8.5l4.5 4.5v14.5H6zM14 2.5v5h5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M9 12h6M9 15.5h6M9 19h4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::adminShield:
        // The shield outline is the same path as in privacy, with a head and shoulders inside
        // instead of the upright strokes.
        return R"(<path d="M12 2.5l8 3v6c0 5-3.5 8.5-8 10-4.5-1.5-8-5-8-10v-6z" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><circle cx="12" cy="10" r="2.3" fill="none" stroke="C" stroke-width="2"/><path d="M8 16.5a4.5 4.5 0 0 1 8 0" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::add:
        return R"(<path d="M12 5v14M5 12h14" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)";
    case AppIcon::addPhoto:
        return R"(<path d="M3.5 8.5h3.5l1.5-2.5h6l1.5 2.5h2.5v11h-15z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="11" cy="13.5" r="3" fill="none" stroke="C" stroke-width="2"/><path d="M19.5 2.5v5M17 5h5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::photo:
        return R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M6 17l4.5-5 3 3.5 2-2 3 3.5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="15.5" cy="9" r="1.5" fill="C"/>)";
    case AppIcon::warning:
        return R"(<path d="M12 3.5l9.5 16.5h-19z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M12 10v4.5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="17.3" r="1.1" fill="C"/>)";
    case AppIcon::cancel:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M9 9l6 6M15 9l-6 6" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::checkCircle:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M8 12.3l2.8 2.8L16.2 9.6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::info:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 11v5.5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="7.8" r="1.2" fill="C"/>)";
    case AppIcon::eventRepeat:
        // The arrow takes a thinner stroke of 1.6, as its small arc of radius 3.5 has to fit under
        // the calendar's header line at y = 10.
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2" fill="none" stroke="C" stroke-width="2"/><path d="M3.5 10h17M8 3v4M16 3v4" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M15.5 15a3.5 3.5 0 1 1-1-2.5M14.8 11.2v1.6h-1.6" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)";
    case AppIcon::call:
        return R"(<path d="M6.5 3.5h3l1.5 4.5-2 1.5a11 11 0 0 0 5.5 5.5l1.5-2 4.5 1.5v3a2 2 0 0 1-2 2A16 16 0 0 1 4.5 5.5a2 2 0 0 1 2-2z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::sms:
        return R"(<path d="M3.5 4.5h17v12H9l-5.5 4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M8 9h8M8 12.5h5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::chat:
        return R"(<path d="M12 3.5a8.5 8.5 0 0 0-7.4 12.7L3.5 20.5l4.4-1.1A8.5 8.5 0 1 0 12 3.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M9 10.5c.5 2 2.5 4 4.5 4.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::place:
        return R"(<path d="M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="10" r="2.3" fill="none" stroke="C" stroke-width="2"/>)";
    case AppIcon::hourglass:
        return R"(<path d="M6.5 3.5h11M6.5 20.5h11M7.5 3.5c0 5 4.5 5.5 4.5 8.5s-4.5 3.5-4.5 8.5M16.5 3.5c0 5-4.5 5.5-4.5 8.5s4.5 3.5 4.5 8.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::payments:
        return R"(<rect x="5.5" y="8" width="16" height="10" rx="1.5" fill="none" stroke="C" stroke-width="2"/><circle cx="13.5" cy="13" r="2.3" fill="none" stroke="C" stroke-width="2"/><path d="M2.5 5.5v9M2.5 5.5h15" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::deleteBin:
        return R"(<path d="M4.5 6.5h15M9.5 6.5V4h5v2.5M6.5 6.5l1 13.5h9l1-13.5M10.5 10.5v6M13.5 10.5v6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::addCircle:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 8v8M8 12h8" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::removeCircle:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M8 12h8" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::tools:
        return R"(<path d="M14.5 4.5a4 4 0 0 0 5 5l-9.8 9.8a2.1 2.1 0 0 1-3-3z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M14.5 4.5l2.5 2.5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::box:
        return R"(<path d="M12 3l8 4v10l-8 4-8-4V7z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M4 7l8 4 8-4M12 11v10" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::puzzle:
        // The sweep flags decide which way each half circle bulges: the top and right ones go
        // outwards as knobs, the left one inwards as a notch.
        return R"(<path d="M5 8h3.5a2 2 0 1 1 4 0H16v3.5a2 2 0 1 1 0 4V19H5v-3.5a2 2 0 1 0 0-4z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::label:
        return R"(<path d="M3.5 12.5L11 5h8v8l-7.5 7.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="15.5" cy="8.5" r="1.5" fill="C"/>)";
    case AppIcon::bolt:
        return R"(<path d="M13 2.5L5.5 13.5H11l-1 8 7.5-11H12z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case AppIcon::block:
        return R"(<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/><path d="M6 18L18 6" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::cart:
        return R"(<path d="M2.5 4h3l2.2 11h10.3l2-7.5H6.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><circle cx="9" cy="19" r="1.5" fill="C"/><circle cx="17" cy="19" r="1.5" fill="C"/>)";
    case AppIcon::searchOff:
        return R"(<circle cx="10.5" cy="10.5" r="6" fill="none" stroke="C" stroke-width="2"/><path d="M15 15l5.5 5.5M8 8l5 5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::priceTag:
        // The tag is that of label with one more stroke across it.
        return R"(<path d="M3.5 12.5L11 5h8v8l-7.5 7.5z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><circle cx="15.5" cy="8.5" r="1.5" fill="C"/><path d="M9 14l3-3" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case AppIcon::expandMore:
        return R"(<path d="M6 9l6 6 6-6" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::logout:
        return R"(<path d="M10 4H5v16h5M15 8l4 4-4 4M19 12H9.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    }
    // Reached only by a value that matches no case. The switch has no default label, so a compiler
    // that checks enum switches can still warn about a value left out.
    return "";
}

// Takes the fragment by value because the colour is written into this copy.
QIcon draw(QString body, const QColor& color, int size)
{
    // The quotes are part of the search, so only a whole attribute value is replaced and a curve
    // command C inside path data would survive. With red, stroke="C" becomes stroke="#ff0000".
    body.replace(QStringLiteral("\"C\""), QLatin1Char('"') + color.name() + QLatin1Char('"'));
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">") + body
        + QStringLiteral("</svg>");
    // The conversion to bytes matters: a QByteArray is parsed as the SVG itself, whereas a QString
    // would be taken as the name of a file to open.
    QSvgRenderer renderer(svg.toUtf8());
    QIcon result;
    // One pixmap for ordinary screens and one for double density. With size 24 they measure 24 and
    // 48 pixels a side, and the view box of 24 units is stretched over each, so the larger one is
    // drawn sharp and not scaled up.
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(size * scale, size * scale);
        // A new QPixmap starts with undefined contents, so without this the area around the
        // strokes could show garbage.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting has to be over before the pixmap is altered and copied into the icon.
        painter.end();
        // Set after painting, so that the drawing above works in plain pixels. The 48-pixel pixmap
        // then counts as 24 logical pixels at ratio 2, and QIcon can choose between the two by the
        // screen's density.
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}

// Each icon drawn once per colour and size: tiles and buttons ask for the same few at every paint, and
// drawing an SVG is most of painting a list of products.
QIcon render(AppIcon icon, bool filled, const QColor& color, int size)
{
    // Function statics: created on the first call, shared by all callers and kept until the
    // program ends.
    static QMutex guard;
    static QHash<quint64, QIcon> drawn;
    // Icons, palette colours and sizes are few; a cap keeps an odd caller from growing it without end.
    static constexpr qsizetype kDrawnAtMost = 1024;
    // Packs the request into 64 bits: colour in the top 32, size in the next 16, then one bit for
    // filled and 15 for the icon. Opaque red, size 24, filled, icon number 3 gives
    // 0xFFFF000000188003. Anything new that changes the drawing must find a place here, or one
    // variant would be returned for another.
    const quint64 key = (quint64(color.rgba()) << 32) | (quint64(quint16(size)) << 16) | (quint64(filled) << 15)
        | quint64(quint16(icon) & 0x7fff);
    // Held through the drawing as well, so two threads that ask for the same new icon do not both
    // draw it. The returned QIcon is copied before the lock is released, so no caller keeps a
    // reference into the table.
    const QMutexLocker locked(&guard);
    if (const auto known = drawn.constFind(key); known != drawn.cend())
        return *known;
    QString body = QString::fromLatin1(shape(icon));
    // SVG fills an open path as if a straight line joined its ends, so the shoulders of person
    // become a solid half disc. Paths without a fill attribute are left alone.
    if (filled)
        body.replace(QStringLiteral("fill=\"none\""), QStringLiteral("fill=\"C\""));
    // Checked before inserting, so the table never holds more than 1024 icons: the next new one
    // empties it and becomes its only entry. Icons already handed out stay valid, because QIcon
    // shares its data by reference count.
    if (drawn.size() >= kDrawnAtMost)
        drawn.clear();
    return *drawn.insert(key, draw(body, color, size));
}

} // namespace

// Leaves the fills as the shapes give them, so parts marked fill="C", such as the dot of
// errorOutline, are solid here too.
QIcon appIcon(AppIcon icon, const QColor& color, int size)
{
    return render(icon, false, color, size);
}

// Same path as appIcon with the filled bit set, so both variants of an icon can sit in the table
// together.
QIcon appIconFilled(AppIcon icon, const QColor& color, int size)
{
    return render(icon, true, color, size);
}
