/*
 * Registers eleven point-cloud tool classes under fixed ids in one tool group and reports whether
 * the class list knows them all. Loading the library triggers this through a namespace-scope
 * constant, and later calls only repeat the check against the remembered class names.
 */
#include "tools/pointcloud/PointCloudToolsRegistration.h"

#include <string>
#include <vector>

#include "checker/CheckerClassList.h"
#include "tools/pointcloud/ConnectedComponents3D.h"
#include "tools/pointcloud/CreatePointCloud3D.h"
#include "tools/pointcloud/CylinderFit3D.h"
#include "tools/pointcloud/Difference3D.h"
#include "tools/pointcloud/ExtractMap3D.h"
#include "tools/pointcloud/ImagePicker3D.h"
#include "tools/pointcloud/MaMa3D.h"
#include "tools/pointcloud/PCA3D.h"
#include "tools/pointcloud/SphereFit3D.h"
#include "tools/pointcloud/TemplateMatch3D.h"

namespace zyl {

namespace {

constexpr TToolGroup k3D = 7;

// A function-local static is built on first use, so the list exists even though registration runs
// during static initialisation.
std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}

template <class T>
void Enter(int id) {
  RegisterCheckerTool(id, ToolClassOf<T>(), k3D);
  Names().push_back(T::ToolClassName);
}

void RegisterOnce() {
  Enter<TCreatePointCloud3D>(109);
  Enter<TCylinderFit3D>(112);
  Enter<TExtractMap3D>(122);
  Enter<TMapTo3D>(125);
  Enter<TPCA3D>(140);
  Enter<TSphereFit3D>(141);
  Enter<TTemplateMatch3D>(144);
  Enter<TImagePicker3D>(145);
  Enter<TConnectedComponents3D>(146);
  Enter<TDifference3D>(151);
  Enter<TMaMa3D>(152);
}

// Runs when the library is loaded.
const bool registered = RegisterPointCloudTools();

}  // namespace

bool RegisterPointCloudTools() {
  // The static initialiser runs RegisterOnce a single time, so a repeated call enters no id or
  // name twice.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const std::string& name : Names())
    if (!CheckerClassList().FindClass(name)) return false;
  return !Names().empty();
}

}  // namespace zyl
