#pragma once

#include <QCoroTask>
#include <QVariant>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The body of an in-window dialog: a title, its content, and a row of buttons at the end.
class AppDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AppDialog(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }
    // A text button, or a filled one for the main action.
    QPushButton* addButton(const QString& label, bool main = false);

private:
    QVBoxLayout* m_content;
    QHBoxLayout* m_buttons;
};

// Shows `dialog` over `context` and gives what it closed with; none when it is cancelled or dismissed, or when
// the context is in no navigator (the dialog is then deleted unseen).
QCoro::Task<std::optional<QVariant>> reponseDuDialogue(QWidget* context, QWidget* dialog);

// The same answer read as a `T`; none when the dialog gives none.
template <typename T> QCoro::Task<std::optional<T>> dialogAnswerAs(QWidget* context, QWidget* dialog)
{
    auto showing = reponseDuDialogue(context, dialog);
    const std::optional<QVariant> answer = co_await std::move(showing);
    if (!answer)
        co_return std::nullopt;
    co_return answer->value<T>();
}

// Asks a yes-or-no question in a dialog over `context`: true only for `confirm`; cancelling, dismissing the
// dialog or a context in no navigator answer false. `confirmKey` names the confirm button when given.
QCoro::Task<bool> confirmerDansDialogue(
    QWidget* context, QString title, QString text, QString cancel, QString confirm, QString confirmKey = {});
