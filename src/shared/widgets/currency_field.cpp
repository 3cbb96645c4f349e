/*
 * Offers three currencies and an "other" entry that opens a free code field. The drop-down leads:
 * its change runs refresh, which shows or hides the code field, while value and the code's
 * validator ask for the selection again at each call, so no second copy of the choice can go
 * stale.
 */
#include "shared/widgets/currency_field.h"

#include "core/validation/form_rules.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString autre = QStringLiteral("OTHER");

} // namespace

CurrencyField::CurrencyField(const QString& initialCode, QWidget* parent)
    : QWidget(parent),
      m_dropdown(new DropdownFormField(QStringLiteral("Devise"))),
      m_code(new TextFormField(QStringLiteral("Code devise (ex. USD)")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_dropdown);
    layout->addWidget(m_code);
    m_dropdown->setObjectName(QStringLiteral("currency-dropdown"));
    m_dropdown->setRequired(true);
    m_dropdown->setChoices({
        { QStringLiteral("XAF"), QStringLiteral("XAF — Franc CFA (Afrique centrale)") },
        { QStringLiteral("XOF"), QStringLiteral("XOF — Franc CFA (Afrique de l'Ouest)") },
        { QStringLiteral("EUR"), QStringLiteral("EUR — Euro") },
        { autre, QStringLiteral("Autre…") },
    });
    m_code->setObjectName(QStringLiteral("currency-code-field"));
    m_code->edit()->setInputMethodHints(Qt::ImhPreferUppercase);
    // While a listed currency is selected, text left in the hidden field must not block the form.
    // With the other choice, " usd " passes because it is trimmed first, and "us" is refused.
    m_code->setValidator([this](const QString& text) -> QString {
        if (selection() != autre)
            return {};
        static const QRegularExpression troisLettres(QStringLiteral("^[A-Za-z]{3}$"));
        const QString code = text.trimmed();
        if (code.isEmpty())
            return erreurChampObligatoire(code);
        if (!troisLettres.match(code).hasMatch())
            return QStringLiteral("Code devise ISO 4217 à 3 lettres (ex. XAF)");
        return {};
    });

    // The comparison is exact: "xaf" or an empty code opens on the other choice, with that text in
    // the field.
    const bool offert = initialCode == QLatin1String("XAF") || initialCode == QLatin1String("XOF")
        || initialCode == QLatin1String("EUR");
    m_dropdown->setValue(offert ? initialCode : autre);
    if (!offert)
        m_code->setText(initialCode);
    connect(m_dropdown, &DropdownFormField::changed, this, &CurrencyField::refresh);
    // The signal was connected after the first setValue, so the starting visibility has to be set
    // by hand.
    refresh();
}

QString CurrencyField::selection() const
{
    return m_dropdown->value().value_or(QString());
}

QString CurrencyField::value() const
{
    const QString chosen = selection();
    // The case is kept: " usd " gives "usd".
    return chosen == autre ? m_code->text().trimmed() : chosen;
}

void CurrencyField::refresh()
{
    const bool other = selection() == autre;
    m_code->setVisible(other);
    // Only the error goes; the typed code is still there if the user comes back to the other
    // choice.
    if (!other)
        m_code->setErrorText({});
}

#include "moc_currency_field.cpp"
