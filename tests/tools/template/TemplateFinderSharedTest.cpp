/*
 * Checks an index sort, the middle clip of a taught template and a mask builder on small literal
 * inputs, without a finder or an image. Boxes hold rows in x and columns in y.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateDocument.h"
#include "tools/template/TemplateFinder3Publish.h"
#include "tools/template/TemplateTeaching.h"

namespace zyl {
namespace {

TEST(TemplateFinderShared, IndexSortIsAscendingAndKeepsTiesInTheirOrder) {
  struct TCase {
    std::vector<float> keys;
    std::vector<int> order;
  };
  const TCase cases[] = {
      {{}, {}},
      {{3, 1, 2}, {1, 2, 0}},
      {{-5, -7, -5, -7, 0}, {1, 3, 0, 2, 4}},  // negated scores: equal scores stay in merge order
      {{2, 2, 2}, {0, 1, 2}},
  };
  // The result lists positions, not values: for {3, 1, 2} the smallest key is at 1, the next at 2,
  // the largest at 0.
  for (const TCase& c : cases) EXPECT_EQ(TF3IndexSort(c.keys), c.order);
}

TEST(TemplateFinderShared, TaughtTemplatesClipTheirMiddleAndUseEveryPixel) {
  struct TCase {
    int rows, cols;
    Box2i clip;
  };
  // The boxes fit a whole-number fifth cut from each side: 7 / 5 = 1 leaves rows 1 to 6, 13 / 5 =
  // 2 leaves columns 2 to 11.
  const TCase cases[] = {{10, 10, {{2, 2}, {8, 8}}}, {7, 13, {{1, 2}, {6, 11}}}, {1, 1, {{0, 0}, {1, 1}}}};
  for (const TCase& c : cases) {
    const Box2i b = TaughtClip(c.rows, c.cols);
    EXPECT_EQ(b.min.x, c.clip.min.x) << c.rows << "x" << c.cols;
    EXPECT_EQ(b.min.y, c.clip.min.y) << c.rows << "x" << c.cols;
    EXPECT_EQ(b.max.x, c.clip.max.x) << c.rows << "x" << c.cols;
    EXPECT_EQ(b.max.y, c.clip.max.y) << c.rows << "x" << c.cols;
  }
  ArrState state = GlobalArrState;
  TArrOwner mask(state, NewFullMask(state, 3, 5));
  // The assertions stop the test here, because the pixel loop below would read through a null or
  // wrongly sized array.
  ASSERT_TRUE(mask);
  ASSERT_EQ(MatrRows(mask.Get()), 3);
  ASSERT_EQ(MatrCols(mask.Get()), 5);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(kravik::matrRow<uint8_t>(mask.Get(), i)[j], 255);
  EXPECT_EQ(NewFullMask(state, 0, 5), nullptr);
}

}  // namespace
}  // namespace zyl
