// The code index over a large catalogue: build time, and time per lookup for each way a code is found.
// Budget (bench/budget.h): the index of 100,000 products and 40,000 variants built within 300 ms, a part of
// the counter's opening (1.5 s in all).
#include "budget.h"
#include "core/scan/code_lu.h"
#include "features/catalog/domain/index_des_codes.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProduits = 100'000;
constexpr int kRecherches = 10'000;

// An EAN-13 with its check digit, from a 12-digit body.
QString ean13(qint64 corps)
{
    const QString base = QString::number(corps).rightJustified(12, QLatin1Char('0'));
    for (int c = 0; c <= 9; ++c) {
        const QString code = base + QString::number(c);
        if (estGtinValide(code))
            return code;
    }
    return base;
}

QString codeProduit(int i)
{
    return ean13(200'000'000'000LL + i);
}

QString codeSouple(int i)
{
    return QStringLiteral("SKU-%1/A").arg(i, 6, 10, QLatin1Char('0'));
}

// Products: a quarter with a full EAN-13, a quarter with a soft code, a quarter stored without the check
// digit, a quarter with a full EAN-13 again; a tenth are composed of two coded parts; a fifth have two variants.
struct Catalogue
{
    QList<Product> produits;
    QList<ProductVariant> variantes;

    Catalogue()
    {
        produits.reserve(kProduits);
        for (int i = 0; i < kProduits; ++i) {
            Product p;
            p.id = QStringLiteral("p%1").arg(i);
            p.shopId = QStringLiteral("s1");
            p.name = QStringLiteral("Produit %1").arg(i);
            p.currency = QStringLiteral("XAF");
            switch (i % 4) {
            case 1:
                p.barcode = codeSouple(i);
                break;
            case 2:
                p.barcode = codeProduit(i).chopped(1);
                break;
            default:
                p.barcode = codeProduit(i);
            }
            if (i % 10 == 0) {
                p.composed = true;
                for (int k = 0; k < 2; ++k) {
                    ProductPart part;
                    part.id = QStringLiteral("pt%1-%2").arg(i).arg(k);
                    part.name = QStringLiteral("Partie %1").arg(k);
                    part.barcode = QStringLiteral("PT%1-%2").arg(i).arg(k);
                    p.parts << part;
                }
            }
            if (i % 5 == 0) {
                for (int k = 0; k < 2; ++k) {
                    ProductVariant v;
                    v.id = QStringLiteral("v%1-%2").arg(i).arg(k);
                    v.productId = p.id;
                    v.axis1Value = QStringLiteral("Taille %1").arg(k);
                    v.currency = QStringLiteral("XAF");
                    v.barcode = ean13(300'000'000'000LL + qint64(i) * 2 + k);
                    variantes << v;
                }
            }
            produits << p;
        }
    }
};

const Catalogue& catalogue()
{
    static const Catalogue c;
    return c;
}

enum Genre { Exact, Souple, Gtin14, SansCleDeControle, Inconnu };

// 10,000 scanned texts of one kind, spread over the catalogue.
QStringList recherches(Genre genre)
{
    QStringList textes;
    for (int n = 0; n < kRecherches; ++n) {
        const int base = (n * 37) % (kProduits / 4) * 4;
        switch (genre) {
        case Exact:
            textes << codeProduit(base);
            break;
        case Souple:
            textes << codeSouple(base + 1).toLower().remove(QLatin1Char('-')).remove(QLatin1Char('/'));
            break;
        case Gtin14:
            textes << QLatin1Char('0') + codeProduit(base + 3);
            break;
        case SansCleDeControle:
            textes << codeProduit(base + 2);
            break;
        case Inconnu:
            textes << ean13(900'000'000'000LL + n);
            break;
        }
    }
    return textes;
}

void BM_ConstruireIndex(benchmark::State& state)
{
    const Catalogue& c = catalogue();
    QList<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        IndexDesCodes index(c.produits, c.variantes);
        benchmark::DoNotOptimize(index);
        ms.append(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["products"] = kProduits;
    state.counters["variants"] = double(c.variantes.size());
    std::sort(ms.begin(), ms.end());
    budget::atMost(state, "median_ms", ms.at(ms.size() / 2), 300);
    state.SetLabel("code index of 100,000 products and 40,000 variants: build");
}
BENCHMARK(BM_ConstruireIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Trouver(benchmark::State& state)
{
    const Catalogue& c = catalogue();
    static const IndexDesCodes index(c.produits, c.variantes);
    const Genre genre = Genre(state.range(0));
    const QStringList textes = recherches(genre);
    qsizetype trouves = 0;
    for (auto _ : state) {
        trouves = 0;
        for (const QString& texte : textes)
            trouves += index.trouver(texte).size();
        benchmark::DoNotOptimize(trouves);
    }
    state.counters["found"] = double(trouves);
    state.counters["per_lookup"] = benchmark::Counter(
        double(kRecherches), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Trouver)
    ->ArgName("kind")
    ->Arg(Exact)
    ->Arg(Souple)
    ->Arg(Gtin14)
    ->Arg(SansCleDeControle)
    ->Arg(Inconnu)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return budget::runBenchmarks(argc, argv);
}
