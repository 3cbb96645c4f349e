#pragma once

#include "core/update/update_repository.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Opens an address in another application (the web browser); answers whether the system could.
using LinkOpener = std::function<bool(const QUrl&)>;
bool ouvrirDansLeNavigateur(const QUrl& address);

// Stands above the navigator: asks once per run whether a newer version exists, then shows a banner
// over the content, or a blocking page in its place when this version may no longer run.
class UpdateGate : public QWidget
{
    Q_OBJECT
public:
    UpdateGate(QWidget* content, UpdateRepository& repository, int ownVersionCode, LinkOpener opener,
        QWidget* parent = nullptr);

    bool showsBanner() const;
    bool showsBlockingPage() const;

signals:
    // The check of this run is over, whatever it found.
    void verificationTerminee();

private:
    QCoro::Task<> verifier();
    QCoro::Task<> plusTard();
    void telecharger();
    void refresh();
    QWidget* buildBanner();
    QWidget* buildBlockingPage();

    QWidget* m_content;
    UpdateRepository& m_repository;
    int m_ownVersionCode;
    LinkOpener m_opener;
    std::optional<AppUpdate> m_update;
    bool m_postponedThisRun = false;
    bool m_linkFailed = false;

    QWidget* m_banner = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QLabel* m_bannerDetail = nullptr;
    QWidget* m_blockingPage = nullptr;
    QPushButton* m_blockingDownload = nullptr;
    QLabel* m_blockingFailure = nullptr;
    QLabel* m_blockingAddress = nullptr;
};
