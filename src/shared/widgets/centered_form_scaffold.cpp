/*
 * Stacks an optional top bar over a scrolling, width-limited form. The bar stays outside the
 * scroll area, so it remains in place while the form moves.
 */
#include "shared/widgets/centered_form_scaffold.h"

#include "shared/widgets/boite_bornee.h"

#include <QScrollArea>
#include <QVBoxLayout>

CenteredFormScaffold::CenteredFormScaffold(QWidget* topBar, QWidget* form, int maxWidth, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (topBar)
        layout->addWidget(topBar);
    auto* padded = new QWidget;
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->addWidget(form);
    // Takes the spare height, so a short form stays at the top instead of being stretched.
    inner->addStretch();
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(padded);
    // The limit applies to the scroll area, padding included: with 400, the form gets at most 400
    // - 2 × 24 = 352.
    layout->addWidget(new BoiteBornee(m_scroll, maxWidth, Qt::AlignHCenter), 1);
}

#include "moc_centered_form_scaffold.cpp"
