/*
 * Lets the user pick a time zone from a fixed list or type an IANA identifier. The dropdown works
 * with option keys, which value() translates back to identifiers; one extra key, autreFuseau,
 * stands for the typed case. refresh() shows the text field and its help for that key alone, and
 * the field's validator applies under the same condition. The dropdown's selection is thus the
 * single state that the other methods consult.
 */
#include "shared/widgets/time_zone_field.h"

#include "core/validation/form_rules.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Must differ from every key in options(), or value() would read the text field for a listed zone.
const QString autreFuseau = QStringLiteral("OTHER");

// Returns an empty string when the text is acceptable. It checks the form alone, not that the zone
// exists: "Africa/Porto-Novo" and "America/Argentina/Buenos_Aires" pass, while "UTC" is refused
// for want of a "/". Surrounding spaces are ignored, as value() trims them too.
QString erreurIdentifiant(const QString& text)
{
    // An area of letters (parts joined by "_" or "-"), then one or more "/"-separated parts.
    static const QRegularExpression format(QStringLiteral("^[A-Za-z]+(?:[_-][A-Za-z]+)*(?:/[A-Za-z0-9+_-]+)+$"));
    const QString identifiant = text.trimmed();
    if (identifiant.isEmpty())
        return erreurChampObligatoire(identifiant);
    if (!format.match(identifiant).hasMatch())
        return QStringLiteral("Format attendu : Région/Ville (ex. Africa/Kinshasa)");
    return {};
}

} // namespace

// Keys must be unique, but identifiers need not be: "douala", "yaounde" and "bafoussam" all map to
// Africa/Douala. The order is that of the dropdown, and it also decides which entry is preselected
// for a shared identifier.
const QList<TimeZoneField::Option>& TimeZoneField::options()
{
    static const QList<Option> list {
        { QStringLiteral("douala"), QStringLiteral("Africa/Douala"),
            QStringLiteral("Afrique/Douala (Cameroun, GMT+1)") },
        { QStringLiteral("yaounde"), QStringLiteral("Africa/Douala"),
            QStringLiteral("Afrique/Yaoundé (Cameroun, GMT+1)") },
        { QStringLiteral("bafoussam"), QStringLiteral("Africa/Douala"),
            QStringLiteral("Afrique/Bafoussam (Cameroun, GMT+1)") },
        { QStringLiteral("lagos"), QStringLiteral("Africa/Lagos"), QStringLiteral("Afrique/Lagos (Nigéria, GMT+1)") },
        { QStringLiteral("libreville"), QStringLiteral("Africa/Libreville"),
            QStringLiteral("Afrique/Libreville (Gabon, GMT+1)") },
        { QStringLiteral("brazzaville"), QStringLiteral("Africa/Brazzaville"),
            QStringLiteral("Afrique/Brazzaville (Congo, GMT+1)") },
        { QStringLiteral("kinshasa"), QStringLiteral("Africa/Kinshasa"),
            QStringLiteral("Afrique/Kinshasa (RD Congo ouest, GMT+1)") },
        { QStringLiteral("lubumbashi"), QStringLiteral("Africa/Lubumbashi"),
            QStringLiteral("Afrique/Lubumbashi (RD Congo est, GMT+2)") },
        { QStringLiteral("bangui"), QStringLiteral("Africa/Bangui"),
            QStringLiteral("Afrique/Bangui (Centrafrique, GMT+1)") },
        { QStringLiteral("ndjamena"), QStringLiteral("Africa/Ndjamena"),
            QStringLiteral("Afrique/N’Djamena (Tchad, GMT+1)") },
        { QStringLiteral("malabo"), QStringLiteral("Africa/Malabo"),
            QStringLiteral("Afrique/Malabo (Guinée équatoriale, GMT+1)") },
        { QStringLiteral("dakar"), QStringLiteral("Africa/Dakar"), QStringLiteral("Afrique/Dakar (Sénégal, GMT+0)") },
        { QStringLiteral("accra"), QStringLiteral("Africa/Accra"), QStringLiteral("Afrique/Accra (Ghana, GMT+0)") },
        { QStringLiteral("casablanca"), QStringLiteral("Africa/Casablanca"),
            QStringLiteral("Afrique/Casablanca (Maroc, GMT+1)") },
        { QStringLiteral("abidjan"), QStringLiteral("Africa/Abidjan"),
            QStringLiteral("Afrique/Abidjan (Côte d'Ivoire, GMT+0)") },
        { QStringLiteral("nairobi"), QStringLiteral("Africa/Nairobi"),
            QStringLiteral("Afrique/Nairobi (Afrique de l'Est, GMT+3)") },
        { QStringLiteral("paris"), QStringLiteral("Europe/Paris"), QStringLiteral("Europe/Paris (France, GMT+1)") },
    };
    return list;
}

