/*
 * Swaps the widget held by a layout for another, updating the caller's own pointer so that the
 * next swap removes the right one.
 */
#include "shared/widgets/corps_d_ecran.h"

#include <QVBoxLayout>
#include <QWidget>

void replaceScreenBody(QVBoxLayout* holder, QWidget*& current, QWidget* next)
{
    if (current) {
        holder->removeWidget(current);
        // Deferred, because a widget inside the old body may have triggered the swap.
        current->deleteLater();
    }
    current = next;
    if (next)
        holder->addWidget(next);
}

QVBoxLayout* nouveauCorps(QVBoxLayout* holder, QWidget*& current)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    replaceScreenBody(holder, current, body);
    return column;
}
