#include "design/app_theme.h"

#include "design/app_style.h"
#include "design/app_typography.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

QString hex(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper();
}

QString rgba(const QColor& color, qreal alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(alpha * 255));
}

} // namespace

AppTheme AppTheme::light()
{
    AppTheme theme;
    QPalette& p = theme.palette;
    p.setColor(QPalette::Window, AppColors::pageBackground);
    p.setColor(QPalette::WindowText, AppColors::onSurface);
    p.setColor(QPalette::Base, AppColors::surface);
    p.setColor(QPalette::AlternateBase, AppColors::surfaceContainerLow);
    p.setColor(QPalette::Text, AppColors::onSurface);
    p.setColor(QPalette::PlaceholderText, AppColors::onSurfaceVariant);
    p.setColor(QPalette::Button, AppColors::surface);
    p.setColor(QPalette::ButtonText, AppColors::onSurface);
    p.setColor(QPalette::Highlight, AppColors::primary);
    p.setColor(QPalette::HighlightedText, AppColors::onPrimary);
    p.setColor(QPalette::Link, AppColors::primary);
    p.setColor(QPalette::ToolTipBase, AppColors::inverseSurface);
    p.setColor(QPalette::ToolTipText, AppColors::onInverseSurface);
    p.setColor(QPalette::BrightText, AppColors::onError);
    p.setColor(QPalette::Mid, AppColors::outline);
    p.setColor(QPalette::Midlight, AppColors::outlineVariant);
    p.setColor(QPalette::Shadow, AppColors::shadow);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        QColor disabled = AppColors::onSurface;
        disabled.setAlphaF(0.38f);
        p.setColor(QPalette::Disabled, role, disabled);
    }
    theme.styleSheet = buildStyleSheet();
    theme.font = AppTypography::font(TextRole::bodyMedium);
    return theme;
}

void AppTheme::install(QApplication& application)
{
    AppTypography::loadFonts();
    const AppTheme theme = light();
    QApplication::setStyle(new AppStyle);
    QApplication::setFont(theme.font);
    QApplication::setPalette(theme.palette);
    application.setStyleSheet(theme.styleSheet);
}

