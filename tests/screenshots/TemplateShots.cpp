// Screenshots of the template finders' frames in the tool configuration dialog and of the
// mask view alone.
#include "Screenshots.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QTabWidget>

#include <cmath>
#include <memory>

#include "checker/Checker.h"
#include "checker/PolygonList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "tools/template/ui/TemplateFinderConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// A 64 x 80 part: a bright ring with a bar, on a dark ground with a little texture.
uint8_t PartPixel(int r, int c) {
  // Distance from (32,40), the middle of the 64 x 80 image and the same point that the templates
  // use as their Center.
  const double dr = r - 32, dc = c - 40, d = std::sqrt(dr * dr + dc * dc);
  // The texture adds 0 to 16, so the ground stays between 40 and 56.
  int v = 40 + ((r * 7 + c * 13) % 17);
  // Both limits are exclusive. Pixel (32,60) has d = 20 and is part of the ring; (32,58) has d =
  // 18 and is not.
  if (d > 18 && d < 26) v = 210;
  // The bar covers rows 29 to 35 and columns 27 to 53. Its farthest pixel is about 13.3 from the
  // centre, inside the ring's inner radius of 18, so the two never overlap and their order does
  // not matter.
  if (std::abs(dr) < 4 && std::abs(dc) < 14) v = 170;
  return static_cast<uint8_t>(v);
}

// Picture and mask come from one function so that their sizes stay equal. The matrix is returned
// raw and is not freed here.
void* PartMatrix(bool mask) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 64, 80);
  kravik::_unchainArr(GlobalArrState, m);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 80; ++c) {
      // The corner is 14 rows by 18 columns. It lies outside the ring, whose top row is above 6
      // but around column 40, so masking it hides ground alone.
      const bool corner = r < 14 && c < 18;  // a masked corner
      kravik::matrRow<uint8_t>(m, r)[c] = mask ? (corner ? 0 : 255) : PartPixel(r, c);
    }
  return m;
}

// Works for both finder classes used below because each has Templates and the Prepare, Write and
// Read calls. The record is complete before it is added, and the three calls then run in that
// order, so that reading finds what was just written.
template <class T>
void Teach(T& t, const char* name) {
  TTemplateRecord rec;
  rec.TemplateName = name;
  rec.Threshold = 140;
  rec.Center = {32, 40};
  rec.SubActive = true;
  // The box is centred on the part, (24 + 40) / 2 = 32 and (26 + 54) / 2 = 40, and encloses the
  // whole bar but not the ring.
  rec.SubBox = {{24, 26}, {40, 54}};
  rec.Image.Reset(GlobalArrState, PartMatrix(false));
  rec.Mask.Reset(GlobalArrState, PartMatrix(true));
  // The record is moved into the list, so rec must not be used after this line.
  t.Templates.push_back(std::move(rec));
  t.PrepareTemplates();
  t.WriteTemplates();
  t.ReadTemplates();
}

// Builds the list with its two finders on first use and returns the same one afterwards. Whatever
// a dialog writes to a tool is therefore still there for later shots.
TChecker& List() {
  static TChecker* list = [] {
    RegisterTemplateTools();
    RegisterTemplateToolFrames();
    auto* l = new TChecker;
    auto* tf = static_cast<TTemplateFinder*>(l->AddTool(0, "TTemplateFinder", "Finder"));
    tf->Center = {240, 320};
    tf->Length = 300;
    tf->Width = 400;
    tf->Angle = 15;
    tf->MinAccept.Active = true;
    Teach(*tf, "ring");
    auto* df = static_cast<TDovrelTemplateFinder*>(l->AddTool(1, "TDovrelTemplateFinder", "Best"));
    df->RoiShape = 1;
    df->Radius = 120;
    Teach(*df, "");
    return l;
  }();
  return *list;
}

// The tool name has to be one that List() added, "Finder" or "Best", because the result of
// FindTool is dereferenced. A page name that matches no tab leaves the dialog on the page it
// opened with.
QWidget* Dialog(const char* tool, const char* page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool(tool));
  QTabWidget* pages = dlg->Frame()->PageControl();
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == page) pages->setCurrentIndex(i);
  dlg->resize(980, 620);
  return dlg;
}

