// Screenshots of the colour, texture and classification tools' frames and editors.
#include "Screenshots.h"

#include <QTabWidget>

#include <algorithm>
#include <tuple>

#include "checker/Checker.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/HSIFilter.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "tools/colour/TextureMatcher.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/ui/ClassificationParameterDialog.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/HSIFilterDialog.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"

namespace {

using namespace zyl;

// A patch of one colour (red, green, blue bytes), 12 × 16 pixels with a little noise.
void Paint(TPatchReference& ref, int r, int g, int b, int seed) {
  void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::RGB, 12, 16, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      // Repeatable noise from -4 to 4 that depends on position and seed: at x = 1, y = 0 with seed
      // 0 it is 7 - 4 = 3.
      const int n = ((x * 7 + y * 13 + seed * 5) % 9) - 4;
      // Adds the noise as an int and limits it before narrowing. Without the clamp 255 + 3 would
      // wrap round to 2.
      auto c = [n](int v) { return static_cast<uint8_t>(std::clamp(v + n, 0, 255)); };
      // The pixel structure is filled blue first, the reverse of this function's parameter order.
      kravik::matrRow<kravik::RGB>(m, y)[x] = kravik::RGB{c(b), c(g), c(r), 0};
    }
  ref.SetPixels(m);
  // The array is a work buffer for this call; the same matrix must not be used after this line.
  kravik::_delArr(GlobalArrState, m);
}

// A grey patch of 32 × 32: kind 0 stripes across, 1 checks, 2 fine noise; `seed` shifts it.
void* TexturePatch(int kind, int seed) {
  // The caller owns the returned array and deletes it with _delArr.
  void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 32, 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int n = ((x * 7 + y * 13 + seed * 5) % 9) - 4;
      // Stripes are two pixels wide: with seed 0, x = 0 and 1 give 70, x = 2 and 3 give 190.
      // Checks are four pixels wide: (4, 0) gives 160, (4, 4) gives 90 again. Fine noise lies
      // between 98 and 158. For the first two kinds the seed moves the pattern along x.
      const int v = kind == 0 ? ((x + seed) / 2 % 2 ? 190 : 70)
                    : kind == 1 ? (((x + seed) / 4 + y / 4) % 2 ? 160 : 90)
                                : 128 + ((x * 37 + y * 91 + seed * 17) % 61) - 30;
      // Three times the noise adds at most 12 either way, so the values stay between 58 and 202.
      kravik::matrRow<uint8_t>(m, y)[x] = static_cast<uint8_t>(std::clamp(v + 3 * n, 0, 255));
    }
  return m;
}

