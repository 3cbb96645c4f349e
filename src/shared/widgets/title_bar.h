#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a screen: its title, and a back button ("Retour") while the screen can go back.
// The standard back action closes the screen; a screen may give its own instead.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // With an action, the back button always shows and runs it; without, the standard back action.
    void setBackAction(std::function<void()> action);
    QToolButton* backButton() const { return m_back; }
    // An icon button at the right end, in the order added.
    QToolButton* addAction(const QIcon& icon, const QString& tooltip);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void goBack();

    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_layout;
    std::function<void()> m_backAction;
};
