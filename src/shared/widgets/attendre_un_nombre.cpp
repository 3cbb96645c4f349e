/*
 * Focuses the field after asking for the dialog and before suspending; a valid answer that cannot
 * be converted to a number comes back as 0, not as none.
 */
#include "shared/widgets/attendre_un_nombre.h"

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>

QCoro::Task<std::optional<double>> attendreUnNombre(
    Navigator* navigator, AppDialog* dialog, TextFormField* field, bool toutSelectionner)
{
    auto asking = navigator->showDialog(dialog);
    field->edit()->setFocus();
    if (toutSelectionner)
        field->edit()->selectAll();
    const QVariant answer = co_await std::move(asking);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toDouble();
}