// Two measured values and a classifier of three classes over them.
TChecker& List() {
  // Builds and runs the tools of all shots in this file on the first call. The order matters: the
  // classifier and one filter refer to results of "Width" and "Height", so those come first.
  static TChecker* list = [] {
    RegisterColourTools();
    RegisterDataTools();
    RegisterColourToolFrames();
    auto* l = new TChecker;
    auto* w = static_cast<TExternalScalar*>(l->AddTool(0, "TExternalScalar", "Width"));
    auto* h = static_cast<TExternalScalar*>(l->AddTool(1, "TExternalScalar", "Height"));
    w->SetValue(12.4), h->SetValue(30.2);
    // The two scalars are not run; their state is set by hand so that the classifier finds them
    // executed.
    w->SetState(toolstate::Executed), h->SetState(toolstate::Executed);
    auto* c = static_cast<TClassifier*>(l->AddTool(2, "TClassifier", "Part"));
    TClassification& m = c->Model();
    m.AddParameter("Width")->SetParameter("Width.Value");
    m.AddParameter("Height")->SetParameter("Height.Value");
    // Index 1 is "Height", the second parameter added. The parameter dialog shot opens the same
    // one and so shows a conversion switched on.
    m.Setup.GetParameter(1)->Convert = true;
    m.Setup.GetParameter(1)->ConvMeth = 2;
    m.Setup.MaxDistance.Used = true;
    m.Setup.MaxDistance.ValueText = "500";
    // The setup fields were written directly, so the model is told of the change before classes
    // and references are added.
    m.SetupChanged();
    int code = 1;
    for (auto [cls, a, b] : {std::tuple{"Small", 10.0, 25.0}, std::tuple{"Medium", 14.0, 32.0}, std::tuple{"Large", 20.0, 45.0}}) {
      TClassificationClass* k = m.AddClass(cls);
      k->Code = code++;
      for (int r = 0; r < 2; ++r) {
        TClassReference* ref = k->NewReference(r == 0 ? "000" : "001");
        // Values follow the order in which the parameters were added, width and then height. The
        // second reference is moved a little: "Small" gets (10, 25) and (10.8, 23.5).
        ref->Values = {a + r * 0.8, b - r * 1.5};
        // Must follow the assignment, as it works on the values just stored.
        ref->Convert();
      }
    }
    // No image is needed, because the inputs are the two scalars, 12.4 and 30.2. The feature text
    // is built after the run.
    c->Execute(nullptr);
    c->BuildFeatureText();
    auto* seg = static_cast<TColorSegmentor*>(l->AddTool(3, "TColorSegmentor", "Segment"));
    seg->ROI = true;
    seg->Center = {240, 320}, seg->Size = {200, 300};
    seg->Destination = "Mask";
    seg->DestSource = 3;
    THSIFilter* red = seg->Filters().Insert(0);
    red->Mask = 255;
    // Min is above Max here, 240 against 12, and Inv is set on the same channel; channel 1 below
    // has them in rising order.
    red->GetChannel(0).Active = true, red->GetChannel(0).Min = 240, red->GetChannel(0).Max = 12;
    red->GetChannel(0).Inv = true;
    red->GetChannel(1).Active = true, red->GetChannel(1).Min = 80, red->GetChannel(1).Max = 255;
    THSIFilter* dark = seg->Filters().Insert(1);
    dark->Mask = 128;
    dark->GetChannel(2).Active = true, dark->GetChannel(2).Min = 0, dark->GetChannel(2).Max = 40;
    THSIFilter* off = seg->Filters().Insert(2);
    off->Active = false;
    // Links the mask to the "Width" tool's result, which lives in the same list. This third filter
    // is switched off, so the frame also has an inactive row to show.
    off->MaskLink = w->Results().FindItem("Value");
    off->GetChannel(1).Active = true, off->GetChannel(1).Max = 30;
    auto* ca = static_cast<TColorAnalyzer*>(l->AddTool(4, "TColorAnalyzer", "Colors"));
    ca->Center = {240, 320}, ca->Size = {200, 300};
    ca->CodeResult = true;
    // Name, red, green, blue and display colour, shared by three tools below. The display colour
    // has red in its lowest byte: 0x0080FF is red 255, green 128, blue 0, an orange.
    const std::tuple<const char*, int, int, int, uint32_t> colors[] = {
        {"Red", 200, 40, 30, 0x0000FF}, {"Green", 40, 170, 60, 0x00FF00}, {"Orange", 230, 140, 30, 0x0080FF}};
    // Serves as noise seed and as source of the class number. Two patches are painted per colour,
    // so the seed is 0, 2 and 4 at the start of a round and the numbers become 1, 3 and 5.
    int seed = 0;
    for (auto [name, r, g, b, vis] : colors) {
      coloranalyzer::TCMColor* c = ca->Colors().NewColor(name, true, true, seed + 1, vis);
      // The second patch is slightly redder and less green than the first, which gives each class
      // some spread.
      for (int k = 0; k < 2; ++k) Paint(*c->NewReference(k == 0 ? "000" : "001"), r + 6 * k, g - 4 * k, b, seed++);
    }
    // Done before the features are computed, so that they are worked out with "Orange" already
    // inactive.
    ca->Colors().Find("Orange")->Active = false;
    ca->ComputeReferenceFeatures();
    auto* cm = static_cast<TColorMatcher*>(l->AddTool(5, "TColorMatcher", "Shade"));
    // Centre and size in row, column order cover exactly the 12 by 16 patch that is run below.
    cm->Center = {6, 8}, cm->Size = {12, 16};
    // Starts again at 0, so this tool's colours get the numbers 1, 3 and 5 as well.
    seed = 0;
    for (auto [name, r, g, b, vis] : colors) {
      (void)vis;
      colormatcher::TCMColor* c = cm->Colors().NewColor(name, seed + 1);
      for (int k = 0; k < 2; ++k) Paint(*c->NewReference(k == 0 ? "000" : "001"), r + 9 * k, g - 6 * k, b, seed++);
    }
    // Has to come after the last reference is painted and before Execute().
    cm->UpdateReferenceFeatures();
    // Borrowed as a way to make an image: Paint() fills it and PixelsToArray() turns it into an
    // array to run on. Its colour is nearest to "Orange", but equal to none of the references.
    TPatchReference sample("sample");
    Paint(sample, 214, 120, 36, 3);
    void* img = sample.PixelsToArray(GlobalArrState);
    cm->Execute(img);
    kravik::_delArr(GlobalArrState, img);
    auto* tm = static_cast<TTextureMatcher*>(l->AddTool(6, "TTextureMatcher", "Weave"));
    // Covers the whole of a 32 by 32 patch.
    tm->Center = {16, 16}, tm->Size = {32, 32};
    const char* textures[3] = {"Stripes", "Checks", "Noise"};
    for (int k = 0; k < 3; ++k) {
      texturematcher::TTexture* t = tm->Textures().NewTexture(textures[k], k + 1);
      for (int r = 0; r < 2; ++r) {
        // Seeds 0 and 3 give two differently shifted patches of the same texture.
        void* p = TexturePatch(k, r * 3);
        t->NewReference(r == 0 ? "000" : "001")->SetPixels(p);
        kravik::_delArr(GlobalArrState, p);
      }
    }
    // Switches off the second noise reference before the update, so the frame shows both an
    // enabled and a disabled one.
    tm->Textures().Find("Noise")->GetReference(1)->Enabled = false;
    tm->UpdateReferenceTextures();
    // Checks with seed 1, a shift that neither reference has, so the run does not compare
    // identical pictures.
    void* weave = TexturePatch(1, 1);
    tm->Execute(weave);
    kravik::_delArr(GlobalArrState, weave);
    auto* sa = static_cast<TSurfaceAnalyzer*>(l->AddTool(7, "TSurfaceAnalyzer", "Surface"));
    sa->WholeImage = true;
    // Steps of 32 divide the 64 by 128 field below into two rows of four squares. The change of
    // pattern at x = 64 falls on a border, so no square mixes the halves.
    sa->GridSize = {32, 32};
    sa->ClassificationType = 2;
    sa->CodeResult = true;
    seed = 0;
    for (auto [name, r, g, b, vis] : colors) {
      surfaceanalyzer::TCMColor* c = sa->Colors().NewClass(name, true, true, seed + 1, vis);
      for (int k = 0; k < 2; ++k) Paint(*c->NewReference(k == 0 ? "000" : "001"), r + 9 * k, g - 6 * k, b, seed++);
    }
    for (int k = 0; k < 3; ++k) {
      // The codes are 10, 20 and 30, apart from the colours' 1, 3 and 5. The noise class differs
      // from the others in its fourth argument.
      surfaceanalyzer::TTexture* t = sa->Textures().NewClass(textures[k], true, k != 2, 10 * (k + 1), 0x808080);
      for (int r = 0; r < 2; ++r) {
        void* p = TexturePatch(k, r * 3);
        t->NewReference(r == 0 ? "000" : "001")->SetPixels(p);
        kravik::_delArr(GlobalArrState, p);
      }
    }
    sa->Colors().Get(1)->Enabled = false;
    // Follows the last change to colours and textures, including the colour just disabled, and
    // precedes the run.
    sa->UpdateReferenceFeatures();
    // the colours' patches side by side, the left half striped, the right half checked
    void* field = kravik::_newMatrAlign(GlobalArrState, kravik::t::RGB, 64, 128, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x) {
        // Both patterns are offsets round the base colour: stripes two pixels wide by 40, checks
        // four pixels wide by 30. At y = 0, x = 2 the stripe adds 40.
        const int stripe = (x / 2) % 2 ? 40 : -40, check = ((x / 4 + y / 4) % 2) ? 30 : -30;
        const int d = x < 64 ? stripe : check;
        auto c = [d](int v) { return static_cast<uint8_t>(std::clamp(v + d, 0, 255)); };
        // The base colours leave room for the offsets: 40 - 40 and 30 - 30 reach 0, and 214 + 40
        // gives 254, so the clamp cuts nothing.
        kravik::matrRow<kravik::RGB>(field, y)[x] = x < 64 ? kravik::RGB{c(40), c(120), c(214), 0} : kravik::RGB{c(40), c(200), c(30), 0};
      }
    sa->Execute(field);
    kravik::_delArr(GlobalArrState, field);
    return l;
  }();
  return *list;
}

