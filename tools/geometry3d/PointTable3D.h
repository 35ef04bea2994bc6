// What the tools holding a table of up to 18 point pairs share (the camera reference from
// 2D–3D pairs and the external coordinates table): the three point lists "3DPoints",
// "2DPoints" and "ActivePoints", the import slots that take the second point of a pair from
// an earlier tool, the "IMPORT" command, the choice of the active pairs and the pair that
// deviates most from the fit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynString;
class TZylCmd;

class TPointTable3DTool : public TGeometry3DTool {
 public:
  static constexpr int kSlots = 18;
  using TGeometry3DTool::TGeometry3DTool;
  // Import flags and links after the dynamic parameters, slot by slot ("ImportActive", "Tool",
  // "Result" followed by the slot number).
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // "IMPORT" with "POINT" = n (1 … 18) or "PAGE" = k (1 … 3); other commands go on.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  TDynString* Points3D = nullptr;      // "3DPoints"
  TDynString* Points2D = nullptr;      // "2DPoints": the pairs' second points
  TDynString* ActivePoints = nullptr;  // "ActivePoints": 0 inactive, else active
  bool ImportActive[kSlots] = {};
  TVectorPointItem Imports[kSlots];
  // The slot (0-based) of the fitted pair that deviates most, −1 before a fit; shown by the
  // open frame.
  int MaxDeviationSlot = -1;
  // Set by the open frame: its import action for a page (0, 1, 2), and the showing of the
  // "Max deviation" labels after a fit computed while it is open.
  std::function<void(int page)> OnFrameImport;
  std::function<void()> OnMaxDeviation;

  // Whether the slot's link gives a value now, and the value as its list entry text.
  virtual bool ImportValue(int slot, std::string& entry) = 0;
  // Writes the imported value into entry `slot` of the second list and the list back; false
  // when the slot is not import-active or has no value (the list still written back), or lies
  // beyond the list (nothing written).
  bool ImportSlot(int slot);

 protected:
  // The table's own declarations: the lists, "AxisLength" and the slots with links of `kind`.
  void DeclareTable(TLinkKind kind);
  // The pairs in use: j for every s[j] ≠ 0 within both lists, then every pair beyond the end
  // of s.  Lists of other lengths than s are cut to the shorter one, every pair made active
  // and "External change - all points set active" shown.
  std::vector<int> SelectPairs(size_t count3D, size_t count2D, floatArr active, bool& cut);
  // The second list's entries as texts, to replace one and write them back.
  virtual std::vector<std::string> SecondEntries() const = 0;
  virtual void WriteSecondEntries(const std::vector<std::string>& entries) = 0;
};

}  // namespace zyl
