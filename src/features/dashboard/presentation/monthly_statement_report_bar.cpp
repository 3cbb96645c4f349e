/*
 * Offers two buttons that turn one monthly statement into a PDF, either saved as a file or
 * printed. Both go through produirePdf(), which composes the bytes with the function held by
 * compositeurDeBilanProvider and reports the outcome through the Navigator. m_occupe is the shared
 * state: it blocks a second run, and redessiner() turns it into the buttons' label and enabled
 * state. The last function registers the bar under a key, so that the statement screen can create
 * it without naming its class.
 */
#include "features/dashboard/presentation/monthly_statement_report_bar.h"

#include "core/pdf/polices_facture.h"
#include "core/sharing/file_saving.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/dashboard/domain/monthly_statement_report.h"
#include "features/dashboard/presentation/monthly_statement_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/sharing/imprimer_pdf.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QCoroTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <chrono>

const Provider<CompositeurDeBilan> compositeurDeBilanProvider("compositeurDeBilanProvider", [](ProviderContainer&) {
    return std::make_unique<CompositeurDeBilan>(
        [](const MonthlyStatement& bilan, const QList<MonthlyStatementSummary>& historique) {
            return formatBilanMensuelPdf(bilan, historique, policesFacture());
        });
});

BarreDActionDuBilan::BarreDActionDuBilan(ProviderContainer& container, Shop shop, MonthlyStatement bilan,
    QList<MonthlyStatementSummary> historique, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_bilan(std::move(bilan)),
      m_historique(std::move(historique))
{
    setObjectName(QStringLiteral("bilan-barre-d-action"));
    auto* rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(12, 12, 12, 12);
    rangee->setSpacing(8);
    m_telecharger = new QPushButton(appIcon(AppIcon::download, AppColors::onPrimary), {});
    m_telecharger->setObjectName(QStringLiteral("bilan-telecharger"));
    connect(m_telecharger, &QPushButton::clicked, this, [this] { produirePdf(false); });
    rangee->addWidget(m_telecharger, 1);
    m_imprimer = new QToolButton;
    m_imprimer->setObjectName(QStringLiteral("bilan-imprimer"));
    m_imprimer->setIcon(appIcon(AppIcon::printer, AppColors::onPrimaryContainer));
    m_imprimer->setToolTip(QStringLiteral("Imprimer"));
    m_imprimer->setAccessibleName(QStringLiteral("Imprimer"));
    m_imprimer->setIconSize(QSize(24, 24));
    m_imprimer->setMinimumSize(50, 50);
    m_imprimer->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; }")
                                  .arg(AppColors::secondaryContainer.name()));
    connect(m_imprimer, &QToolButton::clicked, this, [this] { produirePdf(true); });
    rangee->addWidget(m_imprimer);
    redessiner();
}

// Lowers the case first, since the pattern knows only a-z. "Chez Awa & Fils" gives
// "chez-awa-fils". An accented letter counts as another character, and a run at either end also
// leaves a dash: "Épicerie 2" gives "-picerie-2".
QString BarreDActionDuBilan::sansEspaces(const QString& nom)
{
    static const QRegularExpression autres(QStringLiteral("[^a-z0-9]+"));
    return nom.toLower().replace(autres, QStringLiteral("-"));
}

QString BarreDActionDuBilan::nomDeBase() const
{
    return QStringLiteral("bilan-") + m_bilan.month + u'-' + sansEspaces(m_shop.name);
}

void BarreDActionDuBilan::redessiner()
{
    m_telecharger->setText(m_occupe ? QStringLiteral("Préparation…") : QStringLiteral("Télécharger en PDF"));
    m_telecharger->setEnabled(!m_occupe);
    m_imprimer->setEnabled(!m_occupe);
}

QCoro::Task<> BarreDActionDuBilan::produirePdf(bool imprimer)
{
    const ScreenGuard guard(this);
    // No suspension lies between this test and the assignment below, so a second click cannot slip
    // in between them.
    if (m_occupe)
        co_return;
    // Held by a QPointer and taken before the first wait, because the message may be due after
    // this bar is destroyed. The lambda uses nothing of the bar itself.
    const QPointer<Navigator> messager = Navigator::of(this);
    const auto dire = [&messager](const QString& message, bool echec) {
        if (messager)
            messager->showSnackBar({ message, {}, {}, 4000, echec });
    };
    m_occupe = true;
    redessiner();
    try {
        // Let "Préparation…" be drawn before the report is composed.
        auto drawing = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await guard(drawing);
        // Composition is synchronous and holds up the event loop, which is why the busy state had
        // to be drawn beforehand.
        const QByteArray octets = m_container.read(compositeurDeBilanProvider)(m_bilan, m_historique);
        const QString base = nomDeBase();
        if (imprimer) {
            // The outcome is told by the navigator, the bar gone or not.
            auto impression = m_container.read(pdfPrinterProvider)(octets, base);
            // Awaited without the guard, so the code goes on even when the bar is gone. From here
            // to the alive() test only locals may be used, no member.
            const PdfPrintResult imprime = co_await std::move(impression);
            if (const std::optional<QString> dit = printedFileMessage(imprime))
                dire(*dit, false);
        } else {
            auto ecriture = sharePdfBytes(octets, base + QStringLiteral(".pdf"),
                QStringLiteral("Bilan de ") + m_bilan.monthLabel + QStringLiteral(" — ") + m_shop.name);
            const QString chemin = co_await std::move(ecriture);
            // An empty path means no file to announce, so nothing is said.
            if (!chemin.isEmpty())
                dire(messageEnregistrement(chemin), false);
        }
    } catch (const std::exception& erreur) {
        qDebug().noquote() << QStringLiteral("Bilan PDF impossible : ") + QString::fromUtf8(erreur.what());
        dire(imprimer ? QStringLiteral("Impression impossible sur cet appareil. Téléchargez le bilan en PDF pour "
                                       "l’imprimer depuis une autre application.")
                      : QStringLiteral("Impossible de produire le PDF pour le moment."),
            true);
    }
    // The unguarded waits above may have outlived the bar; its members may be touched only after
    // this test.
    if (!guard.alive())
        co_return;
    m_occupe = false;
    redessiner();
    // Emitted after a failure as well as a success, once the buttons are enabled again.
    emit actionTerminee();
}

// The three argument keys must match those MonthlyStatementScreen::render() fills in. A missing
// key or another type raises no error: QVariant::value() then returns a default-constructed
// object, and the bar would work on an empty statement.
void enregistrerLeRapportDuBilan(ProviderContainer& container)
{
    container.read(registreDuMenuProvider)
        .enregistrerEcranLie(QString::fromLatin1(MonthlyStatementScreen::barreDActionLiee),
            [](ProviderContainer& c, const QVariantMap& argument) -> QWidget* {
                return new BarreDActionDuBilan(c, argument.value(QStringLiteral("shop")).value<Shop>(),
                    argument.value(QStringLiteral("bilan")).value<MonthlyStatement>(),
                    argument.value(QStringLiteral("historique")).value<QList<MonthlyStatementSummary>>());
            });
}

#include "moc_monthly_statement_report_bar.cpp"
