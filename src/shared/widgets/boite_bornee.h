#pragma once

#include <QPointer>
#include <QWidget>

// Gives its content the smaller of its own width and a maximum (0: no maximum), centred or at the leading
// edge, and its whole height.
class BoiteBornee : public QWidget
{
    Q_OBJECT
public:
    BoiteBornee(QWidget* content, int maxWidth, Qt::Alignment alignment, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    int maxWidth() const { return m_maxWidth; }
    void setMaxWidth(int maxWidth);
    // The width the content gets in a box of `width`.
    int contentWidthFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void place();

private:
    QPointer<QWidget> m_content;
    int m_maxWidth;
    Qt::Alignment m_alignment;
};