// A TemplateFinder3 with two taught parts, one with its sub-image in use.
QWidget* Finder3Dialog(const char* page, const char* subPage) {
  // This list is separate from the one in List(). Both register the template tools, so a shot of
  // either kind works whichever is taken first, and a run with both registers them twice.
  static TChecker* list = [] {
    RegisterTemplateTools();
    RegisterTemplateFinder3Frame();
    auto* l = new TChecker;
    auto* tf = static_cast<TTemplateFinder3*>(l->AddTool(0, "TTemplateFinder3", "Finder3"));
    tf->SetParam("EnableRotate", 1);
    tf->SetParam("Threshold", 140);
    for (const char* name : {"ring", "ring turned"}) {
      TTF3Template& t = tf->AddTemplate(name);
      t.Center = {32, 40};
      // This flag also decides below which template gets the polygons, so the second template has
      // neither a sub-image in use nor polygons.
      t.SubActive = std::string(name) == "ring";
      t.Sub = {{24, 26}, {40, 54}};
      // A margin of 4 on all sides: 64 - 4 = 60 and 80 - 4 = 76.
      t.Clip = {{4, 4}, {60, 76}};
      t.Date = "2026-12-26";
      t.Image.Reset(GlobalArrState, PartMatrix(false));
      t.Mask.Reset(GlobalArrState, PartMatrix(true));
      t.Stats.TotalBest = 7;
      t.Stats.TotalMatches = 9;
      if (t.SubActive) {
        // the ring's outer edge (radius 26 about the centre) and the bar's upper edge
        std::string ring = "[";
        // Sixteen points, 22.5 degrees apart, approximate the circle. Point k = 0 is (58,40), k =
        // 4 is (32,66) and k = 8 is (6,40).
        for (int k = 0; k < 16; ++k) {
          const double a = k * 3.14159265358979 / 8;
          // Cutting to five characters shortens the six decimals that to_string writes: 58.000000
          // becomes 58.00 and 6.000000 becomes 6.000. The coordinates stay between 6 and 66, so
          // the cut never reaches the whole part of a number.
          ring += "(" + std::to_string(32 + 26 * std::cos(a)).substr(0, 5) + ";" +
                  std::to_string(40 + 26 * std::sin(a)).substr(0, 5) + ")";
        }
        t.Polygons->SetPolygonText(t.Polygons->Add(), ring + "]");
        // Row 28 is the last ground row above the bar, which starts at row 29, and the columns
        // reach one pixel past the bar at both ends.
        t.Polygons->SetPolygonText(t.Polygons->Add(), "{(28;26)(28;54)}");
      }
    }
    tf->SetParam("ClosedPolygons", 1);
    tf->InspectionCount = 12;
    tf->MatchedInspectionCount = 9;
    // Written and read back once both templates and the counters are set, so this comes last in
    // the setup.
    tf->WriteTemplates();
    tf->ReadTemplates(false);
    return l;
  }();
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *list->FindTool("Finder3"));
  shots::ShowPageNamed(dlg->Frame()->PageControl(), page);
  if (subPage) shots::ShowPageNamed(dlg->findChild<QTabWidget*>("pcTemplates"), subPage);
  // At the size it opens at: pages fit their content.
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TTemplateFinder3Config", [] { return Finder3Dialog("tsTemplates", "tsTemplateSheet"); });
ZYL_SCREENSHOT("TTemplateFinder3Config_Setup", [] { return Finder3Dialog("tsSetup", nullptr); });
ZYL_SCREENSHOT("TTemplateFinder3Config_Advanced", [] { return Finder3Dialog("tsTemplates", "tsAdvanced"); });
ZYL_SCREENSHOT("TTemplateFinder3Config_Statistics", [] { return Finder3Dialog("tsTemplates", "tsStatistics"); });
ZYL_SCREENSHOT("TTemplateFinder3Config_Polygons", [] {
  QWidget* dlg = Finder3Dialog("tsTemplates", "tsPolygons");
  // Without the frame the dialog is still returned, just without the highlight.
  if (auto* f = dlg->findChild<TTemplateFinder3Config*>()) {
    f->PolygonEdit->findChild<QCheckBox*>("cbHighlight")->setChecked(true);
    // The text comes from the edit's own polygon list, so the highlighted shape is one that the
    // page shows.
    f->HighlightPolygon(true, f->PolygonEdit->Polygons().GetPolygonText(1));
  }
  return dlg;
});
ZYL_SCREENSHOT("TTemplateFinder3Config_Tracelines", [] { return Finder3Dialog("tsTemplates", "tsTracelines"); });
ZYL_SCREENSHOT("TTemplateFinder3Config_PolygonMatch", [] { return Finder3Dialog("tsTemplates", "tsPolygonMatch"); });
ZYL_SCREENSHOT("TTemplateFinder3Config_Constraints", [] { return Finder3Dialog("tsConstraints", nullptr); });
ZYL_SCREENSHOT("TTemplateFinder3Config_Resampling", [] {
  QWidget* dlg = Finder3Dialog("tsTemplates", "tsResampling");
  if (auto* f = dlg->findChild<TTemplateFinder3Config*>()) {
    // This is the tool in the shared list of Finder3Dialog, so the settings and results of this
    // run remain in it for shots taken later.
    auto* t = static_cast<TTemplateFinder3*>(f->Tool());
    // a scene with the part in it, searched over the whole picture
    void* scene = NewMatrAlign(GlobalArrState, kravik::t::uint8, 160, 200);
    kravik::_unchainArr(GlobalArrState, scene);
    for (int r = 0; r < 160; ++r)
      for (int c = 0; c < 200; ++c) {
        // The window is rows 40 to 103 and columns 60 to 139, exactly the 64 x 80 of the part.
        // Scene pixel (72,100) becomes part pixel (32,40), the middle of the bar. Outside it the
        // same ground formula runs on scene coordinates.
        const bool in = r >= 40 && r < 104 && c >= 60 && c < 140;
        kravik::matrRow<uint8_t>(scene, r)[c] = in ? PartPixel(r - 40, c - 60) : static_cast<uint8_t>(40 + (r * 7 + c * 13) % 17);
      }
    // The box is ticked first, then ControlsToTool carries the controls' state to the tool, then
    // the tool runs. Executing earlier would search with the settings from before the tick.
    f->findChild<QCheckBox*>("cbWholePicture")->setChecked(true);
    f->ControlsToTool();
    t->Execute(scene);
    // The scene was made for this one run and is freed here by the code that made it.
    // AcquireResampledClick is given no picture, so it has to come after the run.
    kravik::_delArr(GlobalArrState, scene);
    f->AcquireResampledClick();
  }
  return dlg;
});

