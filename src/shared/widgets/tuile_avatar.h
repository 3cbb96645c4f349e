#pragma once

#include <QIcon>
#include <QLabel>

// A rounded square with an icon or a short text (such as initials) in its middle.
class TuileAvatar : public QLabel
{
    Q_OBJECT
public:
    TuileAvatar(const QString& text, int side = 40, const QColor& background = QColor(0xEDF3EE),
        const QColor& foreground = QColor(0x3D7A5C), QWidget* parent = nullptr);
    TuileAvatar(const QIcon& icon, int side = 40, const QColor& background = QColor(0xEDF3EE),
        const QColor& foreground = QColor(0x3D7A5C), QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& foreground);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    QColor m_background;
    QColor m_foreground;
};
