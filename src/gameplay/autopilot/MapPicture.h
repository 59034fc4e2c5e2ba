#pragma once
// A picture of what the autopilot made of a level, for whoever tunes a level
// or the autopilot: one pixel a grid cell, north up; taken cells black, free
// ones lighter the more room they have; the planned way in blue (forwards)
// and red (reversing), the way driven in green.

#include <filesystem>
#include <vector>

#include "gameplay/autopilot/OccupancyGrid.h"
#include "gameplay/autopilot/Pose.h"

namespace autopilot {

bool writeMapPicture(const std::filesystem::path& file, const OccupancyGrid& grid, const Path& planned,
                     const std::vector<glm::vec2>& driven);

}  // namespace autopilot
