/*
 * Fills the shared table that Reciprocal reads for lengths 1 to 2048.
 */
#include "render3d/math/reciprocal.h"

namespace render3d {

int32_t *ReciprocalTable = nullptr;

void BuildReciprocalTable() {
    ReciprocalTable[0] = 0;
    for (int32_t n = 1; n <= RECIPROCAL_TABLE_LAST; ++n) ReciprocalTable[n] = 65536 / n;
}

}  // namespace render3d
