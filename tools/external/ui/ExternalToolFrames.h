// Registration of the external tools' configuration frames by their frame class names.
#pragma once

namespace zyl {

bool RegisterExternalToolFrames();

}  // namespace zyl
