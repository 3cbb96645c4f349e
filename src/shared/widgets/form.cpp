/*
 * Validates the fields found among a form's descendants and scrolls to the first one left in
 * error. Fields are looked up at each call, so one added later is included without registration.
 */
#include "shared/widgets/form.h"

#include "shared/widgets/form_field.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

Form::Form(QWidget* parent) : QWidget(parent)
{
}

QList<FormField*> Form::fields() const
{
    return findChildren<FormField*>();
}

bool Form::validate()
{
    bool valid = true;
    // `validate()` stands left of `&&` so that it runs even after a failure; swapped, later fields
    // would not show their errors.
    for (FormField* field : fields())
        valid = field->validate() && valid;
    return valid;
}

FormField* Form::firstFieldInError() const
{
    for (FormField* field : fields()) {
        if (field->hasError())
            return field;
    }
    return nullptr;
}

namespace {

void scrollTo(FormField* field)
{
    QScrollArea* scroll = nullptr;
    for (QWidget* w = field->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    if (!scroll || !scroll->widget())
        return;
    QScrollBar* bar = scroll->verticalScrollBar();
    const int top = field->mapTo(scroll->widget(), QPoint(0, 0)).y();
    // With a viewport 600 high and a field at 500, the target is 500 - 90 = 410, then kept within
    // the bar's range.
    const int target = qBound(bar->minimum(), top - scroll->viewport()->height() * 15 / 100, bar->maximum());
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

bool validerEtMontrer(Form* form)
{
    if (!form)
        return false;
    if (form->validate())
        return true;
    // Positions are read on a later turn of the event loop, after validation has shown its error
    // texts.
    QTimer::singleShot(0, form, [guard = QPointer<Form>(form)] {
        if (!guard)
            return;
        if (FormField* field = guard->firstFieldInError())
            scrollTo(field);
    });
    return false;
}

#include "moc_form.cpp"
