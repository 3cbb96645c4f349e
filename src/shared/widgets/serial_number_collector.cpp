/*
 * Takes serial numbers from a scanner or the keyboard and shows the accepted ones as removable
 * chips. The add and remove methods do not edit the list on show: they hand a changed copy to
 * m_onChanged. The chips change when setSerialNumbers receives a list and rebuilds them, so the
 * callback's owner decides what is kept.
 */
#include "shared/widgets/serial_number_collector.h"

#include "core/scan/code_lu.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

SerialNumberCollector::SerialNumberCollector(
    QStringList serialNumbers, Changement onChanged, QSet<QString> refused, QWidget* parent)
    : QWidget(parent),
      m_serialNumbers(std::move(serialNumbers)),
      m_onChanged(std::move(onChanged)),
      m_refused(std::move(refused))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_heading = styledLabel(QString(), TextRole::titleSmall);
    m_heading->setObjectName(QStringLiteral("serial-heading"));
    layout->addWidget(m_heading);

    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(styledLabel(QStringLiteral("IMEI / n° de série"), TextRole::labelMedium));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("serial-field"));
    column->addWidget(m_field);
    column->addWidget(
        styledLabel(QStringLiteral("Scannez, ou saisissez puis validez"), TextRole::bodySmall, AppColors::secondary));
    row->addLayout(column, 1);
    auto* addButton = new QToolButton;
    addButton->setObjectName(QStringLiteral("serial-add"));
    addButton->setIcon(appIcon(AppIcon::add, AppColors::primary));
    addButton->setToolTip(QStringLiteral("Ajouter"));
    addButton->setAutoRaise(true);
    row->addWidget(addButton, 0, Qt::AlignVCenter);
    layout->addLayout(row);

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("serial-chips"));
    m_chipsLayout = new QVBoxLayout(m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(4);
    layout->addWidget(m_chips);

    // A barcode scanner ends its burst with Enter: the field submits, and keeps the focus.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { add(m_field->text()); });
    connect(addButton, &QToolButton::clicked, this, [this] { add(m_field->text()); });
    rebuild();
}

void SerialNumberCollector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Taking the focus at each showing lets a scan land in the field without a click.
    m_field->setFocus();
}

// Does not call m_onChanged, so the callback can pass its list back here without starting a loop.
void SerialNumberCollector::setSerialNumbers(const QStringList& serialNumbers)
{
    m_serialNumbers = serialNumbers;
    rebuild();
}

void SerialNumberCollector::add(const QString& raw)
{
    // The cleaned form is the one compared and handed on, so the duplicate test does not depend on
    // how the code was read. Text that cleans to nothing is ignored without a message.
    const QString serial = nettoyerCodeLu(raw);
    if (serial.isEmpty())
        return;
    if (serial.contains(QLatin1Char(','))) {
        // The text stays in the field so that it can be corrected.
        signaler(QStringLiteral("Un numéro de série ne peut pas contenir de virgule."));
        return;
    }
    // The list is looked at before the refused set, so a number in both is reported as already
    // added. Only a number in neither reaches the callback, appended to a copy of the list.
    if (m_serialNumbers.contains(serial))
        signaler(QStringLiteral("Ce numéro a déjà été ajouté."));
    else if (m_refused.contains(serial))
        signaler(QStringLiteral("Cet appareil est déjà enregistré dans la boutique (ou a déjà été vendu)."));
    else if (m_onChanged)
        m_onChanged(QStringList(m_serialNumbers) << serial);
    // Reached after a duplicate or a refused number too, so the next scan does not get appended to
    // the old text.
    pretPourLaSuivante();
}

void SerialNumberCollector::remove(const QString& serialNumber)
{
    QStringList rest = m_serialNumbers;
    rest.removeAll(serialNumber);
    if (m_onChanged)
        m_onChanged(rest);
}

void SerialNumberCollector::pretPourLaSuivante()
{
    m_field->clear();
    m_field->setFocus();
}

void SerialNumberCollector::signaler(const QString& message)
{
    // Without a navigator the message is dropped, and the number is still turned down.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The message on show is dismissed first, so that the latest refusal takes its place.
    navigator->hideCurrentSnackBar();
    SnackBar snackBar;
    snackBar.message = message;
    navigator->showSnackBar(snackBar);
}

void SerialNumberCollector::rebuild()
{
    const qsizetype count = m_serialNumbers.size();
    if (count == 0) {
        m_heading->setText(QStringLiteral("Aucun appareil scanné"));
    } else {
        // The plural starts at two and marks both words: "1 appareil scanné", then "3 appareils
        // scannés".
        const QString s = count >= 2 ? QStringLiteral("s") : QString();
        m_heading->setText(QString::number(count) + QStringLiteral(" appareil") + s + QStringLiteral(" scanné") + s);
    }
    // Taking an item out of the layout deletes neither it nor its widget, so both are deleted
    // here; otherwise the old chips would stay as children of the container.
    while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& serial : std::as_const(m_serialNumbers)) {
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("serial-chip"));
        chip->setProperty("serialNumber", serial);
        auto* chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(10, 2, 2, 2);
        chipLayout->addWidget(styledLabel(serial, TextRole::labelLarge), 1);
        auto* cross = new QToolButton;
        cross->setObjectName(QStringLiteral("serial-remove"));
        cross->setIcon(appIcon(AppIcon::close, AppColors::secondary, 18));
        cross->setToolTip(QStringLiteral("Retirer"));
        cross->setAutoRaise(true);
        chipLayout->addWidget(cross);
        // The selector names the chip, so the background and rounded corners do not spread to the
        // label and button inside it.
        chip->setStyleSheet(QStringLiteral("#serial-chip { background: %1; border-radius: 8px; }")
                                .arg(AppColors::secondaryContainer.name()));
        connect(cross, &QToolButton::clicked, this, [this, serial] { remove(serial); });
        m_chipsLayout->addWidget(chip);
    }
    // Hidden when empty, the container takes no room under the field.
    m_chips->setVisible(count > 0);
}

QString formatNombreDAppareils(double count)
{
    // A whole count is written without decimals, 3.0 as "3"; a count such as 2.5 becomes
    // "2.500000" below, then "2.5" once its zeros are removed. The bound keeps the cast within a
    // qint64 and keeps out infinity, which equals its own truncation.
    if (count == std::trunc(count) && std::abs(count) < 1e15)
        return QString::number(static_cast<qint64>(count));
    return QString::number(count, 'f', 6).remove(QRegularExpression(QStringLiteral("0+$")));
}

#include "moc_serial_number_collector.cpp"
