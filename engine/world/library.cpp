#include <zelvans/world.h>

#include <new>

namespace {
// The library's current world: set by ZelvansStartup, destroyed by ZelvansShutdown.
CZelvansWorld* g_currentWorld = nullptr;
}  // namespace

extern "C" {

// A null `world` is refused: the host could never reach or free what it made.
ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansStartup(CZelvansWorld** world) {
    if (!world) return ZELVANS_FAIL;
    *world = nullptr;
    // After a failure there is no current world; an earlier one belongs to the host.
    g_currentWorld = nullptr;
    CZelvansWorld* created = new (std::nothrow) CZelvansWorld();
    if (!created) return ZELVANS_FAIL;
    if (!created->timers) {
        delete created;
        return ZELVANS_FAIL;
    }
    g_currentWorld = created;
    *world = created;
    return ZELVANS_OK;
}

ZELVANS_API std::uint32_t ZELVANS_CALL ZelvansShutdown() {
    delete g_currentWorld;
    g_currentWorld = nullptr;
    return ZELVANS_OK;
}

}  // extern "C"
