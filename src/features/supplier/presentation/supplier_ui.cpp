/*
 * Small helpers shared by the supplier screens: a passing message, two label styles, the start of
 * a submission, and a tappable card. The functions keep no state, and the labels are returned
 * without a parent, for the caller to place in a layout.
 */
#include "features/supplier/presentation/supplier_ui.h"

#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>

namespace supplier_ui {

// The message goes to the Navigator found from the widget; if there is none, it is dropped
// silently.
void annoncer(QWidget* from, const QString& text)
{
    if (Navigator* navigator = Navigator::of(from))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

QLabel* titre(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = scaledFont(label->font(), 1.15);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* petitTexte(const QString& text, const QColor& color)
{
    auto* label = wrappingLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color.name()));
    return label;
}

// Clears the error of the previous attempt as the new one starts. Nothing here ends the loading
// state, so the caller must do it.
void envoiCommence(LoadingFilledButton* button, FormActionBar* actions)
{
    button->setLoading(true);
    actions->setErrorMessage(QString());
}

} // namespace supplier_ui

CarteCliquable::CarteCliquable(std::function<void()> onTap, QWidget* parent) : CadreATaper(std::move(onTap), parent)
{
    setObjectName(QStringLiteral("carte-cliquable"));
    // The selector is the class name, so the border does not spread to the labels inside, and a
    // card given another object name, as in the supplier list, keeps its style.
    setStyleSheet(QStringLiteral("CarteCliquable { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(AppColors::outlineVariant.name()));
}

#include "moc_supplier_ui.cpp"
