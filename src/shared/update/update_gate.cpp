/*
 * Checks once for a newer version and shows the result as a banner above the content or as a page
 * in its place. verifier() stores the update in m_update only when there is something to show, and
 * refresh() derives what is visible and what the labels say from m_update, m_postponedThisRun and
 * m_linkFailed. The buttons lead to plusTard() and telecharger(), which set one of those flags and
 * call refresh() again, so visibility is decided in a single place. The check and the postponement
 * are coroutines, so the interface keeps running while the repository answers.
 */
#include "shared/update/update_gate.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/cadre_d_ecran.h"

#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// Has the signature of LinkOpener, so it can be handed to the gate as its opener. The result tells
// whether the system took the request, not whether the page loaded.
bool ouvrirDansLeNavigateur(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}

// A null `content` is replaced by an empty widget, so the rest of the class uses m_content without
// testing it. The repository is held by reference and must outlive the gate.
UpdateGate::UpdateGate(
    QWidget* content, UpdateRepository& repository, int ownVersionCode, LinkOpener opener, QWidget* parent)
    : QWidget(parent),
      m_content(content ? content : new QWidget),
      m_repository(repository),
      m_ownVersionCode(ownVersionCode),
      m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("update-gate"));
    auto* layout = colonneDEcran(this);
    m_banner = buildBanner();
    m_blockingPage = buildBlockingPage();
    layout->addWidget(m_banner);
    // The content and the blocking page both have stretch 1, but refresh() shows only one of them
    // at a time, so that one gets all the height the banner leaves.
    layout->addWidget(m_content, 1);
    layout->addWidget(m_blockingPage, 1);
    // Must come after both builders, because refresh() uses the widgets they create. With m_update
    // still empty it shows the content, hides the banner and the page, and stops before the texts.
    refresh();
    // From the event loop, so that a check ending without a wait is still heard by whoever built the gate.
    QTimer::singleShot(0, this, [this] { verifier(); });
}

bool UpdateGate::showsBanner() const
{
    // isHidden() reads the widget's own hidden flag, so the answer holds even before the window is
    // on screen, when isVisible() would still be false.
    return !m_banner->isHidden();
}

bool UpdateGate::showsBlockingPage() const
{
    return !m_blockingPage->isHidden();
}

// Creates the banner and keeps its two labels in members, because their texts depend on the update
// and are filled in by refresh(). The later button comes before the download button, which stands
// out by its bold font.
QWidget* UpdateGate::buildBanner()
{
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("bandeau-mise-a-jour"));
    banner->setStyleSheet(QStringLiteral("#bandeau-mise-a-jour { background: #1565C0; }"
                                         "#bandeau-mise-a-jour QLabel { color: white; }"
                                         "#bandeau-mise-a-jour QPushButton { color: white; background: transparent;"
                                         " border: none; padding: 6px 12px; }"));
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(16, 10, 16, 10);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::update, Qt::white).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_bannerTitle = wrappingLabel();
    QFont titleFont = m_bannerTitle->font();
    titleFont.setWeight(QFont::DemiBold);
    m_bannerTitle->setFont(titleFont);
    m_bannerDetail = wrappingLabel();
    m_bannerDetail->setObjectName(QStringLiteral("mise-a-jour-detail"));
    // This label can carry the address received with the update, so it is shown literally and not
    // read as markup.
    m_bannerDetail->setTextFormat(Qt::PlainText);
    // Lets the user select and copy the address when the browser could not be opened.
    m_bannerDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_bannerDetail->setFont(scaledFont(m_bannerDetail->font(), 0.9));
    texts->addWidget(m_bannerTitle);
    texts->addWidget(m_bannerDetail);
    layout->addLayout(texts, 1);
    auto* later = new QPushButton(QStringLiteral("Plus tard"));
    later->setObjectName(QStringLiteral("mise-a-jour-plus-tard"));
    auto* download = new QPushButton(QStringLiteral("Télécharger"));
    download->setObjectName(QStringLiteral("mise-a-jour-telecharger"));
    QFont bold = download->font();
    bold.setBold(true);
    download->setFont(bold);
    layout->addWidget(later, 0, Qt::AlignBottom);
    layout->addWidget(download, 0, Qt::AlignBottom);
    connect(later, &QPushButton::clicked, this, [this] { plusTard(); });
    connect(download, &QPushButton::clicked, this, [this] { telecharger(); });
    return banner;
}

