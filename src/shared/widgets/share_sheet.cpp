#include "shared/widgets/share_sheet.h"

#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

QUrl lien(const QString& base, const QString& key, const QString& text, const QString& subject = {})
{
    QUrl url(base);
    QUrlQuery query;
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(key, text);
    url.setQuery(query);
    return url;
}

} // namespace

QCoro::Task<bool> partagerTexte(QWidget* context, QString text, QString subject)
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
    const auto add = [sheet, layout](const QString& label, const QString& name, std::function<void()> action) {
        auto* button = new QPushButton(label);
        button->setObjectName(name);
        button->setProperty("variant", QStringLiteral("outlined"));
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, action] {
            action();
            Navigator::of(sheet)->close(sheet);
        });
        layout->addWidget(button);
    };
    add(QStringLiteral("Copier le texte"), QStringLiteral("partage-copier"),
        [text] { QGuiApplication::clipboard()->setText(text); });
    add(QStringLiteral("WhatsApp"), QStringLiteral("partage-whatsapp"),
        [text] { QDesktopServices::openUrl(lien(QStringLiteral("https://wa.me/"), QStringLiteral("text"), text)); });
    add(QStringLiteral("SMS"), QStringLiteral("partage-sms"),
        [text] { QDesktopServices::openUrl(lien(QStringLiteral("sms:"), QStringLiteral("body"), text)); });
    add(QStringLiteral("E-mail"), QStringLiteral("partage-email"), [text, subject] {
        QDesktopServices::openUrl(lien(QStringLiteral("mailto:"), QStringLiteral("body"), text, subject));
    });
    auto showing = navigator->showBottomSheet(sheet);
    co_await std::move(showing);
    co_return true;
}
