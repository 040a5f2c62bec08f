// Feeds arbitrary bytes to the tunnel-table reader. The file has no structure to parse (two
// raw tables), so this target checks the size rule only: a file of exactly both tables is
// taken, any other size refused, and the tables keep their size either way.
#include <cstddef>
#include <cstdint>

#include "render3d/backdrop/tunnel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static render3d::TunnelArrays tables;
    const bool taken = render3d::TunnelArraysFromFile({data, size}, tables);
    if (taken != (size == 2 * static_cast<size_t>(render3d::TUNNEL_PIXELS))) __builtin_trap();
    if (tables.angle.size() != static_cast<size_t>(render3d::TUNNEL_PIXELS) ||
        tables.depth.size() != static_cast<size_t>(render3d::TUNNEL_PIXELS))
        __builtin_trap();
    return 0;
}
