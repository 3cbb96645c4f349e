/*
 * Counts the devices of one product by comparing the serial numbers expected on the shelf with
 * those scanned. Each change in the collector goes through setScanned() to refresh(), which works
 * out the missing and the unexpected numbers again and sets the state of the validate button.
 * Missing devices are allowed and merely listed, while an unexpected one blocks validation. show()
 * opens the dialog and returns the scanned list, or nothing if the user gave up.
 */
#include "features/inventory/presentation/serial_inventory_dialog.h"

#include "core/formatting/pluriel.h"
#include "design/app_theme.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/serial_number_collector.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The confirmation asked before declaring that no device is on the shelf.
QString texteAucunEnRayon(qsizetype n)
{
    if (n == 0)
        return QStringLiteral(
            "Vous déclarez qu’il n’y a aucun appareil de ce produit en rayon. Un téléphone que vous avez en main se "
            "compte en scannant son IMEI ou son numéro de série : sans cela, il ne sera pas compté.");
    const bool one = n == 1;
    return QString::number(n) + QStringLiteral(" appareil") + marqueDuPluriel(n) + QStringLiteral(" attendu")
        + marqueDuPluriel(n) + QStringLiteral(", aucun scanné : ")
        + (one ? QStringLiteral("il sera déclaré") : QStringLiteral("ils seront tous déclarés"))
        + QStringLiteral(" introuvable") + marqueDuPluriel(n) + QStringLiteral(", avec ")
        + (one ? QStringLiteral("son") : QStringLiteral("leurs"))
        + QStringLiteral(
            " IMEI. Un téléphone que vous avez en main se compte en scannant son IMEI ou son numéro de série.");
}

} // namespace

// The title can read product.name although `product` is moved on the same line, because the base
// class is initialised before the members.
SerialInventoryDialog::SerialInventoryDialog(Product product, QStringList expected, QWidget* parent)
    : AppDialog(product.name, parent), m_product(std::move(product)), m_expected(std::move(expected))
{
    setObjectName(QStringLiteral("serial-inventory-dialog"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* intro = styledLabel(QString::number(m_expected.size())
            + QStringLiteral(" appareil(s) attendu(s) en rayon. Scannez ceux que vous avez réellement."),
        TextRole::bodySmall);
    intro->setObjectName(QStringLiteral("serial-intro"));
    column->addWidget(intro);
    m_phantom = styledLabel(QString(), TextRole::bodySmall, AppColors::warning);
    m_phantom->setObjectName(QStringLiteral("serial-phantom"));
    column->addWidget(m_phantom);
    // The collector reports each change of its list here, and setScanned() hands the list back to
    // it, so the dialog's m_scanned and the numbers on display stay the same.
    m_collector = new SerialNumberCollector(
        {}, [this](const QStringList& scanned) { setScanned(scanned); }, {}, body);
    column->addWidget(m_collector);
    m_unexpected = styledLabel(QString(), TextRole::bodySmall, AppColors::error);
    m_unexpected->setObjectName(QStringLiteral("serial-unexpected"));
    column->addWidget(m_unexpected);
    m_missing = styledLabel(QString(), TextRole::bodySmall, AppColors::warning);
    m_missing->setObjectName(QStringLiteral("serial-missing"));
    column->addWidget(m_missing);
    column->addStretch(1);

    auto* scroll = zoneDefilante(body);
    content()->addWidget(scroll);

    QPushButton* cancel = addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("serial-cancel"));
    m_valider = addButton(QString(), true);
    m_valider->setObjectName(QStringLiteral("serial-validate"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    connect(m_valider, &QPushButton::clicked, this, [this] { valider(); });

    // Set once, since it depends only on the product and the expected list; scanning does not
    // alter it.
    const double phantom = stockFantome();
    m_phantom->setText(QStringLiteral("Le stock indique ") + formatNombreDAppareils(m_product.stockOnHand())
        + QStringLiteral(" appareil(s), mais seuls ") + QString::number(m_expected.size())
        + QStringLiteral(" ont un IMEI enregistré : les ") + formatNombreDAppareils(phantom)
        + QStringLiteral(" autres n’existent pas pour la caisse. Validez ce comptage pour corriger le stock, puis "
                         "enregistrez les appareils manquants par une « Entrée de stock »."));
    m_phantom->setVisible(phantom > 0);
    // Needs the three labels and the validate button to exist, and gives that button its first
    // text.
    refresh();
}

// With A, B and C expected and A and D scanned, this gives B and C, and unexpected() gives D.
// Numbers are compared exactly, so one written differently would appear in both lists.
QStringList SerialInventoryDialog::missing() const
{
    QStringList out;
    for (const QString& serial : m_expected) {
        if (!m_scanned.contains(serial))
            out.append(serial);
    }
    return out;
}

QStringList SerialInventoryDialog::unexpected() const
{
    QStringList out;
    for (const QString& serial : m_scanned) {
        if (!m_expected.contains(serial))
            out.append(serial);
    }
    return out;
}

// Units in stock that have no serial number: 5 in stock with 3 numbers expected give 2. The result
// can be zero or negative, and the warning is then hidden.
double SerialInventoryDialog::stockFantome() const
{
    return m_product.stockOnHand() - double(m_expected.size());
}

void SerialInventoryDialog::setScanned(const QStringList& scanned)
{
    m_scanned = scanned;
    m_collector->setSerialNumbers(scanned);
    refresh();
}

void SerialInventoryDialog::refresh()
{
    const QStringList notExpected = unexpected();
    m_unexpected->setText(QStringLiteral("Non attendu(s) ici : ") + notExpected.join(QStringLiteral(", "))
        + QStringLiteral(" — retirez-les pour valider. Un appareil jamais enregistré se reçoit d’abord par une « "
                         "Entrée de stock » ; sinon, il appartient à un autre produit ou a déjà été vendu."));
    m_unexpected->setVisible(!notExpected.isEmpty());
    const QStringList notFound = missing();
    m_missing->setText(QStringLiteral("Introuvable(s) : ") + notFound.join(QStringLiteral(", ")));
    m_missing->setVisible(!notFound.isEmpty());
    // An empty scan has nothing unexpected, so the button stays enabled; its text then says
    // plainly what validating would declare.
    m_valider->setText(
        m_scanned.isEmpty() ? QStringLiteral("Aucun appareil en rayon") : QStringLiteral("Valider le comptage"));
    m_valider->setEnabled(notExpected.isEmpty());
}

// Relies on refresh() to disable the button while an unexpected number remains; it does not test
// for that again.
QCoro::Task<> SerialInventoryDialog::valider()
{
    const ScreenGuard guard(this);
    if (m_scanned.isEmpty()) {
        auto asking
            = confirmerDansDialogue(this, QStringLiteral("Aucun appareil scanné"), texteAucunEnRayon(m_expected.size()),
                QStringLiteral("Retour au scan"), QStringLiteral("Confirmer : aucun en rayon"));
        const bool confirmed = co_await guard(asking);
        // The dialog stays open, so the user can go back to scanning.
        if (!confirmed)
            co_return;
    }
    // Even an empty list makes a valid QVariant, which is how show() tells "none on the shelf"
    // from a cancelled count.
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant(m_scanned));
}

QCoro::Task<std::optional<QStringList>> SerialInventoryDialog::show(
    QWidget* context, Product product, QStringList expected)
{
    // Checked before the dialog is created, so that none is left without an owner.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new SerialInventoryDialog(std::move(product), std::move(expected));
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    // Closed without an answer. This must not become an empty list, which would mean that every
    // expected device is missing.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toStringList();
}

#include "moc_serial_inventory_dialog.cpp"
