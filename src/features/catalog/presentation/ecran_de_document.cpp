#include "features/catalog/presentation/ecran_de_document.h"

#include "shared/widgets/app_bar.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

EcranDeDocument::EcranDeDocument(ProviderContainer& container, Shop shop, std::optional<RoutinesDocument> routines,
    const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_routines(routines ? *routines : routinesDuCatalogue(container, this))
{
    setObjectName(objectName);
    m_racine = new QVBoxLayout(this);
    m_racine->setContentsMargins(0, 0, 0, 0);
    m_racine->setSpacing(0);
    m_racine->addWidget(new AppBar(title));
    auto* corps = new QWidget;
    m_corps = new QVBoxLayout(corps);
    m_corps->setContentsMargins(0, 0, 0, 0);
    m_racine->addWidget(corps, 1);
}

void EcranDeDocument::demarrer()
{
    redessiner();
    QTimer::singleShot(0, this, [this] { charger(); });
}

QCoro::Task<> EcranDeDocument::charger()
{
    QPointer<EcranDeDocument> self(this);
    try {
        auto lecture = lireLeCatalogueLocal(m_container, m_shop.id);
        const CatalogueLocal local = co_await std::move(lecture);
        if (!self)
            co_return;
        recevoir(local);
    } catch (...) {
        if (!self)
            co_return;
        m_echec = true;
    }
    redessiner();
    emit charge();
}

QWidget* EcranDeDocument::corpsSansListe(bool lu, bool rienALister, const QString& vide) const
{
    if (m_echec)
        return texteCentre(QStringLiteral("Impossible de lire le catalogue. Revenez en arrière puis réessayez."));
    if (!lu)
        return texteCentre(QStringLiteral("Chargement…"));
    if (rienALister)
        return texteCentre(vide);
    return nullptr;
}

void EcranDeDocument::remplacerContenu(QWidget* contenu)
{
    if (m_contenu)
        m_contenu->deleteLater();
    m_contenu = contenu;
    m_corps->addWidget(m_contenu);
}

QCoro::Task<> EcranDeDocument::proposer(DocumentAProposer document, QByteArray pdf)
{
    m_creation = false;
    redessiner();
    emit pdfPropose();
    auto offre = proposerLePdf(this, m_routines, std::move(document), std::move(pdf));
    co_await std::move(offre);
}

#include "moc_ecran_de_document.cpp"
