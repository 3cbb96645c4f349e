/*
 * Names the available icons and declares the call that turns one into a QIcon of a chosen colour,
 * 24 logical pixels a side unless the caller asks otherwise.
 */
#pragma once

#include <QColor>
#include <QIcon>

// Line icons drawn from small vector shapes, in any colour.
enum class AppIcon {
    cloudOff,
    filter,
    filterFilled,
    calendar,
    chevronLeft,
    chevronRight,
    search,
    close,
    update,
    download,
    visibility,
    visibilityOff,
    arrowBack,
    errorOutline,
    storefront,
    addBusiness,
    dashboard,
    lock,
    lockOpen,
    edit,
    moreVert,
    cloudUpload,
    refresh,
    history,
    person,
    personOff,
    personAdd,
};

QIcon appIcon(AppIcon icon, const QColor& color, int size = 24);
