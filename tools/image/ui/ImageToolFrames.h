// Registers the image tools' configuration frames; true when done.
#pragma once

namespace zyl {

bool RegisterImageToolFrames();

}  // namespace zyl
