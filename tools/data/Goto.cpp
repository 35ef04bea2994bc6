/*
 * Sends the tool list to a destination found by name and counts the jumps, so that a loop built
 * this way is bounded. Execute looks the name up afresh in each run, then compares the counter
 * with MaxCnt before it hands the index to the checker. The reset handler clears the counter,
 * which starts a new allowance.
 */
#include "tools/data/Goto.h"

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "foundation/XInifile.h"

namespace zyl {

void TGoto::DefineItems() {
  Destination = AddDynString("", "Goto", false);
  MaxCnt = AddDynInt(100, "MaxCnt", true);
  AddFloatResult("Count", "Count", 0, "");
  jumps_ = 0;
  OnInspectionReset = [this](void*) { jumps_ = 0; };
}

void TGoto::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  if (Destination->Constant == GetName()) Destination->Constant.clear();
}

void TGoto::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TGoto::DependsOn(const TCustomCheckerTool* tool) const {
  if (TCustomCheckerTool::DependsOn(tool)) return true;
  return tool && tool != this && !Destination->Constant.empty() &&
         tool->GetName() == Destination->Constant;
}

bool TGoto::Execute(void*) {
  // Cleared first, so that a run without a jump does not keep the previous target.
  jumpTarget_ = -1;
  const std::string dest = Destination->Value();
  int index = dest.empty() ? -1 : Checker().IndexOfTool(dest);
  bool valid = index >= 0 && Checker().GetTool(index) != this;
  if (!valid) {
    SetStatusText(dest.empty() ? std::string("No destination tool")
                               : "Unknown destination tool " + dest);
  } else if (jumps_ < MaxCnt->Value()) {
    ++jumps_;
    jumpTarget_ = index;
    Checker().SetNextIndex(index);
  }
  SetFloatValue("Count", jumps_);
  // Reaching the limit is no failure: with MaxCnt at 100 and no reset, the 101st run sets no next
  // index but is still valid.
  ReferenceValid = valid;
  return valid;
}

}  // namespace zyl
