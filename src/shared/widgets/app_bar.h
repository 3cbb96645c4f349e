#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a screen: a back arrow ("Retour") when something lies below the screen, the
// title, and icon actions on the right. The standard back action closes the screen; a screen may give its own.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    void setTitle(const QString& title);
    QToolButton* addAction(const QIcon& icon, const QString& tooltip);
    // The "Actualiser" action, named `objectName`, running `action` when one is given.
    QToolButton* addRefreshAction(const QString& objectName, std::function<void()> action = {});
    // A widget before the title, such as a logo.
    void setLeading(QWidget* widget);
    // With an action, the back arrow always shows and runs it; without, the standard back action.
    void setBackAction(std::function<void()> action);
    QToolButton* backButton() const { return m_back; }
    // Runs the back action the screen gave; false when it gave none.
    bool runOwnBackAction();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void goBack();

    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    std::function<void()> m_backAction;
};
