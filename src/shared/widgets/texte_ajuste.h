#pragma once

#include <QLabel>

// One line of text drawn smaller when it is too wide, never cut or wrapped.
// Placed by the label's alignment (left and vertically centred unless set).
class TexteAjuste : public QLabel
{
    Q_OBJECT
public:
    TexteAjuste(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    // The pixel size the text is drawn at in the current width.
    qreal drawnPixelSize() const;
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
