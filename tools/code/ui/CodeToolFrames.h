// Registers the code-reading tools' configuration frames; true when done.
#pragma once

namespace zyl {

bool RegisterCodeToolFrames();

}  // namespace zyl
