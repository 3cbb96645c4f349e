#pragma once

#include <atomic>

// Counts the database jobs and server requests started and not yet handed back to their caller, so that
// whoever tears the application's objects down can first let them end.
class TravailEnCours
{
public:
    TravailEnCours() { s_nombre.fetch_add(1, std::memory_order_relaxed); }
    ~TravailEnCours() { s_nombre.fetch_sub(1, std::memory_order_relaxed); }
    TravailEnCours(const TravailEnCours&) = delete;
    TravailEnCours& operator=(const TravailEnCours&) = delete;

    static int nombre() { return s_nombre.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<int> s_nombre { 0 };
};
