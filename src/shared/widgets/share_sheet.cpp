/*
 * Offers a plain text in a bottom sheet whose buttons either copy it or open a link built by
 * lienDePartage. partagerTexte builds the sheet, then waits for the value it was closed with and
 * turns it into success or failure. partagerTexteOuSignaler runs that wait under a ScreenGuard and
 * shows a snack bar on failure.
 */
#include "shared/widgets/share_sheet.h"

#include "platform/links/link_launcher.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QUrl lienDePartage(CanalDePartage canal, const QString& text, const QString& subject)
{
    // QUrlQuery would take a "%" of the text for an escape and leave "+", which readers turn into a space.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // For example, the text "50% + 1" becomes "50%25%20%2B%201".
    QString link;
    switch (canal) {
    case CanalDePartage::whatsapp:
        link = QStringLiteral("https://wa.me/?text=") + encoded(text);
        break;
    case CanalDePartage::sms:
        link = QStringLiteral("sms:?body=") + encoded(text);
        break;
    case CanalDePartage::email:
        link = QStringLiteral("mailto:?");
        // The subject goes to e-mail alone. Subject "A&B" with text "c" gives
        // "mailto:?subject=A%26B&body=c"; an empty subject gives "mailto:?body=c".
        if (!subject.isEmpty())
            link += QStringLiteral("subject=") + encoded(subject) + QLatin1Char('&');
        link += QStringLiteral("body=") + encoded(text);
        break;
    }
    // Read as already encoded, so that "%25" is not escaped a second time; the link is plain ASCII
    // here, so toLatin1 loses nothing.
    return QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
}

// The strings are taken by value because the coroutine still needs them after it suspends; `links`
// is a reference and must outlive the open sheet.
QCoro::Task<bool> partagerTexte(QWidget* context, LinkLauncher& links, QString text, QString subject)
{
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return false;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("partage-sheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addWidget(styledLabel(subject, TextRole::titleMedium));
    // Each button closes the sheet with whether its action went through.
    const auto add = [sheet, layout](const QString& label, const QString& name, std::function<bool()> action) {
        auto* button = new QPushButton(label);
        button->setObjectName(name);
        button->setProperty("variant", QStringLiteral("outlined"));
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, action] {
            // The action runs before the close, since its result is the value the sheet closes
            // with.
            const bool done = action();
            Navigator::of(sheet)->close(sheet, done);
        });
        layout->addWidget(button);
    };
    add(QStringLiteral("Copier le texte"), QStringLiteral("partage-copier"), [text] {
        QGuiApplication::clipboard()->setText(text);
        return true;
    });
    // The lambdas copy this pointer, not the launcher itself.
    LinkLauncher* opener = &links;
    const auto open = [text, subject, opener](CanalDePartage canal) {
        return [text, subject, canal, opener] { return opener->open(lienDePartage(canal, text, subject)); };
    };
    add(QStringLiteral("WhatsApp"), QStringLiteral("partage-whatsapp"), open(CanalDePartage::whatsapp));
    add(QStringLiteral("SMS"), QStringLiteral("partage-sms"), open(CanalDePartage::sms));
    add(QStringLiteral("E-mail"), QStringLiteral("partage-email"), open(CanalDePartage::email));
    auto showing = navigator->showBottomSheet(sheet);
    const QVariant done = co_await std::move(showing);
    // Dismissing the sheet is no failure.
    co_return !done.isValid() || done.toBool();
}

QCoro::Task<> partagerTexteOuSignaler(QWidget* context, LinkLauncher& links, QString text, QString subject)
{
    const ScreenGuard guard(context);
    auto sharing = partagerTexte(context, links, std::move(text), std::move(subject));
    const bool shared = co_await guard(sharing);
    // Looked up after the wait, so the message goes to the navigator that holds `context` by then;
    // without one, nothing is shown.
    Navigator* navigator = Navigator::of(context);
    if (!shared && navigator)
        navigator->showSnackBar({ QStringLiteral("Impossible d'ouvrir le partage pour le moment."), {}, {}, 4000 });
}
