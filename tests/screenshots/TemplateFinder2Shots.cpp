// Screenshots of the second-generation template finder's frame in the tool configuration
// dialog, one per page.
#include "Screenshots.h"

#include <QTabWidget>

#include <cmath>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder2.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/TemplateFinder2Config.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// A 48 x 60 part: a bright ring with a bar on a textured dark ground; the mask leaves out a
// corner.
void* Part(bool mask) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 48, 60);
  kravik::_unchainArr(GlobalArrState, m);
  for (int r = 0; r < 48; ++r)
    for (int c = 0; c < 60; ++c) {
      const double dr = r - 24, dc = c - 30, d = std::sqrt(dr * dr + dc * dc);
      // The texture runs from 40 to 56, well below the ring at 210 and the bar at 170. The bar
      // reaches about 9 pixels from the centre and the ring starts beyond 13, so they do not
      // touch.
      int v = 40 + ((r * 7 + c * 13) % 17);
      if (d > 13 && d < 20) v = 210;
      if (std::abs(dr) < 3 && std::abs(dc) < 10) v = 170;
      const bool corner = r < 10 && c < 14;
      // One function draws both arrays, so picture and mask have the same size. The masked corner
      // of 10 x 14 pixels lies outside the ring and hides only ground.
      kravik::matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(mask ? (corner ? 0 : 255) : v);
    }
  return m;
}

// The picture the tool last searched: two copies of the part on a textured ground.
void* Scene() {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 160, 200);
  kravik::_unchainArr(GlobalArrState, m);
  void* part = Part(false);
  // The ground runs from 60 to 82, a little lighter than the ground of the part.
  for (int r = 0; r < 160; ++r)
    for (int c = 0; c < 200; ++c) kravik::matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(60 + ((r * 5 + c * 11) % 23));
  // The copies fill rows 20 to 67 with columns 20 to 79, and rows 90 to 137 with columns 120 to
  // 179. Both fit into 160 x 200 and do not overlap.
  for (auto [r0, c0] : {std::pair{20, 20}, {90, 120}})
    for (int r = 0; r < 48; ++r)
      for (int c = 0; c < 60; ++c) kravik::matrRow<uint8_t>(m, r0 + r)[c0 + c] = kravik::matrRow<uint8_t>(part, r)[c];
  // The pixels are copied by now, so the part is released here; the scene itself passes to the
  // caller.
  kravik::_delArr(GlobalArrState, part);
  return m;
}

TChecker& List() {
  // Built at the first call and shared by the shots of this frame, so the search runs once and not
  // for each page.
  static TChecker* list = [] {
    RegisterTemplateTools();
    RegisterTemplateFinder2Frame();
    auto* l = new TChecker;
    auto* tf = static_cast<TTemplateFinder2*>(l->AddTool(0, "TTemplateFinder2", "Finder2"));
    // The centre and the two sizes match the 160 x 200 scene, so the search area is the whole
    // picture.
    tf->Center = {80, 100};
    tf->Length.Value = 160;
    tf->Width.Value = 200;
    tf->EnableRotate = true;
    // From -20 to 20 in steps of 5 makes nine angles, counting both ends.
    tf->MinAngle = -20;
    tf->MaxAngle = 20;
    tf->AngleStep = 5;
    tf->MaxCountActive = true;
    tf->MinDistActive = true;
    tf->NamesResult = true;
    tf->NamesSeparator = ",";
    for (const char* name : {"ring", "ring small"}) {
      TTF2Template t;
      t.Name = name;
      t.Date = "2026-12-01";
      // The middle of the 48 x 60 part, which is also the centre of the ring. The sub box from
      // (14, 18) to (34, 42) has the same middle.
      t.Center = {24, 30};
      t.SubActive = true;
      t.SubBox = {{14, 18}, {34, 42}};
      // Part makes a new array at each call, so the two templates share no pixels. They differ
      // only in their name.
      t.Image.Reset(GlobalArrState, Part(false));
      t.Mask.Reset(GlobalArrState, Part(true));
      tf->Templates.push_back(std::move(t));
    }
    // The templates are written first and then read back, so the order matters: reading relies on
    // what was just written.
    tf->WriteTemplates();
    tf->ReadTemplates();
    // Static and not released, unlike the part above, so the picture is still there when a dialog
    // is opened on the tool after this set-up has ended.
    static void* scene = Scene();
    tf->Reset();
    tf->Execute(scene);
    return l;
  }();
  return *list;
}

QWidget* Dialog(const char* page, bool showResampled = false) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Finder2"));
  QTabWidget* pages = dlg->Frame()->PageControl();
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == page) pages->setCurrentIndex(i);
  // The click handler is called directly, after the page has been made current. The cast gives
  // nullptr for a frame of another class, and then nothing happens.
  if (showResampled)
    if (auto* f = qobject_cast<TTemplateFinder2Config*>(dlg->Frame())) f->bShowResampledClick();
  dlg->resize(1000, 640);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TTemplateFinder2Config", [] { return Dialog("tsConfiguration"); });
ZYL_SCREENSHOT("TTemplateFinder2Config_Advanced", [] { return Dialog("tsAdvanced"); });
ZYL_SCREENSHOT("TTemplateFinder2Config_Constraints", [] { return Dialog("tsConstraints"); });
// The only shot that asks for the resampled view; the others leave the flag at false.
ZYL_SCREENSHOT("TTemplateFinder2Config_Resampling", [] { return Dialog("tsResampling", true); });
