#pragma once

#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a screen: a back arrow when something lies below the screen, the title, and
// icon actions on the right.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QToolButton* addAction(const QIcon& icon, const QString& tooltip);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
};
