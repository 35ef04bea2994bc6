// Registration of the data tools' configuration frames with the tool registry (also run at
// library load).  Each factory only creates the frame; the dialog binds it to the tool.
#pragma once

namespace zyl {

bool RegisterDataToolFrames();

}  // namespace zyl
