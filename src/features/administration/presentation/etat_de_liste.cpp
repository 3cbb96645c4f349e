/*
 * Holds a single content widget and swaps it whenever the screen changes state. The three public
 * methods each build a fresh widget and hand it to remplacer, which retires the previous one. Only
 * the followed scroll position outlives a swap.
 */
#include "features/administration/presentation/etat_de_liste.h"

#include "design/app_theme.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget* centre(QWidget* child)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

} // namespace

EtatDeListe::EtatDeListe(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void EtatDeListe::montrerChargement()
{
    remplacer(centre(new BusyIndicator(36, AppColors::primary)));
}

void EtatDeListe::montrerMessage(const QString& text, const QString& objectName)
{
    QLabel* label = styledLabel(text, TextRole::bodyLarge, AppColors::onSurfaceVariant);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    remplacer(centre(label));
}

QVBoxLayout* EtatDeListe::montrerListe(const QString& objectName, const QMargins& margins)
{
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(margins);
    layout->setSpacing(8);
    QScrollArea* scroll = zoneDefilante(inner);
    scroll->setObjectName(objectName);
    // m_position outlives the scroll areas it follows, so each new list is handed to it before
    // being shown.
    m_position.suivre(scroll);
    remplacer(scroll);
    return layout;
}

void EtatDeListe::remplacer(QWidget* content)
{
    if (m_content) {
        // Deletion waits for the event loop because the swap may come from a button inside the old
        // content, such as "Charger plus", whose click is still being handled. Hiding it keeps it
        // off the screen until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(m_content);
}

#include "moc_etat_de_liste.cpp"
