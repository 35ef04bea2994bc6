/*
 * Keeps the addresses of a derived tool's reference members, so that dependency tests and clean-up
 * work on their current contents; the registered members must therefore stay in place as long as
 * the tool is used.
 */
#include "tools/edge/RefTool.h"

#include <algorithm>

#include "checker/Checker.h"

namespace zyl {

void TRefTool::TrackRef(TVectorPointItem& ref, int components, const bool* active) {
  refs_.push_back({&ref, components, active});
}

void TRefTool::TrackItem(TVectorItem*& item) { items_.push_back(&item); }

bool TRefTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TTracked& t : refs_)
    if ((!t.Active || *t.Active) && t.Ref->Tool == tool && t.Ref->Index >= 0) return true;
  for (TVectorItem* const* it : items_)
    if (*it && TChecker::ToolOfItem(*it) == tool) return true;
  return false;
}

// A reference goes as a whole when one of its items does: a line at index 8 covers items 8 to 11,
// so losing item 10 resets it. Inactive references are reset too, so switching one on later finds
// no stale item.
void TRefTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  auto gone = [&](const TVectorItem* it) { return std::find(items.begin(), items.end(), it) != items.end(); };
  for (const TTracked& t : refs_) {
    TVectorPointItem& r = *t.Ref;
    if (!r.Tool || r.Index < 0) continue;
    const TVectorDescriptor& res = r.Tool->Results();
    for (int k = 0; k < t.Components && r.Index + k < res.Count(); ++k)
      if (gone(res.GetItem(r.Index + k))) {
        r = TVectorPointItem{};
        break;
      }
  }
  for (TVectorItem** it : items_)
    if (*it && gone(*it)) *it = nullptr;
}

bool TRefTool::RefReady(const TVectorPointItem& ref) {
  return ref.Tool && ref.Index >= 0 && (ref.Tool->ReferenceValid || ref.Tool->State() == toolstate::Executed);
}

}  // namespace zyl
