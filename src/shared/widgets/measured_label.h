#pragma once

#include <QHash>
#include <QLabel>
#include <QSize>
#include <QString>
#include <memory>
#include <utility>

// What a list's word-wrapped texts measure, by text, for one look (font and style): a search shows the same
// names again and again, and laying a wrapped text out anew at each measure was most of refilling a line.
struct TextMeasures
{
    QHash<QString, QSize> sizeHints;
    QHash<QString, QSize> minimumSizeHints;
    QHash<std::pair<QString, int>, int> heights;

    // A few lines' worth of texts per product seen; bounded all the same.
    void makeRoom();
};

// A word-wrapped label that takes its measures from those of its look once they are known. The labels keep the
// measures alive: they may be asked for a size while their screen is destroyed.
class MeasuredLabel : public QLabel
{
public:
    explicit MeasuredLabel(std::shared_ptr<TextMeasures> measures);

    void setMeasures(std::shared_ptr<TextMeasures> measures);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    template <typename Measure> QSize remembered(QHash<QString, QSize>& known, Measure measure) const;

    std::shared_ptr<TextMeasures> m_measures;
};
