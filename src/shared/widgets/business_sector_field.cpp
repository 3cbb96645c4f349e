/*
 * Fills a drop-down from a list fetched asynchronously the first time the widget is shown. The
 * constructor leaves the drop-down disabled under a loading hint; showEvent starts load(), which
 * ends in showSectors or showUnavailable and then emits settled. m_selectedCode holds the answer
 * throughout: it starts as the initial code and changes only when the drop-down reports a choice.
 */
#include "shared/widgets/business_sector_field.h"

#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/screen_guard.h"

#include <QVBoxLayout>

BusinessSectorField::BusinessSectorField(Loader loader, const std::optional<QString>& initialCode, QWidget* parent)
    : QWidget(parent),
      m_loader(std::move(loader)),
      m_selectedCode(initialCode),
      m_dropdown(new DropdownFormField(QStringLiteral("Secteur d'activité (optionnel)")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dropdown);
    m_dropdown->setObjectName(QStringLiteral("business-sector-dropdown"));
    m_dropdown->setHint(QStringLiteral("Chargement…"));
    m_dropdown->setEnabled(false);
    connect(m_dropdown, &DropdownFormField::chosen, this, [this](const QString& code) { m_selectedCode = code; });
}

void BusinessSectorField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_asked)
        return;
    // Set before loading starts, so a widget hidden and shown again, even after a failed load,
    // does not ask a second time.
    m_asked = true;
    load();
}

QCoro::Task<> BusinessSectorField::load()
{
    const ScreenGuard guard(this);
    std::optional<QList<Sector>> sectors;
    try {
        if (m_loader) {
            auto loading = m_loader();
            sectors = co_await guard(loading);
        }
    } catch (const std::exception&) {
        sectors.reset();
    }
    // A missing loader, a thrown std::exception and an empty list all end here as "unavailable".
    if (sectors && !sectors->isEmpty())
        showSectors(*sectors);
    else
        showUnavailable();
    emit settled();
}

void BusinessSectorField::showSectors(const QList<Sector>& sectors)
{
    QList<DropdownFormField::Choice> choices;
    for (const Sector& sector : sectors)
        choices.append({ sector.code, sector.label });
    m_dropdown->setChoices(choices);
    m_dropdown->setHint(QStringLiteral("Sélectionner…"));
    m_dropdown->setValue(m_selectedCode);
    m_dropdown->setEnabled(true);
}

void BusinessSectorField::showUnavailable()
{
    m_dropdown->setHint(QStringLiteral("Indisponible hors ligne"));
    m_dropdown->setEnabled(false);
}

#include "moc_business_sector_field.cpp"
