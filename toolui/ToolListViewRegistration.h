// Registers the tool list view as the view frames embed (checker/ui/ToolListViewFactory.h).
#pragma once

namespace zyl {

// Done once when the library loads; calling it again does nothing.  True when registered.
bool RegisterToolListView();

}  // namespace zyl