TimeZoneField::TimeZoneField(const QString& initialIanaId, QWidget* parent)
    : QWidget(parent),
      m_dropdown(new DropdownFormField(QStringLiteral("Fuseau horaire"))),
      m_identifier(new TextFormField(QStringLiteral("Identifiant IANA (ex. Africa/Kinshasa)"))),
      m_help(styledLabel(QStringLiteral("Région/Ville, par exemple Africa/Porto-Novo"), TextRole::bodySmall,
          AppColors::onSurfaceVariant))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_dropdown);
    auto* other = new QVBoxLayout;
    other->setSpacing(4);
    other->addWidget(m_identifier);
    other->addWidget(m_help);
    layout->addLayout(other);

    m_dropdown->setObjectName(QStringLiteral("time-zone-dropdown"));
    m_dropdown->setRequired(true);
    QList<DropdownFormField::Choice> choices;
    for (const Option& option : options())
        choices.append({ option.key, option.label });
    choices.append({ autreFuseau, QStringLiteral("Autre…") });
    m_dropdown->setChoices(choices);

    m_identifier->setObjectName(QStringLiteral("time-zone-identifier-field"));
    // The field keeps its text while hidden, so the check is skipped unless the typed case is
    // selected; otherwise a leftover entry would count as an error the user cannot see.
    m_identifier->setValidator(
        [this](const QString& text) { return selection() == autreFuseau ? erreurIdentifiant(text) : QString(); });
    m_help->setObjectName(QStringLiteral("time-zone-help"));
    // Two lines at most.
    m_help->setMaximumHeight(m_help->fontMetrics().lineSpacing() * 2 + 2);

    // An identifier outside the list falls back to the typed case, which keeps it: "Asia/Tokyo"
    // selects "Autre…" and fills the text field. An empty one does the same with an empty field.
    QString initial = autreFuseau;
    for (const Option& option : options()) {
        if (option.ianaId == initialIanaId) {
            // The first match wins, so Africa/Douala preselects "douala", even if "yaounde" was
            // picked when it was saved.
            initial = option.key;
            break;
        }
    }
    m_dropdown->setValue(initial);
    if (initial == autreFuseau)
        m_identifier->setText(initialIanaId);
    // Connected after the initial value is set, so building the widget does not move the focus;
    // the refresh() at the end sets the first visibility instead.
    connect(m_dropdown, &DropdownFormField::changed, this, &TimeZoneField::refresh);
    connect(m_dropdown, &DropdownFormField::chosen, this, [this](const QString& key) {
        if (key == autreFuseau)
            m_identifier->edit()->setFocus(Qt::OtherFocusReason);
    });
    refresh();
}

QString TimeZoneField::selection() const
{
    // An empty string stands for no selection; it matches neither autreFuseau nor a listed key.
    return m_dropdown->value().value_or(QString());
}

// Returns the typed identifier trimmed but not validated, so callers should validate the form
// first.
QString TimeZoneField::value() const
{
    const QString chosen = selection();
    if (chosen == autreFuseau)
        return m_identifier->text().trimmed();
    for (const Option& option : options()) {
        if (option.key == chosen)
            return option.ianaId;
    }
    // Reached when nothing is selected.
    return {};
}

void TimeZoneField::refresh()
{
    const bool other = selection() == autreFuseau;
    m_identifier->setVisible(other);
    m_help->setVisible(other);
    // Clears an error left from the typed case; the text itself stays and shows again if the user
    // returns to "Autre…".
    if (!other)
        m_identifier->setErrorText({});
}

#include "moc_time_zone_field.cpp"
