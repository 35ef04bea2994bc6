// Screenshots of the template finders' frames in the tool configuration dialog and of the
// mask view alone.
#include "Screenshots.h"

#include <QTabWidget>

#include <cmath>
#include <memory>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFinderConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// A 64 x 80 part: a bright ring with a bar, on a dark ground with a little texture.
uint8_t PartPixel(int r, int c) {
  const double dr = r - 32, dc = c - 40, d = std::sqrt(dr * dr + dc * dc);
  int v = 40 + ((r * 7 + c * 13) % 17);
  if (d > 18 && d < 26) v = 210;
  if (std::abs(dr) < 4 && std::abs(dc) < 14) v = 170;
  return static_cast<uint8_t>(v);
}

void* PartMatrix(bool mask) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 64, 80);
  kravik::_unchainArr(GlobalArrState, m);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 80; ++c) {
      const bool corner = r < 14 && c < 18;  // a masked corner
      kravik::matrRow<uint8_t>(m, r)[c] = mask ? (corner ? 0 : 255) : PartPixel(r, c);
    }
  return m;
}

template <class T>
void Teach(T& t, const char* name) {
  TTemplateRecord rec;
  rec.TemplateName = name;
  rec.Threshold = 140;
  rec.Center = {32, 40};
  rec.SubActive = true;
  rec.SubBox = {{24, 26}, {40, 54}};
  rec.Image.Reset(GlobalArrState, PartMatrix(false));
  rec.Mask.Reset(GlobalArrState, PartMatrix(true));
  t.Templates.push_back(std::move(rec));
  t.PrepareTemplates();
  t.WriteTemplates();
  t.ReadTemplates();
}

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

QWidget* Dialog(const char* tool, const char* page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool(tool));
  QTabWidget* pages = dlg->Frame()->PageControl();
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == page) pages->setCurrentIndex(i);
  dlg->resize(980, 620);
  return dlg;
}

}  // namespace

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
  static auto brush = [] {
    auto b = std::make_unique<TBitmap>(7, 7, pf8bit);
    b->SetPalette(CreateGrayPalette());
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c) b->ScanLine(r)[c] = 0;
    return b;
  }();
  view->SetBrush(brush.get());
  view->SetPaintMode(1);
  for (int r = 4; r < 60; r += 3) view->PaintMaskAt({r, 6});
  view->SetPaintMode(0);
  return static_cast<QWidget*>(view);
});
