#pragma once

#include <QCoroTask>
#include <optional>

// A view of what the device keeps, read without failing: `garde` gives the kept copy, `suite` makes the
// view of it (overlaying what waits to be sent, say). None when nothing is kept, or when any step fails.
template <typename T, typename Garde, typename Suite>
QCoro::Task<std::optional<T>> vueGardeeSansEchec(QCoro::Task<std::optional<Garde>> garde, Suite suite)
{
    std::optional<T> vue;
    try {
        const std::optional<Garde> copie = co_await std::move(garde);
        if (copie) {
            auto faisant = suite(*copie); // named: GCC 12 destroys co_await temporaries twice inside try
            vue = co_await std::move(faisant);
        }
    } catch (...) {
        vue.reset();
    }
    co_return vue;
}
