#pragma once
// Procedural models of the sample data set, each in three levels of detail with falling
// triangle counts: "models\<kind>_near.y3d", "_mid.y3d" and "_far.y3d". Object space has the
// nose along +z, x to the right and y downwards; front faces wind counter-clockwise on screen.
// Textured faces use the generated materials (lib/materialgenerator.h).

#include <filesystem>
#include <string>
#include <vector>

#include "lib/y3dwriter.h"

namespace tools {

enum class ModelKind { Player, FighterA, FighterB, Capital, Turret, Asteroid1, Asteroid2, Mine, Rocket, Pickup };

// Every kind, in a fixed order.
const std::vector<ModelKind> &ModelKinds();
// "player", "fighter_a", ...: the first part of the kind's file names.
std::string ModelBaseName(ModelKind kind);
// The file name under "models\" of a level of detail (0 near, 1 middle, 2 far).
std::string ModelFileName(ModelKind kind, int level);
// The model of a kind at a level of detail; the same arguments give the same model.
Y3DModelData GenerateModel(ModelKind kind, int level);
// Every kind at every level, written below staging as "models/<file name>".
bool GenerateModels(const std::filesystem::path &staging);

}  // namespace tools
