#include "shared/widgets/carte.h"

#include <QVBoxLayout>

Carte::Carte(QWidget* parent) : QFrame(parent), m_body(new QVBoxLayout(this))
{
    setProperty("carte", true);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(8);
}
