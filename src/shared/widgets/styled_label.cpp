#include "shared/widgets/styled_label.h"

#include <QEvent>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <utility>

namespace {

// A wrapping label that remembers its height at the last few widths it was asked for. A layout asks each of its
// labels again at every pass, at a width or two, and QLabel lays its text out anew each time: a list of a few hundred
// lines, one line added, laid out every other line's text again. Its own measures, unlike MeasuredLabel's shared
// by text: a caller may give it any font or margins afterwards.
class WrappingLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        const Look now { text(), wordWrap(), margin(), indent(), textFormat(), pixmap().cacheKey() };
        if (!(now == m_look)) {
            m_look = now;
            m_heights.clear();
        }
        for (const auto& [known, height] : std::as_const(m_heights)) {
            if (known == width)
                return height;
        }
        const int height = QLabel::heightForWidth(width);
        static constexpr qsizetype kWidthsKept = 4;
        if (m_heights.size() >= kWidthsKept)
            m_heights.removeFirst();
        m_heights.append({ width, height });
        return height;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // A font, a style or margins that change the text's measure.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::ContentsRectChange)
            m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
    struct Look
    {
        QString text;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;
        Qt::TextFormat format = Qt::PlainText;
        qint64 pixmap = 0;
        bool operator==(const Look&) const = default;
    };
    mutable Look m_look;
    mutable QList<std::pair<int, int>> m_heights;
};

} // namespace

void setTextColor(QWidget* widget, const QColor& color)
{
    // Through the palette rather than a style sheet of its own: a sheet per label is parsed and matched for each
    // one built, and a list of thousands of lines builds many.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new WrappingLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* styledLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent)
{
    QLabel* label = wrappingLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTypography::font(role));
    setTextColor(label, color.isValid() ? color : AppTypography::textTheme(role).color);
    return label;
}
