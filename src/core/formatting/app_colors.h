#pragma once

#include <QColor>

// Colour roles of the light theme, and the state colours that screens use directly. Kept apart from the
// theme so that documents and rules that carry a colour (a payslip's rules, a shop's health band) read
// them without the widgets.
namespace AppColors {
// `color` at `opacity` (0 to 1): the light tints behind a coloured text or icon.
inline QColor teinte(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}
inline const QColor primary { 0x3D7A5C };
inline const QColor primaryDark { 0x2B5642 };
inline const QColor onPrimary { 0xFFFFFF };
inline const QColor primaryContainer { 0xDDEBE3 };
inline const QColor onPrimaryContainer { 0x16281F };
inline const QColor secondary { 0x5B7566 };
inline const QColor onSecondary { 0xFFFFFF };
inline const QColor secondaryContainer { 0xE4EEE7 };
inline const QColor onSecondaryContainer { 0x1B2D23 };
inline const QColor tertiary { 0xA9741A };
inline const QColor onTertiary { 0xFFFFFF };
inline const QColor tertiaryContainer { 0xFDF3E2 };
inline const QColor onTertiaryContainer { 0x5C4310 };
inline const QColor error { 0xD32F2F };
inline const QColor errorDark { 0x9E2020 };
inline const QColor onError { 0xFFFFFF };
inline const QColor errorContainer { 0xFDECEA };
inline const QColor onErrorContainer { 0x7A1B1B };
inline const QColor surface { 0xFFFFFF };
inline const QColor onSurface { 0x16201A };
inline const QColor surfaceContainerLowest { 0xFFFFFF };
inline const QColor surfaceContainerLow { 0xFBFAF7 };
inline const QColor surfaceContainer { 0xF5F4EF };
inline const QColor surfaceContainerHigh { 0xF0EFE9 };
inline const QColor surfaceContainerHighest { 0xEAE9E2 };
inline const QColor onSurfaceVariant { 0x5C6660 };
inline const QColor outline { 0x8C948E };
inline const QColor outlineVariant { 0xE5E4DD };
inline const QColor inverseSurface { 0x2B322D };
inline const QColor onInverseSurface { 0xF1F1EA };
inline const QColor inversePrimary { 0xA9D2BA };
inline const QColor shadow { Qt::black };
inline const QColor pageBackground { 0xFBFAF7 };
inline const QColor fieldBorder { 0xD3D8D0 };
inline const QColor neutralGrey { 0x757575 };
inline const QColor warning { 0xC77A12 };
inline const QColor warningDark { 0x9A5B0A };
inline const QColor offline { 0xED6C02 };
inline const QColor offlineBackground { 0xFFF3E0 };
inline const QColor lightGreen { 0xEDF3EE };
inline const QColor filterBlue { 0x1565C0 };
inline const QColor filterBlueBackground { 0xE3F2FD };
inline const QColor success { 0x2E7D32 };
} // namespace AppColors
