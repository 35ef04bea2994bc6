/*
 * Runs two image tools on small synthetic pictures and checks what they leave in the fixture's
 * image store. One writes the array it receives back as the stored image; the other splits colour
 * into planes, or takes grey directly, and puts the chosen ones under named destinations. A test
 * sets the tool's Constant fields, calls Execute with an array built from a cv::Mat, then reads
 * the outcome through Image or the status text. Settings stay on a tool between Execute calls, so
 * later steps of a test build on earlier ones.
 */
#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikHsi.h"
#include "tools/image/CommitImage.h"
#include "tools/image/ImageConverter.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class CommitConverterTest : public ImageToolFixture {
 protected:
  TImageConverter* Converter() {
    // The counter rises before it is used, giving C1, C2 and so on, so one test can hold several
    // converters under distinct names.
    return Add<TImageConverter>("TImageConverter", "C" + std::to_string(++made));
  }
  static cv::Mat Colour() {
    cv::Mat m(30, 40, CV_8UC3);
    // The factors keep the values within a byte: 6 * 39 = 234 and 8 * 29 = 232, so nothing wraps.
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 40; ++j) m.at<cv::Vec3b>(i, j) = cv::Vec3b(uint8_t(6 * j), uint8_t(8 * i), uint8_t(100));
    return m;
  }
  // The plane of the colour picture as the array library computes it.
  cv::Mat Plane(const cv::Mat& colour, const char* name) {
    void* hsi = kravik::_rgb2hsiMatr(state, Arr(colour), 0);
    // The clone gives the caller pixels of its own, independent of the array behind the view.
    return kravik::matView(kravik::_getHSIPlane(state, hsi, name)).clone();
  }
  static cv::Mat Ramp() {
    cv::Mat m(16, 16, CV_8U);
    // Grey v sits at row v / 16, column v % 16; 200 is at row 12, column 8. Each grey occurs once,
    // so a limit can be checked value by value.
    for (int v = 0; v < 256; ++v) m.at<uint8_t>(v / 16, v % 16) = static_cast<uint8_t>(v);
    return m;
  }
  int made = 0;
};

// ---- CommitImage ----------------------------------------------------------------------------

TEST_F(CommitConverterTest, CommitImageWritesTheReceivedArrayBack) {
  auto* t = Add<TCommitImage>("TCommitImage", "Commit");
  ASSERT_NE(t, nullptr);
  // an array changed in place: the store's image becomes it and later reads see it
  cv::Mat changed(6, 9, CV_8U, cv::Scalar(33));
  changed.at<uint8_t>(2, 3) = 200;
  ASSERT_TRUE(t->Execute(Arr(changed)));
  cv::Mat now = Image("Camera");
  // Sizes must match before the next line, because comparing matrices of different sizes throws.
  ASSERT_EQ(now.size(), changed.size());
  EXPECT_EQ(cv::countNonZero(now != changed), 0);
  EXPECT_EQ(Image("Out").at<uint8_t>(0, 0), 10);  // only the tool's own image
  // a colour array becomes a colour image
  const cv::Mat colour = Colour();
  ASSERT_TRUE(t->Execute(Arr(colour)));
  const int i = cache->IndexOfName("Camera");
  void* m = cache->GetMatrix(i, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ArrElemType(m), kravik::t::RGB);
  // an array without bitmap form: false, and the stored image stays
  void* f = kravik::_newMatrAlign(state, kravik::t::Float, 5, 5, 0);
  EXPECT_FALSE(t->Execute(f));
  EXPECT_EQ(Status(t), "Invalid image format");
  // The colour array from the previous successful call must survive the refused one.
  EXPECT_EQ(ArrElemType(cache->GetMatrix(i, 0)), kravik::t::RGB);
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(t), "Bad image pointer");
}

// ---- ImageConverter -------------------------------------------------------------------------

TEST_F(CommitConverterTest, ImageConverterPutsTheChosenPlanes) {
  const cv::Mat colour = Colour();
  TImageConverter* t = Converter();
  // Index 0 is plane h, 1 is s and 2 is i, matching the comparisons below.
  t->Planes[0].Active->Constant = true;
  t->Planes[0].Destination->Constant = "Out";
  t->Planes[2].Destination->Constant = "Spare";  // inactive: emptied
  ASSERT_TRUE(t->Execute(Arr(colour)));
  EXPECT_EQ(cv::countNonZero(Image("Out") != Plane(colour, "h")), 0);
  EXPECT_TRUE(Image("Spare").empty());
  // saturation and intensity too, hue off
  t->Planes[0].Active->Constant = false;
  // Plane 0 is now inactive but still names Out, so emptying an inactive destination must not wipe
  // what plane 1 puts there.
  t->Planes[1].Active->Constant = true;
  t->Planes[1].Destination->Constant = "Out";
  t->Planes[2].Active->Constant = true;
  ASSERT_TRUE(t->Execute(Arr(colour)));
  EXPECT_EQ(cv::countNonZero(Image("Out") != Plane(colour, "s")), 0);
  EXPECT_EQ(cv::countNonZero(Image("Spare") != Plane(colour, "i")), 0);
  // nothing active: the destinations are emptied and the result is false
  for (auto& p : t->Planes) p.Active->Constant = false;
  EXPECT_FALSE(t->Execute(Arr(colour)));
  EXPECT_TRUE(Image("Out").empty());
  // an active plane whose destination names no image makes the result false
  t->Planes[1].Active->Constant = true;
  t->Planes[1].Destination->Constant = "Nowhere";
  EXPECT_FALSE(t->Execute(Arr(colour)));
  // other element types: false without a message
  errors.clear();
  EXPECT_FALSE(t->Execute(kravik::_newMatrAlign(state, kravik::t::Float, 4, 4, 0)));
  EXPECT_TRUE(errors.empty());
  // no matrix at all: false, and no status text either
  t->SetStatusText("");
  // The text is cleared beforehand, so an empty text afterwards shows that the refused call wrote
  // none.
  EXPECT_FALSE(t->Execute(kravik::_newVecAlign(state, kravik::t::uint8, 4, 4, 0)));
  EXPECT_EQ(t->StatusTextItem()->GetAsText(), "");
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(t->StatusTextItem()->GetAsText(), "");
}

