/*
 * Enters the image tool classes in the checker's tool registry, each under its own number and in
 * one of two groups, while static objects are initialised. A later call of RegisterImageTools
 * registers nothing again and only looks up every class name once more.
 */
#include "tools/image/ImageToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/image/AreaFilter.h"
#include "tools/image/CommitImage.h"
#include "tools/image/ImageCombiner.h"
#include "tools/image/ImageConverter.h"
#include "tools/image/ImageExtrema.h"
#include "tools/image/ImageFilter.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageMixer.h"
#include "tools/image/PolarUnwrap.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kAdvanced = 5;

void RegisterOnce() {
  // A tool added here also needs its name in the list of RegisterImageTools, or the check there
  // does not cover it.
  RegisterCheckerTool(77, ToolClassOf<TImageFilter>(), kBasic);
  RegisterCheckerTool(159, ToolClassOf<TCommitImage>(), kBasic);
  RegisterCheckerTool(55, ToolClassOf<TImageConverter>(), kBasic);
  RegisterCheckerTool(113, ToolClassOf<TPolarUnwrap>(), kBasic);
  RegisterCheckerTool(147, ToolClassOf<TImageMixer>(), kBasic);
  RegisterCheckerTool(74, ToolClassOf<TImageCombiner>(), kBasic);
  RegisterCheckerTool(82, ToolClassOf<TImageMerger>(), kAdvanced);
  RegisterCheckerTool(129, ToolClassOf<TImageExtrema>(), kBasic);
  RegisterCheckerTool(158, ToolClassOf<TAreaFilter>(), kBasic);
}

// Runs when the library is loaded.
const bool registered = RegisterImageTools();

}  // namespace

bool RegisterImageTools() {
  // The comma expression turns the void call into an initialiser, which C++ runs once, on the
  // first call, whoever makes it.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TImageFilter::ToolClassName, TCommitImage::ToolClassName, TImageConverter::ToolClassName,
                           TPolarUnwrap::ToolClassName, TImageMixer::ToolClassName,
                           TImageCombiner::ToolClassName, TImageMerger::ToolClassName,
                           TImageExtrema::ToolClassName, TAreaFilter::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
