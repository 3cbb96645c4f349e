#pragma once

#include "core/local_db/sql_executor.h"

#include <QFuture>
#include <QList>
#include <QScopeGuard>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace parallel_decoding_detail {

// Rows read and not yet made into values, then the values made of them.
template <typename T> struct Batch
{
    QStringList columns;
    // The rows as read; let go of once decoded.
    StoredRows rows;
    // The index of its first row among all the rows read.
    qsizetype first = 0;
    QList<T> decoded;
    std::exception_ptr error;

    template <typename MakeDecoder> void decode(const MakeDecoder& makeDecoder)
    {
        try {
            auto decodeRow = makeDecoder();
            SqlRowFiller filler(columns);
            QVariantList values(columns.size());
            decoded.reserve(rows.size());
            for (qsizetype r = 0; r < rows.size(); ++r) {
                rows.valuesOf(r, values.data());
                const SqlRow& row = filler.fill(values.constData());
                if constexpr (std::is_invocable_v<decltype(decodeRow), const SqlRow&, qsizetype>)
                    decoded.append(decodeRow(row, first + r));
                else
                    decoded.append(decodeRow(row));
            }
        } catch (...) {
            error = std::current_exception();
        }
        rows = StoredRows();
    }
};

} // namespace parallel_decoding_detail

// The rows of `sql` (run with `arguments`), each made into a value by a decoder that `makeDecoder` gives for each
// batch of rows (a SqlRow in, a T out; it may keep what the rows of its batch share; made and used on any
// thread; given the row's index among all the rows besides, when it takes one), and given in their order to
// `take` on this thread. Making a record of a row costs more than
// reading it: past a few hundred rows, batches are made on pool threads while the next rows are read, a few at
// once, so that a large table is never held as rows beside its records. A row that fails to decode fails the
// whole reading, as does the statement.
template <typename T, typename MakeDecoder, typename Take>
void forEachDecoded(SqlExecutor& sql, const QString& statement, const QVariantList& arguments,
    const MakeDecoder& makeDecoder, const Take& take)
{
    using Batch = parallel_decoding_detail::Batch<T>;
    static constexpr qsizetype kRowsPerBatch = 512;
    const qsizetype inFlightAtMost = std::max(2, QThread::idealThreadCount());
    std::deque<std::pair<std::unique_ptr<Batch>, QFuture<void>>> inFlight;
    // Whatever stops the reading, no batch is let go of while a pool thread still decodes it.
    const auto waitAll = qScopeGuard([&inFlight] {
        for (auto& [batch, decoding] : inFlight)
            decoding.waitForFinished();
    });
    const auto give = [&take](Batch& batch) {
        if (batch.error)
            std::rethrow_exception(batch.error);
        for (T& value : batch.decoded)
            take(std::move(value));
    };
    const auto takeFirst = [&] {
        auto [batch, decoding] = std::move(inFlight.front());
        inFlight.pop_front();
        decoding.waitForFinished();
        give(*batch);
    };
    QStringList columns;
    std::unique_ptr<Batch> filling;
    qsizetype read = 0;
    sql.forEachStoredRow(
        statement, arguments, [&columns](const QStringList& names) { columns = names; },
        [&](const SqlExecutor::RowToStore& row) {
            if (!filling) {
                filling = std::make_unique<Batch>();
                filling->columns = columns;
                filling->first = read;
                filling->rows = StoredRows(columns.size());
                // A row is rarely more than a few hundred bytes.
                filling->rows.reserve(kRowsPerBatch, 256);
            }
            row.into(filling->rows);
            ++read;
            if (filling->rows.size() < kRowsPerBatch)
                return;
            if (qsizetype(inFlight.size()) >= inFlightAtMost)
                takeFirst();
            Batch* batch = filling.get();
            inFlight.emplace_back(
                std::move(filling), QtConcurrent::run([batch, &makeDecoder] { batch->decode(makeDecoder); }));
        });
    while (!inFlight.empty())
        takeFirst();
    // The last rows (all of them, for a small read) are made here: no thread is woken for a few rows.
    if (filling) {
        filling->decode(makeDecoder);
        give(*filling);
    }
}
