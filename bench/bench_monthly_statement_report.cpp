// Time to compose a full monthly statement report (every section, 30 sellers, 24 months of history, 200
// expiring lines) into PDF bytes: what the owner waits for on "Préparation…". Budget: 1.5 s on two cores.
#include "budget.h"
#include "core/pdf/polices_facture.h"
#include "features/dashboard/domain/monthly_statement_report.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// Gives one { key, amount } pair, the shape shared by the payment splits and the expense
// categories in bilanComplet.
QJsonObject montant(const QString& key, double amount)
{
    return { { "key", key }, { "amount", amount } };
}

// Builds the lists first, then hands everything to fromJson as one JSON object. The keys must
// match what fromJson reads. The benchmark calls this once before its loop, so neither the
// building nor the parsing is timed.
MonthlyStatement bilanComplet()
{
    QJsonArray vendeurs;
    // Revenue falls from 88,000 for seller 1 to 30,000 for seller 30, and the sales count from 39
    // to 10. Only multiples of 4 have returns, so 7 of the 30 rows carry a non-zero amount there.
    for (int i = 1; i <= 30; ++i)
        vendeurs.append(QJsonObject { { "sellerName", QStringLiteral("Vendeur %1").arg(i) }, { "salesCount", 40 - i },
            { "revenue", 90'000 - 2'000 * i }, { "returned", i % 4 ? 0 : 1'500 }, { "net", 88'000 - 2'000 * i },
            { "share", 0.03 }, { "margin", 12'000 } });
    QJsonArray peremptions;
    for (int i = 1; i <= 200; ++i)
        peremptions.append(
            QJsonObject { { "productName", QStringLiteral("Yaourt nature %1").arg(i) }, { "expiryDate", "2025-04-12" },
                { "quantity", i % 9 + 1 }, { "unitLabel", "PIECE" }, { "value", 1'200 }, { "daysLeft", i % 30 - 1 } });
    QJsonArray produits;
    // Amounts go down from 111,000 to 30,000, so the list is already in ranking order. The same
    // list serves both the revenue and the margin ranking.
    for (int i = 1; i <= 10; ++i)
        produits.append(QJsonObject { { "productName", QStringLiteral("Produit %1").arg(i) }, { "quantity", 50 - i },
            { "unitLabel", "KG" }, { "amount", 120'000 - 9'000 * i } });
    QJsonArray jours;
    // The day is padded to two digits, so day 1 reads 2025-03-01; 31 entries cover the whole of
    // the statement's month.
    for (int d = 1; d <= 31; ++d)
        jours.append(QJsonObject { { "day", QStringLiteral("2025-03-%1").arg(d, 2, 10, QLatin1Char('0')) },
            { "salesCount", 12 }, { "revenue", 60'000 } });
    QJsonArray clients;
    for (int i = 1; i <= 10; ++i)
        clients.append(QJsonObject { { "customerName", QStringLiteral("Client %1").arg(i) }, { "amountDue", 9'000 },
            { "daysLate", i * 4 }, { "salesCount", 2 } });
    QJsonArray actions;
    for (int i = 1; i <= 5; ++i)
        actions.append(QJsonObject { { "code", "X" }, { "text", QStringLiteral("Action numéro %1 du mois.").arg(i) } });
    // The main totals agree with each other, so keep them in step when changing one: 2,400,000
    // revenue less 1,600,000 cost, 300,000 expenses and 20,000 losses leaves 480,000 profit, a net
    // rate of 0.2; 2,400,000 over 640 sales is a basket of 3,750. The expiring count (230) is
    // larger than the 200 lines supplied.
    return MonthlyStatement::fromJson(
        QJsonObject { { "shopId", "s1" }, { "shopName", "Épicerie Awa" }, { "month", "2025-03" },
            { "monthLabel", "mars 2025" }, { "generatedAt", "2025-04-02T05:00:00Z" }, { "closedOn", "2025-03-31" },
            { "reference", "BM-2025-03-AWA" }, { "ownerName", "Awa Diallo" }, { "ownerPhone", "+237690001122" },
            { "currency", "XAF" }, { "profitIsPartial", true }, { "productsWithoutPurchasePrice", 4 },
            { "unclosedCashSessions", 2 }, { "salesCount", 640 }, { "revenue", 2'400'000 }, { "averageBasket", 3750 },
            { "soldLineCount", 1900 }, { "servicesRevenue", 40'000 }, { "goodsRevenue", 2'360'000 },
            { "paymentSplits", QJsonArray { montant("CASH", 1'500'000), montant("CREDIT", 300'000) } },
            { "costOfGoodsSold", 1'600'000 }, { "expenses", 300'000 }, { "stockLosses", 20'000 }, { "profit", 480'000 },
            { "expensesByCategory", QJsonArray { montant("RENT", 150'000), montant("SALARY", 150'000) } },
            { "creditOutstandingEnd", 400'000 }, { "creditOverdue", 120'000 }, { "overdueCustomersCount", 14 },
            { "layawayDepositsReceived", 50'000 }, { "layawayActiveCount", 3 }, { "stockValue", 5'000'000 },
            { "returnsCount", 4 }, { "cancellationsCount", 2 }, { "discountsGiven", 5'000 },
            { "topByRevenue", produits }, { "topByMargin", produits }, { "dormantProductCount", 40 },
            { "dormantProductNames", QJsonArray { "Bougies", "Cirage", "Piles" } }, { "dormantValue", 90'000 },
            { "quantitiesByUnit", QJsonArray { QJsonObject { { "unitLabel", "KG" }, { "quantity", 300 } } } },
            { "salesBySeller", vendeurs },
            { "suppliers", QJsonObject { { "purchased", 800'000 }, { "supplierCount", 4 } } },
            { "expiringSoon", QJsonObject { { "count", 230 }, { "value", 240'000 }, { "lines", peremptions } } },
            { "customersToChase", clients }, { "actions", actions }, { "grossMarginRate", 0.33 },
            { "netMarginRate", 0.2 }, { "cashIn", 2'000'000 }, { "cashOut", 1'800'000 }, { "cashNet", 200'000 },
            { "dailySales", jours }, { "daysWithoutSales", 0 }, { "bestWeekday", 6 },
            { "weekdayRevenue", QJsonArray { 1, 2, 3, 4, 5, 6, 7 } }, { "savingsContributions", 60'000 },
            { "toWatch", QJsonObject { { "priceChangedCount", 2 }, { "priceBelowCatalogue", 3'000 } } } });
}

QList<MonthlyStatementSummary> historique()
{
    QList<MonthlyStatementSummary> mois;
    for (int i = 0; i < 24; ++i) {
        // The offset of 3 starts the history in April 2023. Integer division moves the year on: i
        // = 8 gives 2023-12, i = 9 gives 2024-01, and i = 23 gives 2025-03, the month of the
        // statement itself.
        const QString cle
            = QStringLiteral("%1-%2").arg(2023 + (i + 3) / 12).arg((i + 3) % 12 + 1, 2, 10, QLatin1Char('0'));
        // Every fifth month from the first (i = 0, 5, 10, 15, 20) shows a loss of 40,000, so the
        // history holds negative profits as well as positive ones.
        mois.append(MonthlyStatementSummary::fromJson(QJsonObject { { "month", cle }, { "monthLabel", cle },
            { "currency", "XAF" }, { "salesCount", 500 + i }, { "revenue", 1'800'000 + 25'000 * i },
            { "profit", i % 5 ? 300'000 : -40'000 }, { "creditOutstandingEnd", 350'000 } }));
    }
    return mois;
}

void BM_FullMonthlyStatementToBytes(benchmark::State& state)
{
    const MonthlyStatement bilan = bilanComplet();
    const QList<MonthlyStatementSummary> mois = historique();
    // Fetched before the loop, so that whatever the first call costs stays out of the measured
    // time.
    const PolicesDocument& polices = policesFacture();
    qint64 taille = 0;
    for (auto _ : state) {
        const QByteArray octets = formatBilanMensuelPdf(bilan, mois, polices);
        taille = octets.size();
        // Marks the bytes as used, so the compiler cannot drop the work that produced them.
        benchmark::DoNotOptimize(octets.data());
    }
    // A plain counter is neither divided by time nor by iterations: this is the size of the PDF
    // from the last pass.
    state.counters["file_bytes"] = double(taille);
}
BENCHMARK(BM_FullMonthlyStatementToBytes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runDrawingBenchmarks(argc, argv);
}
