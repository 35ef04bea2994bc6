// Registration of the toolbox family's configuration frames by their frame class names.
#pragma once

namespace zyl {

bool RegisterToolboxToolFrames();

}  // namespace zyl
