// What the tool family tests check alike: overlay items by name, a tool's own system, command
// texts run on a tool, a tool list saved to and loaded from its stored text, near points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "views/Overlay.h"

namespace zyl::test {

// The overlay items of a name; -1 without an overlay.
inline int CountOverlayItems(TVisualCheckerTool& t, const std::string& name) {
  TOverlay* o = t.Overlay();
  if (!o) return -1;
  int n = 0;
  for (int i = 0; i < o->GetCount(); ++i)
    if (o->GetItem(i)->name == name) ++n;
  return n;
}

// The first overlay polygon of a name; null when there is none.
inline TOverlayPolygon* OverlayPolygon(TVisualCheckerTool& t, const std::string& name) {
  TOverlay* o = t.Overlay();
  for (int i = 0; o && i < o->GetCount(); ++i)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(o->GetItem(i)); p && p->name == name) return p;
  return nullptr;
}

// The origin of the tool's own system in incoming coordinates.
inline XYf OwnOrigin(const TCustomCheckerTool& t) {
  const M33f inv = InvertMatrix33(t.ChildSystem);
  return {inv.m[6], inv.m[7]};
}

// Runs a command text on the tool; the answer text goes to `answer`.
inline bool RunCmd(TCustomCheckerTool& t, const std::string& text, std::string* answer = nullptr) {
  TZylCmd cmd(text);
  std::string a;
  const bool ok = t.ExecuteCmd(cmd, a);
  if (answer) *answer = a;
  return ok;
}

// The list's tools stored under "Tools", as the stored text; and read back from such a text.
inline std::string SaveToolsXml(TChecker& list) {
  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  return store.GetXml();
}
inline void LoadToolsXml(TChecker& list, const std::string& xml) {
  TVrkXXInifile store("Tools");
  store.SetXml(xml);
  EXPECT_TRUE(list.LoadTools(store, "Tools"));
}

// The tool's "StatusText".
inline std::string StatusText(const TCustomCheckerTool& t) {
  std::string s;
  bool valid = false;
  t.GetStringValue("StatusText", s, valid);
  return s;
}

// No run left an array-library fault or an exception among the list's reports.
inline void ExpectNoFaults(const std::vector<std::string>& reports) {
  for (const std::string& e : reports)
    EXPECT_TRUE(e.find("KRAVIK") == std::string::npos && e.find("Kravik") == std::string::npos &&
                e.find("EXCEPTION") == std::string::npos && e.find("ERROR EXECUTING") == std::string::npos)
        << e;
}

inline ::testing::AssertionResult NearXY(XYf a, XYf b, double tol = 1e-4) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace zyl::test
