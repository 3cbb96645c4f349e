// The program's allocator is jemalloc, linked into it: every allocation of the process goes through it, Qt's and
// SQLite's as the application's. It gives what was freed back to the system by itself, on threads of its own, a
// second or so after it was freed: no thread of the program ever waits for memory being given back, and a shop's
// day of counters opened and carts sold holds no more than what is in use.

// Read by jemalloc as it starts, before main; MALLOC_CONF in the environment still has the last word. Two arenas:
// the interface, the database's worker and the pool share them through their thread caches; one arena per core
// each kept its own freed pages and held a shop's hour some 12 MB above the same hour on two.
extern "C" {
__attribute__((visibility("default"))) const char* malloc_conf
    = "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0,narenas:2";
}