// Opens a new dialog on the shared "Part" tool; the results shown come from the run in List().
QWidget* ClassifierDialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Part"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  dlg->resize(860, 520);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TClassifierConfig", [] { return ClassifierDialog(1); });
ZYL_SCREENSHOT("TClassifierConfig_Classification", [] { return ClassifierDialog(2); });
ZYL_SCREENSHOT("TClassifierConfig_Features", [] { return ClassifierDialog(3); });
// Given a pointer into the shared model, so the dialog works on the classifier's own "Height"
// parameter.
ZYL_SCREENSHOT("TClassificationParameterDlg", [] {
  auto& c = static_cast<TClassifier&>(*List().FindTool("Part"));
  return new TClassificationParameterDlg(nullptr, c.Model().Setup.GetParameter(1), {}, {}, &c.Model(), {});
});

ZYL_TOOL_SCREENSHOT("TColorSegmentorConfig", [] {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Segment"));
  dlg->Frame()->PageControl()->setCurrentIndex(1);
  return dlg;
});
// Loads filter 0, the active one whose first channel has Min above Max.
ZYL_SCREENSHOT("THSIFilterDlg", [] {
  auto& seg = static_cast<TColorSegmentor&>(*List().FindTool("Segment"));
  auto* dlg = new THSIFilterDlg(nullptr);
  dlg->LoadFilter(seg.Filters().GetFilter(0));
  return dlg;
});

