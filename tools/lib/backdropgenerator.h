#pragma once
// Procedural pictures of the 3D backdrop: the hyperjump tunnel's texture and flare, and the
// background sprites (two nebulae and a planet) under "gfx\background\", and the tunnel tables.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/bmpwriter.h"

namespace tools {

// 64 x 64: rings along u (the tunnel's depth) crossed by streaks along v (its angle).
BmpPicture GenerateTunnelTexture();
// 96 x 96: a white-blue glow on black (black adds nothing to the tunnel).
BmpPicture GenerateTunnelFlare();
// 128 x 128 soft clouds on black, for lightening over the sky; variant 0 violet, 1 teal.
BmpPicture GenerateNebula(int variant);
// 96 x 96: a lit, banded sphere on black (the sprites are drawn lightening over the sky).
BmpPicture GeneratePlanet();

// The background sprite images by name under "gfx\background\".
const std::vector<std::string> &BackdropSpriteNames();
// Writes "gfx/background/tunneltex.bmp", "tunnelflare.bmp", "nebula1.bmp", "nebula2.bmp",
// "planet.bmp" and the tunnel's tables "gfx/efx/tunnelarrays.dat".
bool GenerateBackdropImages(const std::filesystem::path &staging);

}  // namespace tools
