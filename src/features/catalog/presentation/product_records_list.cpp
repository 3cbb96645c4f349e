#include "features/catalog/presentation/product_records_list.h"

#include "design/app_theme.h"
#include "features/catalog/presentation/variants_unavailable_banner.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/loading_filled_button.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

void replaceScreenBody(QVBoxLayout* holder, QWidget*& current, QWidget* next)
{
    if (current) {
        holder->removeWidget(current);
        current->deleteLater();
    }
    current = next;
    if (next)
        holder->addWidget(next);
}

QWidget* loadingBody()
{
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->addStretch(1);
    l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    l->addStretch(1);
    return body;
}

QWidget* scrollingRows(const QList<QWidget*>& rows, const QMargins& margins)
{
    auto* list = new QWidget;
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(margins);
    for (QWidget* row : rows)
        l->addWidget(row);
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    return scroll;
}

QWidget* productRecordsBody(const ProductRecordsView& view)
{
    auto* root = new QWidget;
    auto* body = new QVBoxLayout(root);
    body->setContentsMargins(16, 8, 16, 16);
    if (view.loading && view.rows.isEmpty()) {
        body->addWidget(loadingBody(), 1);
    } else {
        if (view.variantsUnavailable)
            body->addWidget(new VariantsUnavailableBanner);
        auto* summary = new Carte;
        summary->setObjectName(view.summaryKey);
        auto* title = new QLabel(view.summaryTitle);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        summary->body()->addWidget(title);
        summary->body()->addWidget(new QLabel(view.summaryText));
        body->addWidget(summary);
        if (view.message) {
            auto* message = new QLabel(*view.message);
            message->setObjectName(view.messageKey);
            message->setWordWrap(true);
            message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
            body->addWidget(message);
        }
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        body->addWidget(divider);
        QList<QWidget*> rows = view.rows;
        if (rows.isEmpty()) {
            auto* none = new QLabel(view.emptyText);
            none->setAlignment(Qt::AlignCenter);
            rows.append(none);
        }
        body->addWidget(scrollingRows(rows), 1);
    }
    if (view.action)
        body->addWidget(view.action);
    return root;
}
