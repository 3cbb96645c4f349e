#pragma once

#include <QCoroTask>
#include <QWidget>

class Form;
class FormActionBar;
class LoadingFilledButton;
class ProviderContainer;
class QVBoxLayout;
class TextFormField;

// The layout and the sending rule of the password screens: a title bar, a scrolling form, and the action bar
// pinned at the bottom with the request's error above its button. A failure shows "Serveur injoignable…"
// without an answer, the server's message when it gives one, else the page's own fallback text.
class PasswordFormPage : public QWidget
{
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }
    QString errorMessage() const { return m_errorMessage; }

protected:
    PasswordFormPage(ProviderContainer& container, const QString& title, const QString& actionLabel,
        const QString& fallback, QWidget* parent);

    // The request, with the values of the form; a failure is shown in the action bar.
    virtual QCoro::Task<> request() = 0;
    // What follows a success, while the page is still there.
    virtual QCoro::Task<> succeeded() = 0;

    void addToForm(QWidget* widget);
    // Return in `field` moves to `next`, or sends when `next` is none.
    void onReturn(TextFormField* field, TextFormField* next);
    // Checks the form, then sends, unless a request runs.
    void submit();

    ProviderContainer& m_container;

private:
    QCoro::Task<> send();
    void setBusy(bool busy);
    void setErrorMessage(const QString& message);

    QString m_fallback;
    Form* m_form;
    QVBoxLayout* m_fields;
    LoadingFilledButton* m_button;
    FormActionBar* m_actionBar;
    bool m_busy = false;
    QString m_errorMessage;
};
