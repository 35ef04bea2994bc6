/*
 * Builds one settings frame for both the cylinder and the sphere fit, with a flag choosing
 * captions, control names, the method list and the region pages. The constructor binds the
 * controls to settings of the shared tool class through accessors, and the base class uses these
 * to move the values. The enabling rules read the run mode from the radio buttons and the check
 * boxes by name, then switch the dependent controls.
 */
#include "tools/pointcloud/ui/ShapeFit3DConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "checker/DynVar.h"
#include "tools/pointcloud/ShapeFit3D.h"

namespace zyl {

TShapeFit3DConfig::TShapeFit3DConfig(QWidget* parent, const char* className, bool sphere)
    : TPointCloud3DConfig(parent, className, true) {
  using T = TShapeFit3D;
  // The accessor casts the tool to the shared fit class without a check, so the frame may be given
  // only tools derived from it.
  const TRoiAccess roi = RoiOf(&T::Roi);
  AddReferenceGroup();
  pcROI = AddRoiGroup(roi, sphere ? 3 : 2);

  QGroupBox* fit = AddGroup("gbFitAlgorithm", "Fit algorithm");
  // The setting holds the position in this list, not the number in the caption. Position 0 is
  // Nelder Mead classic for a sphere but Random for a cylinder, so reordering entries changes what
  // existing settings mean.
  const QStringList methods =
      sphere ? QStringList{"Nelder Mead classic (30)", "Nelder Mead variation (31)"}
             : QStringList{"Random (10)", "Conjugate gradients, Fletcher-Reeves (20)",
                           "Conjugate gradients, Polak-Ribiere (21)", "Conjugate gradients, steepest descent (22)",
                           "Nelder Mead classic (30)", "Nelder Mead variation (31)"};
  cbMethod = AddIndexCombo(fit, "Method", "cbMethod", methods, Var(&T::Method));
  // The order of the buttons is the run mode: RunMode() returns the position and UpdateEnabling()
  // compares it with 0 to 3.
  runModes_ = AddRadios(fit, {"rbFitOnly", "rbRansacOnly", "rbRansacFit", "rbExhaustive"},
                        {"Fit only", "RANSAC only", sphere ? "RANSAC + fit" : "RANSAC+fit", "Exhaustive"},
                        Var(&T::RunMode));
  AddInt(fit, "RANSAC count", "eRANSACCount", "bBrowseRANSACCount", Var(&T::RANSACCount));
  AddInt(fit, sphere ? "Decimations" : "Iterations", "eDecimations", "bBrowseDecimations", Var(&T::Decimations));
  AddFloat(fit, "RANSAC min dist", "eRANSACMinDist", "bBrowseRANSACMinDist", 3, Var(&T::RANSACMinDist));
  AddFloat(fit, "RANSAC max dist", "eRANSACMaxDist", "bBrowseRANSACMaxDist", 3, Var(&T::RANSACMaxDist));
  const char* radius = sphere ? "eSphereRadius" : "eCylinderRadius";
  AddFloat(fit, "Radius", radius, sphere ? "bBrowseSphereRadius" : "bBrowseCylinderRadius", 3, Var(&T::NominalRadius));
  AddFloat(fit, "Tolerance", "eRadiusTolerance", "bBrowseRadiusTolerance", 3, Var(&T::RadiusTolerance));
  AddFloat(fit, "Point accept distance", "eMaxDist", "bBrowseMaxDist", 3, Var(&T::MaxDist));
  AddFloat(fit, "RANSAC Epsilon", "eRANSACEpsilon", "bBrowseRANSACEpsilon", 3, Var(&T::RANSACEpsilon));
  AlignWithRoiGroup(pcROI, {fit});

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  // A check box in the label column and its edit beside it.
  auto limit = [this](QWidget* g, const char* box, const QString& caption, std::function<TDynBool*(TCustomCheckerTool&)> on,
                      const char* edit, const char* browse, auto var) {
    // An empty QGridLayout already reports one row, so emptiness is tested first: the first limit
    // goes to row 0, and with rows 0 to 2 filled the next goes to row 3.
    const int row = GridOf(g)->count() == 0 ? 0 : GridOf(g)->rowCount();
    AddBool(g, box, caption, std::move(on), row, 1);
    // The accessor's return type picks the edit: TDynInt* gives an integer edit, anything else a
    // float edit. The caption is empty because the check box stands in for it.
    if constexpr (std::is_same_v<decltype(var(std::declval<TCustomCheckerTool&>())), TDynInt*>)
      AddInt(g, "", edit, browse, var, row, 0);
    else
      AddFloat(g, "", edit, browse, 3, var, row, 0);
  };
  QGroupBox* accept = AddGroup("gbConstraints", "Constraints", tsAdvanced);
  limit(accept, "cbActiveMaxFitRMS", "Max fit RMS", Var(&T::ActiveMaxFitRMS), "eMaxFitRMS", "bBrowseMaxFitRMS",
        Var(&T::MaxFitRMS));
  limit(accept, "cbAcceptMinPoints", "Min fitted points", Var(&T::AcceptActiveMinPoints), "eAcceptMinPoints",
        "bBrowseAcceptMinPoints", Var(&T::AcceptMinPoints));
  limit(accept, "cbActiveMinFitPercent", "Min fit percent", Var(&T::ActiveMinFitPercent), "eMinFitPercent",
        "bBrowseMinFitPercent", Var(&T::MinFitPercent));
  limit(accept, "cbActiveMinRadius", "Min radius", Var(&T::ActiveMinRadius), "eMinRadius", "bBrowseMinRadius",
        Var(&T::MinRadius));
  limit(accept, "cbActiveMaxRadius", "Max radius", Var(&T::ActiveMaxRadius), "eMaxRadius", "bBrowseMaxRadius",
        Var(&T::MaxRadius));
  AddBool(accept, "cbShowInvalid", sphere ? "Visualize invalid sphere" : "Visualize invalid cylinder",
          Var(&T::ShowInvalid));

  QGroupBox* passes = AddGroup("gbPasses", "Passes", tsAdvanced);
  AddBool(passes, "cbMultipass", "Multipass fit", Var(&T::Multipass));
  AddInt(passes, "Max passes", "eMaxIter", "bBrowseMaxIter", Var(&T::MaxIter));
  limit(passes, "cbActiveMinRMSDelta", "Stop: RMS delta below", Var(&T::ActiveMinRMSDelta), "eMinRMSDelta",
        "bBrowseMinRMSDelta", Var(&T::MinRMSDelta));
  limit(passes, "cbActiveMaxRMS", "Stop if RMS less than", Var(&T::ActiveMaxRMS), "eMaxRMS", "bBrowseMaxRMS", Var(&T::MaxRMS));
  limit(passes, "cbActiveMinPoints", "Stop: points below", Var(&T::ActiveMinPoints), "eMinPoints", "bBrowseMinPoints",
        Var(&T::MinPoints));
  limit(passes, "cbActiveMinPercent", "Stop: percent below", Var(&T::ActiveMinPercent), "eMinPercent",
        "bBrowseMinPercent", Var(&T::MinPercent));
  AddBool(passes, "cbActiveRMSDeteriorate", "Stop when RMS deteriorates", Var(&T::ActiveRMSDeteriorate));
  AddDecimationGroup(roi, tsAdvanced);
  AddContrastGroup(roi, tsAdvanced);
  EnableOnToggles();
}

int TShapeFit3DConfig::RunMode() const {
  for (size_t i = 0; i < runModes_.size(); ++i)
    if (runModes_[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

void TShapeFit3DConfig::UpdateEnabling() {
  const int mode = RunMode();
  // Exhaustive, mode 3, keeps the method and the RANSAC edits and adds the decimations, but drops
  // the accept distance; RANSAC only, mode 1, does without a method.
  EnableNamed({"cbMethod"}, mode != 1);
  EnableNamed({"eRANSACCount", "eRANSACMinDist", "eRANSACMaxDist", "eRANSACEpsilon"}, mode != 0);
  EnableNamed({"eDecimations"}, mode == 3);
  EnableNamed({"eMaxDist"}, mode != 3);
  const bool repeats = mode == 0 || mode == 2;
  EnableNamed({"cbMultipass"}, repeats);
  // A checked Multipass box counts only in modes 0 and 2. In mode 1 it may stay checked, yet
  // passes is false and the stop conditions go out of use.
  const bool passes = repeats && IsChecked("cbMultipass");
  EnableNamed({"eMaxIter", "cbActiveMinRMSDelta", "cbActiveMaxRMS", "cbActiveMinPoints", "cbActiveMinPercent",
               "cbActiveRMSDeteriorate"},
              passes);
  // An edit needs both passes and its own box, because a box out of use can still be checked. The
  // first pair is spelled out to fix the list's element type.
  for (auto [box, edit] : {std::pair{"cbActiveMinRMSDelta", "eMinRMSDelta"}, {"cbActiveMaxRMS", "eMaxRMS"},
                           {"cbActiveMinPoints", "eMinPoints"}, {"cbActiveMinPercent", "eMinPercent"}})
    EnableNamed({edit}, passes && IsChecked(box));
  for (auto [box, edit] : {std::pair{"cbActiveMaxFitRMS", "eMaxFitRMS"}, {"cbAcceptMinPoints", "eAcceptMinPoints"},
                           {"cbActiveMinFitPercent", "eMinFitPercent"}, {"cbActiveMinRadius", "eMinRadius"},
                           {"cbActiveMaxRadius", "eMaxRadius"}})
    EnableNamed({edit}, IsChecked(box));
}

}  // namespace zyl
