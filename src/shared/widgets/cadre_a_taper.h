#pragma once

#include <QFrame>
#include <functional>

class QHBoxLayout;

// A frame that runs its action when tapped anywhere on it; it draws nothing of its own.
class CadreATaper : public QFrame
{
    Q_OBJECT
public:
    explicit CadreATaper(std::function<void()> tap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tap;
};

// The row of a record in a file of records: the avatar, the title in semi-bold and the subtitle in grey under
// it, laid on `card`; the row is returned for what follows the texts. `aLaLigne`: long texts wrap.
QHBoxLayout* ligneDeFiche(QFrame* card, QWidget* avatar, const QString& title, const QString& subtitle, bool aLaLigne);
