/*
 * Runs a tool's core inside a scope of the tool's array state and turns what goes wrong there into
 * status text or a reported error and a bool; beside it, image names and result links are looked
 * up through the tool's checker.
 */
#include "tools/image/ImageToolFrame.h"

#include <exception>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/Kravik.h"

namespace zyl {

bool RunImageToolFramed(TVisualCheckerTool& tool, void* image, const std::function<bool(void* image)>& core,
                        bool errorKeepsResult, bool checkImage) {
  if (checkImage && !IsMatrixArray(image)) {
    tool.SetStatusText("Bad image pointer");
    return false;
  }
  kravik::ArrState state = tool.ArrState;
  kravik::_newArrChain(state);
  bool result = false;
  try {
    result = core(image);
  } catch (const std::exception& e) {
    result = false;
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
  }
  // Reached after a caught exception too, so one run can report both; clearing keeps this error
  // from being reported again by the next run.
  if (const char* err = kravik::_errStr(state)) {
    if (!errorKeepsResult) result = false;
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
  }
  DeleteUnkept(state, 1);
  return result;
}

bool NamesOwnImage(const TCustomCheckerTool& tool, const std::string& name) {
  const TImageCache* cache = tool.Checker().ImageCache;
  // A missing cache gives -1, and the test for index >= 0 keeps that from matching a tool whose
  // own image index is -1.
  const int index = cache ? cache->IndexOfName(name) : -1;
  return index >= 0 && index == tool.GetImageIndex();
}

float TLinkedValue::Value(const TCustomCheckerTool& tool) const {
  if (Link.empty()) return Constant;
  TChecker& list = tool.Checker();
  if (TVectorItem* item = list.FindResultItem(Link)) return static_cast<float>(list.GetItemValue(item));
  return Constant;
}

bool TLinkedValue::Linked(const TCustomCheckerTool& tool) const {
  return !Link.empty() && tool.Checker().FindResultItem(Link) != nullptr;
}

}  // namespace zyl
