#include "shared/widgets/app_dialog.h"

#include "design/app_typography.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppDialog::AppDialog(const QString& title, QWidget* parent)
    : QWidget(parent), m_content(new QVBoxLayout), m_buttons(new QHBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialog-title"));
    heading->setFont(AppTypography::font(TextRole::headlineSmall));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addLayout(m_content);
    m_buttons->addStretch();
    m_buttons->setSpacing(8);
    layout->addLayout(m_buttons);
}

QPushButton* AppDialog::addButton(const QString& label, bool main)
{
    auto* button = new QPushButton(label);
    if (!main)
        button->setProperty("variant", QStringLiteral("text"));
    m_buttons->addWidget(button);
    return button;
}
