// Which image tools later tools may name as their Reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "checker/ToolPickers.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

TEST_F(ImageToolFixture, OnlyTheExtremaToolOffersAReferenceSystem) {
  struct Case {
    const char* cls;
    bool offered;
  } cases[] = {{"TImageFilter", false},   {"TImageCombiner", false}, {"TAreaFilter", false},
               {"TImageConverter", false}, {"TPolarUnwrap", false},  {"TImageMixer", false},
               {"TCommitImage", false},    {"TImageMerger", false},  {"TImageExtrema", true}};
  for (const Case& c : cases) ASSERT_NE(list->AddTool(list->Count(), c.cls, c.cls + 1), nullptr) << c.cls;
  TCustomCheckerTool* last = list->AddTool(list->Count(), "TImageExtrema", "Last");
  ASSERT_NE(last, nullptr);
  TTextList offered;
  ListReferenceTools(*list, offered, 1, last);
  for (const Case& c : cases)
    EXPECT_EQ(std::find(offered.begin(), offered.end(), std::string(c.cls + 1)) != offered.end(), c.offered) << c.cls;
  // A stored Reference naming a tool without a system is refused.
  last->SetReference(list->FindTool("ImageFilter"));
  EXPECT_EQ(last->Reference(), nullptr);
}

}  // namespace
}  // namespace zyl
