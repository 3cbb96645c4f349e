/*
 * Carries what catalogue PDF screens have in common: one read of the local catalogue, a
 * replaceable body and the offer of the result. `demarrer` draws once and starts the read, which
 * feeds `recevoir` and then `redessiner` in the derived screen. `proposer` comes last, once the
 * PDF bytes exist.
 */
#include "features/catalog/presentation/ecran_de_document.h"

#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/screen_guard.h"

#include <QLabel>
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
    m_racine = colonneDEcran(this);
    m_racine->addWidget(new AppBar(title));
    m_corps = corpsDEcran(m_racine);
}

void EcranDeDocument::demarrer()
{
    redessiner();
    // The read waits for the event loop, so whoever builds the screen can still connect to
    // `charge`.
    QTimer::singleShot(0, this, [this] { charger(); });
}

QCoro::Task<> EcranDeDocument::charger()
{
    const ScreenGuard guard(this);
    try {
        auto lecture = lireLeCatalogueLocal(m_container, m_shop.id);
        const CatalogueLocal local = co_await guard(lecture);
        recevoir(local);
    } catch (const std::exception&) {
        // A failed read is only recorded: the redraw and `charge` follow either way.
        m_echec = true;
    }
    redessiner();
    emit charge();
}

QWidget* EcranDeDocument::corpsSansListe(bool lu, bool rienALister, const QString& vide) const
{
    // Tested before `lu`, otherwise a failed read could pass for one still loading.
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
    // Deletion is deferred because the redraw may come from a widget inside the old body.
    if (m_contenu)
        m_contenu->deleteLater();
    m_contenu = contenu;
    m_corps->addWidget(m_contenu);
}

QCoro::Task<> EcranDeDocument::proposer(DocumentAProposer document, QByteArray pdf)
{
    const ScreenGuard guard(this);
    m_creation = false;
    redessiner();
    emit pdfPropose();
    auto offre = proposerLePdf(this, m_routines, std::move(document), std::move(pdf));
    co_await guard(offre);
}

#include "moc_ecran_de_document.cpp"