// Builds the page around two stretches that centre it vertically, and wraps it in a scroll area so
// that it stays readable on a small screen. It offers no way to postpone. The button text and the
// address are left empty here and set by refresh().
QWidget* UpdateGate::buildBlockingPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::update, AppColors::primary, 72).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Mise à jour nécessaire"));
    QFont titleFont = scaledFont(title->font(), 1.6);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = new QLabel(QStringLiteral(
        "Cette version de Zelvora ne peut plus être utilisée. La nouvelle corrige un problème important pour vos "
        "chiffres. Vos données enregistrées sur ce téléphone sont conservées."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    m_blockingDownload = new QPushButton;
    m_blockingDownload->setObjectName(QStringLiteral("mise-a-jour-obligatoire-telecharger"));
    m_blockingDownload->setIcon(appIcon(AppIcon::download, AppColors::onPrimary));
    connect(m_blockingDownload, &QPushButton::clicked, this, [this] { telecharger(); });
    layout->addWidget(m_blockingDownload, 0, Qt::AlignCenter);
    auto* note = new QLabel(QStringLiteral("Le fichier se télécharge d'abord. Ouvrez-le ensuite, depuis vos "
                                           "notifications ou dans Fichiers, pour installer."));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    setTextColor(note, AppColors::neutralGrey);
    layout->addWidget(note);
    // This label and the address below it need no hiding here: the whole page is hidden until an
    // update is stored, and refresh() then sets their visibility from m_linkFailed.
    m_blockingFailure = new QLabel(
        QStringLiteral("Ce téléphone n'a pas pu ouvrir la page. Tapez cette adresse dans votre navigateur :"));
    m_blockingFailure->setWordWrap(true);
    m_blockingFailure->setAlignment(Qt::AlignCenter);
    setTextColor(m_blockingFailure, AppColors::warningDark);
    layout->addWidget(m_blockingFailure);
    m_blockingAddress = new QLabel;
    m_blockingAddress->setTextFormat(Qt::PlainText);
    m_blockingAddress->setObjectName(QStringLiteral("mise-a-jour-adresse"));
    m_blockingAddress->setAlignment(Qt::AlignCenter);
    m_blockingAddress->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_blockingAddress);
    layout->addStretch(1);
    QScrollArea* scroll = zoneDefilante(page);
    scroll->setObjectName(QStringLiteral("mise-a-jour-obligatoire"));
    return scroll;
}

void UpdateGate::refresh()
{
    // Strictly greater: with own version 12, a minimum of 13 blocks while a minimum of 12 does
    // not.
    const bool blocking = m_update && m_update->minimumVersionCode > m_ownVersionCode;
    // Postponing affects the banner alone; a blocking update ignores m_postponedThisRun.
    const bool banner = m_update && !blocking && !m_postponedThisRun;
    m_content->setVisible(!blocking);
    m_blockingPage->setVisible(blocking);
    m_banner->setVisible(banner);
    if (!m_update)
        return;
    const QString& name = m_update->latestVersionName;
    m_bannerTitle->setText(name.isEmpty() ? QStringLiteral("Une nouvelle version de Zelvora est disponible.")
                                          : QStringLiteral("Zelvora ") + name + QStringLiteral(" est disponible."));
    m_bannerDetail->setText(m_linkFailed
            ? QStringLiteral("Ce téléphone n'a pas pu ouvrir la page. Allez sur ") + m_update->downloadUrl
            : QStringLiteral("Le fichier se télécharge, puis ouvrez-le pour installer."));
    m_blockingDownload->setText(name.isEmpty() ? QStringLiteral("Télécharger la nouvelle version")
                                               : QStringLiteral("Télécharger la version ") + name);
    m_blockingFailure->setVisible(m_linkFailed);
    m_blockingAddress->setVisible(m_linkFailed);
    m_blockingAddress->setText(m_update->downloadUrl);
}

// Decides whether the update found deserves to be shown. With own version 12: latest 12 shows
// nothing; latest 15 with minimum 12 shows the banner unless it was postponed; latest 15 with
// minimum 13 blocks without asking about a postponement.
QCoro::Task<> UpdateGate::verifier()
{
    const ScreenGuard guard(this);
    // The task is kept in a local so that it lives in the coroutine frame while it is awaited.
    auto checking = m_repository.check();
    const std::optional<AppUpdate> update = co_await guard(checking);
    bool show = update && update->latestVersionCode > m_ownVersionCode;
    if (show && update->minimumVersionCode <= m_ownVersionCode) {
        auto reading = m_repository.isPostponed(update->latestVersionCode);
        const bool postponed = co_await guard(reading);
        show = !postponed;
    }
    if (show) {
        // The only place that fills m_update, so an update that is not newer or was postponed
        // leaves the gate as it was built.
        m_update = update;
        refresh();
    }
    emit verificationTerminee();
}

// Records the postponement under latestVersionCode, the same code verifier() passes to
// isPostponed().
QCoro::Task<> UpdateGate::plusTard()
{
    if (!m_update)
        co_return;
    const ScreenGuard guard(this);
    auto postponing = m_repository.postpone(m_update->latestVersionCode);
    co_await guard(postponing);
    // Set after the repository call has finished, so the banner stays up until then.
    m_postponedThisRun = true;
    refresh();
}

void UpdateGate::telecharger()
{
    if (!m_update)
        return;
    // Spaces around the address are removed first, and the tolerant mode lets QUrl repair small
    // mistakes in the rest.
    const QUrl address(m_update->downloadUrl.trimmed(), QUrl::TolerantMode);
    bool opened = false;
    // The address comes from the server: only a web page is opened, never a file or another program.
    const QString scheme = address.scheme().toLower();
    // An empty address or one with a scheme such as "file" does not reach the opener; `opened`
    // stays false and the address is shown as text instead.
    if (address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // The opener is supplied from outside and may throw. This runs from a button click, and an
        // exception must not travel through Qt's event handling, so it counts as a failed opening.
        try {
            // Calling an empty std::function throws, so it is tested first.
            opened = m_opener && m_opener(address);
        } catch (...) {
            opened = false;
        }
    }
    // Both the banner and the blocking page read this flag, so one refresh gives the address
    // wherever the click came from.
    if (!opened) {
        m_linkFailed = true;
        refresh();
    }
}

#include "moc_update_gate.cpp"