void AppTheme::repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString AppTheme::buildStyleSheet()
{
    const QString primary = hex(AppColors::primary);
    const QString onSurface = hex(AppColors::onSurface);
    const QString secondaryText = hex(AppColors::onSurfaceVariant);
    const QString outlineVariant = hex(AppColors::outlineVariant);
    const QString error = hex(AppColors::error);
    const QString disabledBack = rgba(AppColors::onSurface, 0.12);
    const QString disabledText = rgba(AppColors::onSurface, 0.38);

    QString css;
    css += QStringLiteral(
        "QToolTip { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 8px; }\n")
               .arg(hex(AppColors::inverseSurface), hex(AppColors::onInverseSurface));
    // Buttons: filled by default; outlined and text buttons by their "variant" property.
    css += QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                          " min-height: 50px; min-width: 64px; padding: 0 20px; font-size: 15px; font-weight: 600; }\n"
                          "QPushButton:hover { background: %2; }\n"
                          "QPushButton:disabled { background: %3; color: %4; }\n")
               .arg(primary, hex(AppColors::primaryDark), disabledBack, disabledText);
    css += QStringLiteral(
        "QPushButton[variant=\"outlined\"] { background: transparent; color: %1; border: 1px solid %2; }\n"
        "QPushButton[variant=\"outlined\"]:hover { background: %3; }\n"
        "QPushButton[variant=\"outlined\"]:disabled { background: transparent; color: %4; }\n"
        "QPushButton[variant=\"outlined\"]:checked { background: %1; color: white; border: 1px solid %1; }\n"
        "QPushButton[variant=\"text\"] { background: transparent; color: %1; border: none; border-radius: 10px;"
        " min-height: 44px; min-width: 48px; padding: 0 12px; }\n"
        "QPushButton[variant=\"text\"]:hover { background: %3; }\n"
        "QPushButton[variant=\"text\"]:disabled { background: transparent; color: %4; }\n")
               .arg(primary, outlineVariant, hex(AppColors::secondaryContainer), disabledText);
    // A text button that removes or deletes: the error colour, on the page's own background.
    css += QStringLiteral("QPushButton[variant=\"text\"][tone=\"error\"] { color: %1; }\n").arg(error);
    // Choice chips: pill-shaped, secondary container when selected.
    css += QStringLiteral(
        "QPushButton[variant=\"chip\"] { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
        " min-height: 32px; min-width: 0px; padding: 0 12px; font-size: 14px; font-weight: 500; }\n"
        "QPushButton[variant=\"chip\"]:checked { background: %4; color: %5; }\n")
               .arg(hex(AppColors::surfaceContainer), onSurface, outlineVariant, hex(AppColors::secondaryContainer),
                   hex(AppColors::onSecondaryContainer));
    css += QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 20px; min-width: 40px;"
                          " min-height: 40px; }\n"
                          "QToolButton:hover { background: %1; }\n"
                          // An icon that opens a menu (⋮) says so itself: no arrow beside it.
                          "QToolButton::menu-indicator { image: none; width: 0; }\n"
                          // A field's own icons (a search glass, a clearing cross) keep the field's measure: the
                          // field places them inside its border.
                          "QLineEdit QToolButton { min-width: 0; min-height: 0; padding: 0; border-radius: 0; }\n"
                          "QLineEdit QToolButton:hover { background: transparent; }\n")
               .arg(hex(AppColors::secondaryContainer));
    // Text fields: filled white, radius 12, 16 inside; primary when focused, red on error.
    css += QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {"
        " background: white; color: %1; border: 1px solid %2; border-radius: 12px; padding: 0 16px;"
        " min-height: 48px; selection-background-color: %3; }\n"
        "QPlainTextEdit, QTextEdit { padding: 12px 16px; }\n"
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
        " QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid %3; }\n"
        "QLineEdit:disabled, QComboBox:disabled { border-color: %4; color: %5; }\n"
        "QLineEdit[error=\"true\"], QComboBox[error=\"true\"], QPlainTextEdit[error=\"true\"] {"
        " border: 1px solid %6; }\n"
        "QLineEdit[error=\"true\"]:focus, QComboBox[error=\"true\"]:focus,"
        " QPlainTextEdit[error=\"true\"]:focus { border: 2px solid %6; }\n"
        "QComboBox::drop-down { border: none; width: 40px; }\n"
        "QComboBox::down-arrow { image: url(:/icons/liste_deroulante.svg); width: 20px; height: 20px; }\n"
        "QComboBox::down-arrow:disabled { image: url(:/icons/liste_deroulante_inactive.svg); }\n")
               .arg(onSurface, hex(AppColors::fieldBorder), primary, outlineVariant, disabledText, error);
    // A button that opens a chooser in a form looks like the fields beside it, not like an action.
    css += QStringLiteral("QPushButton[variant=\"field\"] { background: white; color: %1; border: 1px solid %2;"
                          " border-radius: 12px; padding: 0 12px; min-height: 48px; text-align: left; }\n"
                          "QPushButton[variant=\"field\"]:focus { border: 2px solid %3; }\n"
                          "QPushButton[variant=\"field\"]:hover { background: white; }\n")
               .arg(onSurface, hex(AppColors::fieldBorder), primary);
    // Lists and menus that open over the page: a plain list under the field (never a see-through menu), white,
    // the item under the pointer or the keys on the light green of the theme with its text dark.
    css += QStringLiteral(
        "QComboBox { combobox-popup: 0; }\n"
        "QComboBox QAbstractItemView { background: white; color: %1; border: 1px solid %2;"
        " outline: 0; padding: 4px 0; selection-background-color: %3; selection-color: %1; }\n"
        // An item of its own background: without one, Qt draws it unpadded and only the highlighted item,
        // which has one, takes the padding (its text then shifts).
        "QComboBox QAbstractItemView::item { min-height: 36px; padding: 0 12px; background: white; }\n"
        "QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover {"
        " background: %3; color: %1; }\n"
        "QMenu { background: white; color: %1; border: 1px solid %2; padding: 4px 0; }\n"
        "QMenu::item { padding: 8px 24px 8px 16px; background: transparent; }\n"
        "QMenu::item:selected { background: %3; color: %1; }\n"
        "QMenu::item:disabled { color: %4; }\n")
               .arg(onSurface, hex(AppColors::outline), hex(AppColors::secondaryContainer), disabledText);
    // A separating line (QFrame's horizontal or vertical line) in the theme's light outline, never Fusion's
    // black shadow line across the page.
    css += QStringLiteral("QFrame[frameShape=\"4\"] { border: none; border-top: 1px solid %1; max-height: 1px; }\n"
                          "QFrame[frameShape=\"5\"] { border: none; border-left: 1px solid %1; max-width: 1px; }\n")
               .arg(outlineVariant);
    css += QStringLiteral("QLabel[role=\"fieldLabel\"] { color: %1; font-weight: 500; }\n"
                          "QLabel[role=\"fieldLabel\"][focused=\"true\"] { color: %2; }\n"
                          "QLabel[role=\"fieldLabel\"][error=\"true\"] { color: %3; }\n"
                          "QLabel[role=\"fieldError\"] { color: %3; font-size: 12px; }\n")
               .arg(secondaryText, primary, error);
    // Cards: white, flat, radius 14, outline-variant border; their outer margin is the theme's.
    css += QStringLiteral(
        "QFrame[carte=\"true\"] { background: white; border: 1px solid %1; border-radius: 14px; margin: 4px; }\n"
        "QFrame[carte=\"true\"] QLabel { border: none; background: transparent; margin: 0; }\n")
               .arg(outlineVariant);
    css += QStringLiteral(
        // A scroll area fills what it holds with the window's colour: inside a white dialog or card it would show
        // as an off-white panel.
        "QScrollArea, QScrollArea > QWidget > QWidget#qt_scrollarea_viewport,"
        " QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }\n"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
        "QScrollBar::handle:vertical { background: %1; border-radius: 5px; min-height: 32px; }\n"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }\n"
        "QProgressBar { background: %2; border: none; border-radius: 3px; max-height: 6px; }\n"
        "QProgressBar::chunk { background: %3; border-radius: 3px; }\n")
               .arg(hex(AppColors::outline), hex(AppColors::secondaryContainer), primary);
    css += QStringLiteral(
        "QTabBar::tab { background: transparent; color: %1; font-weight: 500; padding: 10px 16px;"
        " border: none; border-bottom: 2px solid transparent; }\n"
        "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n"
        "QFrame[role=\"divider\"] { background: %3; max-height: 1px; min-height: 1px; border: none; }\n")
               .arg(secondaryText, primary, outlineVariant);
    css += QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 8px; }\n").arg(onSurface);
    return css;
}
