/*
 * Word-wrapped labels of one look share tables of sizes keyed by text, so a text already measured
 * by one label is not laid out again by another.
 */
#include "shared/widgets/measured_label.h"

void TextMeasures::makeRoom()
{
    constexpr qsizetype kAtMost = 20'000;
    // Checked before each insertion, so a table holds at most 20,001 entries; then all three are
    // emptied together.
    if (sizeHints.size() > kAtMost || minimumSizeHints.size() > kAtMost || heights.size() > kAtMost) {
        sizeHints.clear();
        minimumSizeHints.clear();
        heights.clear();
    }
}

MeasuredLabel::MeasuredLabel(std::shared_ptr<TextMeasures> measures) : m_measures(std::move(measures))
{
    setWordWrap(true);
}

void MeasuredLabel::setMeasures(std::shared_ptr<TextMeasures> measures)
{
    // The keys don't include the font, so a label whose look changes needs other measures, never
    // null.
    m_measures = std::move(measures);
    updateGeometry();
}

QSize MeasuredLabel::sizeHint() const
{
    return remembered(m_measures->sizeHints, [this] { return QLabel::sizeHint(); });
}

QSize MeasuredLabel::minimumSizeHint() const
{
    return remembered(m_measures->minimumSizeHints, [this] { return QLabel::minimumSizeHint(); });
}

int MeasuredLabel::heightForWidth(int width) const
{
    const std::pair<QString, int> key { text(), width };
    if (const auto known = m_measures->heights.constFind(key); known != m_measures->heights.cend())
        return *known;
    ensurePolished();
    const int height = QLabel::heightForWidth(width);
    m_measures->makeRoom();
    m_measures->heights.insert(key, height);
    return height;
}

template <typename Measure> QSize MeasuredLabel::remembered(QHash<QString, QSize>& known, Measure measure) const
{
    if (const auto found = known.constFind(text()); found != known.cend())
        return *found;
    // Polishing applies the style's font first; otherwise a wrong size would be stored for every
    // label sharing the table.
    ensurePolished();
    const QSize size = measure();
    m_measures->makeRoom();
    known.insert(text(), size);
    return size;
}