namespace {
// Relies on List() having added "Colors", since the pointer is not tested; the helpers below do
// the same with their tools.
QWidget* AnalyzerDialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Colors"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  dlg->resize(980, 620);
  return dlg;
}
}  // namespace

ZYL_TOOL_SCREENSHOT("TColorAnalyzerConfig", [] { return AnalyzerDialog(1); });
ZYL_SCREENSHOT("TColorAnalyzerConfig_Classify", [] { return AnalyzerDialog(2); });
ZYL_SCREENSHOT("TColorAnalyzerConfig_Constraints", [] { return AnalyzerDialog(3); });
ZYL_SCREENSHOT("TColorAnalyzerConfig_Separation", [] { return AnalyzerDialog(4); });

namespace {
QWidget* MatcherDialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Shade"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  dlg->resize(980, 600);
  return dlg;
}
}  // namespace

ZYL_TOOL_SCREENSHOT("TColorMatcherConfig", [] { return MatcherDialog(1); });
ZYL_SCREENSHOT("TColorMatcherConfig_Classification", [] { return MatcherDialog(2); });
ZYL_SCREENSHOT("TColorMatcherConfig_Features", [] { return MatcherDialog(3); });

namespace {
QWidget* TextureMatcherDialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Weave"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  dlg->resize(980, 600);
  return dlg;
}
}  // namespace

ZYL_TOOL_SCREENSHOT("TTextureMatcherConfig", [] { return TextureMatcherDialog(1); });
ZYL_SCREENSHOT("TTextureMatcherConfig_Classification", [] { return TextureMatcherDialog(2); });
ZYL_SCREENSHOT("TTextureMatcherConfig_Features", [] { return TextureMatcherDialog(3); });

namespace {
// A negative sub leaves the inner tabs alone. Otherwise the page must be chosen first, because the
// search for a tab widget starts at the current page. It is not by name, so it takes the first one
// found there.
QWidget* SurfaceDialog(int page, int sub = -1) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Surface"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  if (sub >= 0)
    if (QWidget* p = dlg->Frame()->PageControl()->currentWidget())
      if (auto* tabs = p->findChild<QTabWidget*>()) tabs->setCurrentIndex(sub);
  dlg->resize(1080, 640);
  return dlg;
}
}  // namespace

ZYL_TOOL_SCREENSHOT("TSurfaceAnalyzerConfig", [] { return SurfaceDialog(1); });
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_Texture", [] {
  QWidget* dlg = SurfaceDialog(1);
  // Found by name across the whole dialog, unlike the search by page in SurfaceDialog().
  if (auto* tabs = dlg->findChild<QTabWidget*>("pcSetup")) tabs->setCurrentIndex(1);
  return dlg;
});
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_Classification", [] { return SurfaceDialog(2); });
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_Separation", [] { return SurfaceDialog(3, 0); });
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_CurrentSeparation", [] {
  QWidget* dlg = SurfaceDialog(3, 1);
  // a run while the frame is open fills the watched cell's lists
  void* field = kravik::_newMatrAlign(GlobalArrState, kravik::t::RGB, 64, 128, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) kravik::matrRow<kravik::RGB>(field, y)[x] = kravik::RGB{40, uint8_t(120 + (x / 2) % 2 * 60), 214, 0};
  // The tool is shared, so this run replaces the results of the one in List(), and shots taken
  // afterwards show the new ones.
  List().FindTool("Surface")->Execute(field);
  kravik::_delArr(GlobalArrState, field);
  return dlg;
});
// The three blob shots use the inner tabs of page 4, chosen by index 0 to 2.
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_Blobs", [] { return SurfaceDialog(4, 0); });
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_BlobConstraints", [] { return SurfaceDialog(4, 1); });
ZYL_SCREENSHOT("TSurfaceAnalyzerConfig_BlobClassification", [] { return SurfaceDialog(4, 2); });
