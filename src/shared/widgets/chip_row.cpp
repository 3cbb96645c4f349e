#include "shared/widgets/chip_row.h"

#include "design/app_style.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int chipTextWidth = 180;
constexpr int chipRowHeight = 56;

} // namespace

ChipRow::ChipRow(const QString& name, QWidget* parent) : QScrollArea(parent), m_row(new QWidget)
{
    m_row->setObjectName(name);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar would take a chip's height inside the strip.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(chipRowHeight);
    setWidget(m_row);
}

QList<QPushButton*> ChipRow::chips() const
{
    return m_row->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

void ChipRow::setChips(const QList<QPushButton*>& chips)
{
    // A chip's own click may be what rebuilds the row: the old ones go once it has returned.
    for (QPushButton* old : this->chips()) {
        if (chips.contains(old))
            continue;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (QPushButton* chip : chips) {
        chip->setParent(m_row);
        // A chip that takes the focus would scroll the strip to itself, cut at the edge.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->show();
    }
    // The order given, whatever the order the chips joined the row in.
    for (QPushButton* chip : chips)
        chip->raise();
    arrange();
    horizontalScrollBar()->setValue(0);
}

void ChipRow::arrange()
{
    constexpr int gap = 8;
    const int height = m_row->parentWidget() ? m_row->parentWidget()->height() : 48;
    int x = 0;
    // Children are listed in their stacking order, which setChips made the order given.
    for (QPushButton* chip : chips()) {
        if (chip->isHidden())
            continue;
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, std::max(0, (height - size.height()) / 2), size.width(), size.height());
        x += size.width() + gap;
    }
    m_row->resize(std::max(1, x - gap), height);
}

void ChipRow::wheelEvent(QWheelEvent* event)
{
    // The wheel's turn moves the chips sideways, the only way they go.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    event->accept();
}

QPushButton* ChipRow::chip(const QString& text, const QIcon& icon)
{
    auto* chip = new QPushButton(icon, QString());
    chip->setProperty("variant", QStringLiteral("chip"));
    setChipText(chip, text);
    return chip;
}

void ChipRow::setChipText(QPushButton* chip, const QString& text, const QString& suffix)
{
    chip->ensurePolished();
    chip->setText(literalButtonText(chip->fontMetrics().elidedText(text, Qt::ElideRight, chipTextWidth) + suffix));
    chip->setToolTip(text + suffix);
    chip->setAccessibleName(text + suffix);
}

#include "moc_chip_row.cpp"
