#include "features/sales/presentation/counter_chip_row.h"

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

CounterChipRow::CounterChipRow(const QString& name, QWidget* parent) : QScrollArea(parent), m_row(new QWidget)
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

void CounterChipRow::setChips(const QList<QPushButton*>& chips)
{
    // A chip's own click may be what rebuilds the row: the old ones go once it has returned.
    for (QPushButton* old : m_row->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    constexpr int gap = 8;
    const int height = m_row->parentWidget() ? m_row->parentWidget()->height() : 48;
    int x = 0;
    for (QPushButton* chip : chips) {
        chip->setParent(m_row);
        // A chip that takes the focus would scroll the strip to itself, cut at the edge.
        chip->setFocusPolicy(Qt::NoFocus);
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, std::max(0, (height - size.height()) / 2), size.width(), size.height());
        chip->show();
        x += size.width() + gap;
    }
    m_row->resize(std::max(1, x - gap), height);
    horizontalScrollBar()->setValue(0);
}

void CounterChipRow::wheelEvent(QWheelEvent* event)
{
    // The wheel's turn moves the chips sideways, the only way they go.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    event->accept();
}

QPushButton* CounterChipRow::chip(const QString& text, const QIcon& icon)
{
    auto* chip = new QPushButton(icon, QString());
    chip->setProperty("variant", QStringLiteral("chip"));
    chip->ensurePolished();
    chip->setText(literalButtonText(chip->fontMetrics().elidedText(text, Qt::ElideRight, chipTextWidth)));
    chip->setToolTip(text);
    chip->setAccessibleName(text);
    return chip;
}

#include "moc_counter_chip_row.cpp"
