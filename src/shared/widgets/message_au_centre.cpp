#include "shared/widgets/message_au_centre.h"

#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* messageAuCentre(const QString& texte, const QString& nom, const QColor& color)
{
    auto* corps = new QWidget;
    auto* centre = new QVBoxLayout(corps);
    centre->setContentsMargins(24, 24, 24, 24);
    QLabel* label = styledLabel(texte, TextRole::bodyMedium, color);
    label->setObjectName(nom);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    centre->addWidget(label, 0, Qt::AlignCenter);
    return corps;
}
