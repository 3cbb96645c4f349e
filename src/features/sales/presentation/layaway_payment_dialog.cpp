/*
 * Asks for the amount and payment method of one instalment. The confirm button and the Return key
 * both lead to valider(), which either shows a message and keeps the dialog open or closes it
 * through the Navigator with the entry. Cancelling closes it with no value, which is how the
 * opener tells the two apart.
 */
#include "features/sales/presentation/layaway_payment_dialog.h"

#include "core/formatting/money_format.h"
#include "design/app_theme.h"
#include "features/sales/domain/layaway.h"
#include "features/sales/domain/payment_method_labels.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

LayawayPaymentDialog::LayawayPaymentDialog(double remaining, QString currency, QWidget* parent)
    : QWidget(parent), m_remaining(remaining), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("dialogue-versement"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dialog = new AppDialog(QStringLiteral("Encaisser un versement"));
    layout->addWidget(dialog);
    dialog->content()->addWidget(
        styledLabel(QStringLiteral("Reste à payer : ") + formatMoneyForDocument(m_remaining, m_currency),
            TextRole::bodyMedium, AppColors::onSurfaceVariant));
    dialog->content()->addWidget(styledLabel(QStringLiteral("Montant"), TextRole::labelLarge));
    auto* amountRow = new QHBoxLayout;
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("montant-versement"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(styledLabel(deviseEcrite(m_currency), TextRole::bodyMedium, AppColors::onSurfaceVariant));
    dialog->content()->addLayout(amountRow);
    m_error = new AppErrorText;
    m_error->setObjectName(QStringLiteral("erreur-versement"));
    // Hidden until valider() rejects an entry; errorText() relies on this visibility.
    m_error->setVisible(false);
    dialog->content()->addWidget(m_error);
    dialog->content()->addWidget(styledLabel(QStringLiteral("Moyen de paiement"), TextRole::labelLarge));
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("moyen-versement"));
    // The label is what the user sees, and the code travels as item data, which valider() reads
    // back.
    for (const auto& [code, label] : layawayPaymentMethodLabels())
        m_method->addItem(label, code);
    // The labels need to include CASH: findData() returns -1 for an unknown code, which would
    // leave the box with nothing selected.
    m_method->setCurrentIndex(m_method->findData(QStringLiteral("CASH")));
    dialog->content()->addWidget(m_method);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    QPushButton* ok = dialog->addButton(QStringLiteral("Encaisser"), true);
    ok->setObjectName(QStringLiteral("encaisser-versement"));
    connect(ok, &QPushButton::clicked, this, [this] { valider(); });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { valider(); });
    // Focus is requested from the event loop, once construction is over. With the field as context
    // object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_amount, [field = m_amount] { field->setFocus(); });
}

QString LayawayPaymentDialog::errorText() const
{
    // isVisible() is also false while the dialog itself is not on screen, so a message set before
    // it is shown reads as empty here.
    return m_error->isVisible() ? m_error->text() : QString();
}

void LayawayPaymentDialog::valider()
{
    // The result holds either the amount or the message to display, never both, and the reader
    // gets the remaining amount and currency along with the typed text.
    const std::variant<double, QString> read = lireMontantDeVersement(m_amount->text(), m_remaining, m_currency);
    if (const QString* error = std::get_if<QString>(&read)) {
        m_error->setText(*error);
        m_error->setVisible(true);
        return;
    }
    const VersementSaisi versement { std::get<double>(read), m_method->currentData().toString() };
    // Without a Navigator above this widget, nothing is closed and the entry goes nowhere.
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant::fromValue(versement));
}

#include "moc_layaway_payment_dialog.cpp"