TEST_F(CommitConverterTest, ImageConverterLimitsAndBandsOnGreyImages) {
  const cv::Mat ramp = Ramp();
  // The limits are not set here, so the defaults 50 and 200 apply, both inclusive: with the low
  // limit on, 50 is replaced and 51 stays. Band mode replaces the greys between the limits with
  // the low value instead. A replacement value keeps its low 8 bits, so 300 becomes 44.
  const struct {
    const char* what;
    bool band, lowOn, highOn;
    int lowValue, highValue;
    int (*want)(int);
  } cases[] = {
      {"low", false, true, false, 0, 255, [](int v) { return v <= 50 ? 0 : v; }},
      {"high", false, false, true, 0, 7, [](int v) { return v >= 200 ? 7 : v; }},
      {"both", false, true, true, 1, 2, [](int v) { return v <= 50 ? 1 : v >= 200 ? 2 : v; }},
      {"band", true, true, true, 0, 255, [](int v) { return v >= 50 && v <= 200 ? 0 : v; }},
      {"band, limits off", true, false, false, 0, 255, [](int v) { return v; }},
      {"low 8 bits", false, true, false, 300, 255, [](int v) { return v <= 50 ? 300 & 255 : v; }},
  };
  for (const auto& c : cases) {
    // A new converter for each case keeps switches from the previous case out of the result.
    TImageConverter* t = Converter();
    TImageConverter::TPlane& p = t->Planes[2];
    p.Active->Constant = true;
    p.Destination->Constant = "Out";
    p.Band->Constant = c.band;
    p.LowActive->Constant = c.lowOn;
    p.HighActive->Constant = c.highOn;
    p.LowValue->Constant = c.lowValue;
    p.HighValue->Constant = c.highValue;
    // The array pointer is kept so that its pixels can be compared with the ramp after the run.
    void* in = Arr(ramp);
    ASSERT_TRUE(t->Execute(in)) << c.what;
    const cv::Mat out = Image("Out");
    for (int v = 0; v < 256; ++v) ASSERT_EQ(out.at<uint8_t>(v / 16, v % 16), c.want(v)) << c.what << " " << v;
    // the input array is never changed
    EXPECT_EQ(cv::countNonZero(kravik::matView(in) != ramp), 0) << c.what;
  }
}

TEST_F(CommitConverterTest, ImageConverterCutsTheRectangle) {
  cv::Mat grey(200, 220, CV_8U);
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 220; ++j) grey.at<uint8_t>(i, j) = static_cast<uint8_t>((i * 3 + j) & 255);
  TImageConverter* t = Converter();
  t->Roi->Constant = true;
  t->Planes[2].Active->Constant = true;
  t->Planes[2].Destination->Constant = "Out";
  t->Size->X->Constant = 50;
  t->Size->Y->Constant = 20;
  ASSERT_TRUE(t->Execute(Arr(grey)));
  const cv::Mat out = Image("Out");
  ASSERT_EQ(out.rows, 50);
  ASSERT_EQ(out.cols, 20);
  // X counts rows and Y counts columns. The centre is left at its default of 100, 100, so the cut
  // starts at row 100 - 25 = 75 and column 100 - 10 = 90; cv::Rect takes the column first.
  EXPECT_EQ(cv::countNonZero(out != grey(cv::Rect(90, 75, 20, 50))), 0);
  // the ROI commands move the constants
  std::string answer;
  // The first number lands in the centre's X and the fourth in the size's Y.
  TZylCmd set("SET;OBJECT=ROI;VALUE=60,70,10,12");
  ASSERT_TRUE(t->ExecuteCmd(set, answer));
  EXPECT_FLOAT_EQ(t->Center->X->Constant, 60);
  EXPECT_FLOAT_EQ(t->Size->Y->Constant, 12);
  TZylCmd get("GET;OBJECT=ROI");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  EXPECT_FALSE(answer.empty());
}

TEST_F(CommitConverterTest, ImageConverterKeysAreTheDottedPlaneKeys) {
  TImageConverter* t = Converter();
  t->Roi->Constant = true;
  t->Center->X->Constant = 12;
  t->Planes[0].HighLimit->Constant = 180;
  t->Planes[1].Destination->Constant = "Out";
  t->Planes[2].Band->Constant = true;
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  EXPECT_EQ(store.ReadInteger("T.h.High", "Limit", 0), 180);
  EXPECT_EQ(store.ReadString("T.s", "Destination", ""), "Out");
  EXPECT_TRUE(store.ReadBool("T.i", "Band", false));
  EXPECT_FLOAT_EQ(static_cast<float>(store.ReadFloat("T.Center", "X", 0)), 12);
  // A second converter does the reading, so the values set above can reach it only through the
  // store.
  TImageConverter* u = Converter();
  u->ReadConfig(store, "T");
  EXPECT_TRUE(u->Roi->Value());
  EXPECT_EQ(u->Planes[0].HighLimit->Value(), 180);
  EXPECT_EQ(u->Planes[1].Destination->Value(), "Out");
  EXPECT_TRUE(u->Planes[2].Band->Value());
  EXPECT_TRUE(u->UsesColorImage());
}

}  // namespace
}  // namespace zyl
