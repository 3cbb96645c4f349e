/*
 * Lays out the expense form and sends what it holds to the expense repository when saved. The
 * receipt photo lives in memory as bytes plus a media type, which are set together and cleared
 * together. The constructor, the remove button and a successful pick call montrerPhoto, which
 * derives the visible widgets from those bytes. Saving reads the fields and photo inside a
 * callback, then a second callback starts the sending pass in the background.
 */
#include "features/expense/presentation/new_expense_screen.h"

#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/presentation/expense_form_fields.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kQualitePhoto = 80;

// The preview: cropped to fill 180 px of height, corners rounded by 8.
QPixmap apercu(const QByteArray& bytes, int width)
{
    // Expanding scales until both sides cover the target, and the centred draw lets the excess
    // fall outside. A 400 × 400 image at width 360 becomes 360 × 360, drawn at y = (180 - 360) / 2
    // = -90, so 90 px are lost at top and bottom. Bytes that don't decode, or a width of zero or
    // less, give a null pixmap.
    QImage image;
    if (!image.loadFromData(bytes) || width <= 0)
        return {};
    const QSize size(width, 180);
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
    // The clip must be set before drawing, since it only affects later painting; the transparent
    // fill is what shows in the corners.
    painter.setClipPath(clip);
    painter.drawImage(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), scaled);
    return out;
}

} // namespace

NewExpenseScreen::NewExpenseScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("new-expense-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Nouvelle dépense")));

    m_form = new Form;
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    m_champs
        = std::make_unique<ChampsDeDepense>(column, m_shop.currency, QStringLiteral("LOYER"), QStringLiteral("CASH"));
    column->addWidget(styledLabel(QStringLiteral("Photo du reçu — optionnelle"), TextRole::titleSmall));

    m_ajouterPhoto
        = new QPushButton(appIcon(AppIcon::addPhoto, AppColors::primary), QStringLiteral("Ajouter une photo"));
    m_ajouterPhoto->setObjectName(QStringLiteral("depense-ajouter-photo"));
    m_ajouterPhoto->setProperty("variant", "outlined");
    column->addWidget(m_ajouterPhoto);

    m_apercu = new QWidget;
    m_apercu->setFixedHeight(180);
    m_image = new QLabel(m_apercu);
    m_image->setObjectName(QStringLiteral("depense-apercu-photo"));
    // Sits in no layout, so that it can overlap the image; montrerPhoto positions it.
    auto* retirer = new QToolButton(m_apercu);
    retirer->setObjectName(QStringLiteral("depense-retirer-photo"));
    retirer->setIcon(appIcon(AppIcon::close, Qt::white));
    retirer->setToolTip(QStringLiteral("Retirer la photo"));
    retirer->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,0.55); border-radius: 14px; }"));
    retirer->setFixedSize(28, 28);
    column->addWidget(m_apercu);

    m_save = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { enregistrer(); });
    m_save->setObjectName(QStringLiteral("depense-enregistrer"));
    column->addWidget(m_save);
    column->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    connect(m_ajouterPhoto, &QPushButton::clicked, this, [this] { choisirPhoto(); });
    connect(retirer, &QToolButton::clicked, this, [this] {
        m_photo.reset();
        m_photoType.reset();
        montrerPhoto();
        emit photoChangee();
    });
    montrerPhoto();
}

// Defaulted here rather than in the header, where ChampsDeDepense is only declared: unique_ptr
// needs the complete type to delete it.
NewExpenseScreen::~NewExpenseScreen() = default;

void NewExpenseScreen::montrerPhoto()
{
    m_ajouterPhoto->setVisible(!m_photo);
    m_apercu->setVisible(m_photo.has_value());
    if (!m_photo)
        return;
    // Takes off the form's two 16 px side margins, with a floor for a form that is narrow or not
    // laid out yet: 412 gives 380, while 300 gives 268, raised to 280.
    const int width = qMax(m_form->width() - 32, 280);
    m_image->setGeometry(0, 0, width, 180);
    m_image->setPixmap(apercu(*m_photo, width));
    if (auto* retirer = m_apercu->findChild<QToolButton*>(QStringLiteral("depense-retirer-photo"))) {
        // Keeps a 6 px gap from the top right corner: at width 380, x = 380 - 28 - 6 = 346.
        retirer->move(width - retirer->width() - 6, 6);
        retirer->raise();
    }
}

QCoro::Task<> NewExpenseScreen::choisirPhoto()
{
    const ScreenGuard guard(this);
    auto asking = askPicturePath(this);
    const QString path = co_await guard(asking);
    // An empty path leaves any photo already held untouched and emits nothing.
    if (path.isEmpty())
        co_return;
    auto reading = readChosenPicture(path, ExpenseRepository::largeurDuRecu, kQualitePhoto);
    const ChosenPicture chosen = co_await guard(reading);
    if (chosen.picture) {
        m_photo = chosen.picture->bytes;
        m_photoType = chosen.picture->contentType;
        montrerPhoto();
    } else {
        sayPictureRefused(this, chosen.refusal);
    }
    // Also emitted after a refusal, when the photo has not changed, so a listener must look at
    // photo() to know the outcome.
    emit photoChangee();
}

QCoro::Task<> NewExpenseScreen::enregistrer()
{
    const ScreenGuard guard(this);
    ProviderContainer& container = m_container; // the screen may be gone when the recording ends
    ExpenseRepository& expenses = container.read(expenseRepositoryProvider);
    auto saving = enregistrerLaDepense(
        this, m_form, m_save,
        [this, &expenses]() -> QCoro::Task<> {
            // The fields are read when this callback runs, not when it is created. The media type
            // goes along only if there is a photo.
            co_await expenses.recordExpense(m_shop.id, m_champs->categorieChoisie(), m_champs->montantLu(),
                m_champs->modeChoisi(), m_champs->noteLue(), m_photo, m_photo ? m_photoType : std::nullopt);
        },
        // not awaited: the history counts what is still waiting
        [&container, &expenses] { container.enArrierePlan(expenses.flushPending()); },
        [this] { emit enregistrementTermine(); }, QStringLiteral("La dépense n'a pas pu être enregistrée. Réessayez."));
    co_await guard(saving);
}

#include "moc_new_expense_screen.cpp"
