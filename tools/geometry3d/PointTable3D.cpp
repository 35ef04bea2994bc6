/*
 * Stores, imports and selects the point pairs for the table tools derived from it. ExecuteCmd
 * turns an IMPORT command into ImportSlot calls or hands a page to the open frame; ImportSlot gets
 * the value and the list form from the derived class's virtual methods. SelectPairs then gives a
 * fit the indices of the pairs to use.
 */
#include "tools/geometry3d/PointTable3D.h"

#include <algorithm>

#include "checker/DynVar.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

void TPointTable3DTool::DeclareTable(TLinkKind kind) {
  Points3D = AddDynString("", "3DPoints", false);
  Points2D = AddDynString("", "2DPoints", false);
  ActivePoints = AddDynString("", "ActivePoints", false);
  DeclareAxisLength();
  // The links are stored slot by slot with their flags; Link() makes DependsOn and
  // ForgetItems follow them (active or not).
  for (int i = 0; i < kSlots; ++i) {
    ImportActive[i] = false;
    Link(Imports[i], kind, "Tool" + std::to_string(i + 1), "Result" + std::to_string(i + 1));
  }
  MaxDeviationSlot = -1;
}

void TPointTable3DTool::ReadConfig(IXInifile& store, const std::string& section) {
  // Calls TVisualCheckerTool directly, past TGeometry3DTool, since the dynamic parameters and
  // links are read here with the import flags between them.
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  for (int i = 0; i < kSlots; ++i) {
    const std::string n = std::to_string(i + 1);
    // The current flag is the default, so a missing key leaves it unchanged.
    ImportActive[i] = store.ReadBool(section, "ImportActive" + n, ImportActive[i]);
  }
  ReadLinks(store, section);
}

void TPointTable3DTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  for (int i = 0; i < kSlots; ++i) {
    const std::string n = std::to_string(i + 1);
    store.WriteBool(section, "ImportActive" + n, ImportActive[i]);
    WritePointRef(store, section, "Tool" + n, "Result" + n, Imports[i]);
  }
}

bool TPointTable3DTool::ImportSlot(int slot) {
  if (slot < 0 || slot >= kSlots) return false;
  std::vector<std::string> entries = SecondEntries();
  if (slot >= static_cast<int>(entries.size())) return false;
  std::string entry;
  const bool imported = ImportActive[slot] && ImportValue(slot, entry);
  if (imported) entries[slot] = entry;
  // The list is written back in its own form whether the slot imported or not.
  WriteSecondEntries(entries);
  return imported;
}

bool TPointTable3DTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (!cmd.IsCommand("IMPORT")) return TGeometry3DTool::ExecuteCmd(cmd, answer);
  answer = "0";
  if (cmd.HasKey("POINT")) {
    // While the frame is open a single-slot import is refused with answer "0"; only a page import
    // is passed on to the frame.
    if (ConfigFrameOpen) return false;
    ImportSlot(cmd.GetInt("POINT") - 1);
    answer = "1";
  } else if (cmd.HasKey("PAGE")) {
    const int page = cmd.GetInt("PAGE");
    if (page >= 1 && page <= 3) {
      // Page 2 covers slots 6 to 11. Slots beyond the end of the list are skipped by ImportSlot.
      if (ConfigFrameOpen && OnFrameImport)
        OnFrameImport(page - 1);
      else if (!ConfigFrameOpen)
        for (int i = 6 * (page - 1); i < 6 * page; ++i) ImportSlot(i);
    }
    answer = "1";
  }
  return answer == "1";
}

std::vector<int> TPointTable3DTool::SelectPairs(size_t count3D, size_t count2D, floatArr active, bool& cut) {
  const size_t n = std::min(count3D, count2D);
  // With 5 and 4 points and 4 flags, n is 4 and cut is true: the flags are dropped and pairs 0 to
  // 3 all come back.
  cut = count3D != count2D || n != active.size();
  if (cut) {
    SetStatusText("External change - all points set active");
    active.clear();
  }
  std::vector<int> pairs;
  for (size_t j = 0; j < n; ++j)
    if (j >= active.size() || active[j] != 0) pairs.push_back(static_cast<int>(j));
  return pairs;
}

}  // namespace zyl