ZYL_SCREENSHOT("TTemplateFinderConfig", [] { return Dialog("Finder", "tsSetup"); });
ZYL_SCREENSHOT("TTemplateFinderConfig_Constraints", [] { return Dialog("Finder", "tsConstraints"); });
ZYL_SCREENSHOT("TDovrelTemplateFinderConfig", [] { return Dialog("Best", "tsSetup"); });
ZYL_SCREENSHOT("TDovrelTemplateFinderConfig_Constraints", [] { return Dialog("Best", "tsConstraints"); });
ZYL_SCREENSHOT("TMaskImage", [] {
  auto* view = new TMaskImage;
  auto bmp = ArrayToBitmap(PartMatrix(false));
  view->resize(320, 260);
  view->SetBitmap(bmp.get());
  view->SetSubBoxActive(true);
  view->SetClipBoxActive(true);
  // Static, so the raw pointer given to SetBrush stays valid after this function has returned the
  // view.
  static auto brush = [] {
    auto b = std::make_unique<TBitmap>(7, 7, pf8bit);
    b->SetPalette(CreateGrayPalette());
    // Sets all 49 pixels explicitly, so the brush does not depend on what a new bitmap contains.
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c) b->ScanLine(r)[c] = 0;
    return b;
  }();
  view->SetBrush(brush.get());
  view->SetPaintMode(1);
  // Paints at column 6 from row 4 to row 58, 19 dabs in all. The step of 3 is less than the
  // brush's 7 rows, so neighbouring dabs overlap and form one stroke.
  for (int r = 4; r < 60; r += 3) view->PaintMaskAt({r, 6});
  // Painting happens between the two mode changes; the view is handed over with the mode back at
  // 0.
  view->SetPaintMode(0);
  return static_cast<QWidget*>(view);
});
