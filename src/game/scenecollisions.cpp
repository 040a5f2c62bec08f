#include "game/scene.h"

namespace world {

// No collisions are tested yet: the collision code replaces this pass.
void RunCollisionPass(KXScene &scene) { (void)scene; }

}  // namespace world
