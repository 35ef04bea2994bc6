#include "tools/blob/BlobToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/BlobTool.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;

void RegisterOnce() {
  RegisterCheckerTool(6, ToolClassOf<TBlobTool>(), kBasic);
  RegisterCheckerTool(61, ToolClassOf<TBlob1>(), kBasic);
}

// Runs when the library is loaded.
const bool registered = RegisterBlobTools();

}  // namespace

bool RegisterBlobTools() {
  static const bool once = (RegisterOnce(), true);
  (void)once;
  return CheckerClassList().FindClass(TBlobTool::ToolClassName) && CheckerClassList().FindClass(TBlob1::ToolClassName);
}

}  // namespace zyl
