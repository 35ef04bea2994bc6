/*
 * Checks a tool that writes an 8-bit image where pixels chosen by hue, saturation and intensity
 * bands take the mask value of their filter, over a base plane or a fixed value. The cases fill
 * the tool's filter list, run it on small synthetic images, and compare the counts in "Masked" and
 * the named destination image with values worked out by hand. Other cases cover what a run rests
 * on: the band test, bounds linked to another tool's result, and the stored, clipboard and command
 * forms. Results of one run can still be there after the next one fails, so cases that expect an
 * unset result call Reset first.
 */
#include <gtest/gtest.h>

#include <string>

#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"

namespace zyl {
namespace {

using test::CountOverlayItems;
using test::Rgb;
using test::RunCmd;

class ColorSegmentorTest : public ::testing::Test, protected test::TColourListFixture {
 protected:
  // Tools are created by class name, so both registrations come before AddTool; the data tools
  // supply the TExternalScalar of the link tests. A fatal failure here keeps the test body from
  // running, so the bodies use seg unchecked.
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterDataTools());
    seg = dynamic_cast<TColorSegmentor*>(list->AddTool(0, "TColorSegmentor", "Seg"));
    ASSERT_TRUE(seg);
    seg->Destination = "Out";
  }
  // A filter with one active band.
  THSIFilter* Band(int channel, int lo, int hi, bool inv = false, int mask = 255) {
    // Inserting at Count() appends, so the order of Band calls is the order in which filters are
    // applied and counted. The two other bands stay as inserted, which is inactive.
    THSIFilter* f = seg->Filters().Insert(seg->Filters().Count());
    f->Mask = uint8_t(mask);
    TPixelFilter& b = f->GetChannel(channel);
    b.Active = true, b.Min = uint8_t(lo), b.Max = uint8_t(hi), b.Inv = inv;
    return f;
  }
  // Green rectangle rows 10..29, columns 20..49 on mid grey, 60 × 80.
  cv::Mat GreenOnGrey() {
    // Grey has saturation 0 and pure green a high one, so a single saturation band separates the
    // rectangle from its background.
    cv::Mat m = Canvas(60, 80, Rgb(128, 128, 128));
    cv::rectangle(m, cv::Rect(20, 10, 30, 20), Rgb(0, 200, 0), cv::FILLED);
    return m;
  }
  TColorSegmentor* seg = nullptr;
};

TEST_F(ColorSegmentorTest, BandTestTable) {
  // A filter without an owning list is enough here, since the band test uses only the band's own
  // fields.
  THSIFilter f(nullptr);
  TPixelFilter& b = f.GetChannel(0);
  struct {
    bool active, inv;
    int lo, hi, v;
    bool accepts;
  } cases[] = {
      {false, false, 10, 20, 5, true},  {true, false, 10, 20, 10, true}, {true, false, 10, 20, 20, true},
      {true, false, 10, 20, 21, false}, {true, true, 10, 20, 21, true},  {true, true, 10, 20, 15, false},
      {true, false, 30, 20, 25, false}, {true, false, 30, 20, 30, false},  // min above max: nothing
      {true, true, 30, 20, 25, true},   {true, true, 30, 20, 0, true},     // ... inverted: everything
      {true, false, 7, 7, 7, true},     {true, false, 7, 7, 8, false},     {true, false, 7, 7, 6, false},
  };
  // Both ends belong to the band: 10 and 20 pass 10..20, 21 does not. With 30..20 no value can be
  // at least 30 and at most 20, so 25 and 30 both fail, and inversion turns that into accepting
  // everything. An inactive band lets 5 through whatever its bounds.
  for (auto c : cases) {
    b.Active = c.active, b.Inv = c.inv, b.Min = uint8_t(c.lo), b.Max = uint8_t(c.hi);
    EXPECT_EQ(b.Accepts(uint8_t(c.v)), c.accepts) << c.active << c.inv << " " << c.lo << ".." << c.hi << " " << c.v;
  }
  // The store and clipboard tests compare bands by this text, so it has to show the bounds, the
  // inversion and the inactive state.
  b.Active = true, b.Inv = false, b.Min = 3, b.Max = 9;
  EXPECT_EQ(b.GetText(), "[3..9]");
  b.Inv = true;
  EXPECT_EQ(b.GetText(), ">3..9<");
  b.Active = false;
  EXPECT_EQ(b.GetText(), "-");
}

TEST_F(ColorSegmentorTest, LinkedBoundsTakeTheLowByteOfTheRoundedValue) {
  auto* v = dynamic_cast<TExternalScalar*>(list->AddTool(0, "TExternalScalar", "V"));
  ASSERT_TRUE(v);
  // The stored maximum is 0, so the bytes expected below can come only from the link.
  THSIFilter* f = Band(2, 0, 0);
  TPixelFilter& b = f->GetChannel(2);
  b.MaxLink = v->Results().FindItem("Value");
  f->MaskLink = b.MaxLink;
  struct {
    double value;
    int byte;
  } cases[] = {{300, 44}, {-1, 255}, {44.5, 44}, {45.5, 46}, {255, 255}, {256, 0}};
  // Rounding comes first and sends halves to the even neighbour: 44.5 gives 44, 45.5 gives 46.
  // Then the low byte is kept, with no clamping: 300 - 256 = 44, 256 gives 0 and -1 gives 255. No
  // run lies between setting and reading, so the bound follows the linked value at once.
  for (auto c : cases) {
    v->SetValue(c.value);
    EXPECT_EQ(b.GetMax(), c.byte) << c.value;
    EXPECT_EQ(f->GetMaskValue(), c.byte) << c.value;
  }
  EXPECT_EQ(b.GetText(), "[0..V.Value]");
  EXPECT_TRUE(seg->DependsOn(v));
  // the links go with their tool
  list->DeleteTool(list->IndexOf(v));
  // The filter outlives the scalar tool, so a link left in place would point at a result that is
  // gone. From here on v must not be used either.
  EXPECT_EQ(b.MaxLink, nullptr);
  EXPECT_EQ(f->MaskLink, nullptr);
}

TEST_F(ColorSegmentorTest, FilterListStore) {
  auto* v = dynamic_cast<TExternalScalar*>(list->AddTool(0, "TExternalScalar", "V"));
  // Gives H 0..5 with mask 40, S 10..15 inverted with mask 41, and I 20..25 with mask 42, so a
  // mix-up of filters or channels shows in the comparison.
  for (int i = 0; i < 3; ++i) Band(i, 10 * i, 10 * i + 5, i == 1, 40 + i);
  seg->Filters().GetFilter(2)->GetChannel(2).MinLink = v->Results().FindItem("Value");
  TVrkXXInifile store("Tools");
  seg->Filters().Save(store, "Seg.Filters");
  // Each filter has a section with a three-digit position, and below it one per band. A linked
  // bound is stored as the name of the result instead of its number.
  EXPECT_EQ(store.ReadString("Seg.Filters.002.I", "Min", ""), "V.Value");
  EXPECT_EQ(store.ReadString("Seg.Filters.001.S", "Max", ""), "15");
  THSIFilterList back(seg);
  back.Load(store, "Seg.Filters");
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(back.GetFilter(i)->GetChannel(k).GetText(), seg->Filters().GetFilter(i)->GetChannel(k).GetText());
  // Equal texts show only equal names; this checks that loading found the same result item again.
  // The mask is checked apart because the band text does not contain it.
  EXPECT_EQ(back.GetFilter(2)->GetChannel(2).MinLink, v->Results().FindItem("Value"));
  EXPECT_EQ(back.GetFilter(1)->Mask, 41);
  // three, then one: only "000" is left
  seg->Filters().Delete(2);
  seg->Filters().Delete(1);
  // Saving has to drop the sections 001 and 002 of the earlier save. Load takes its count from the
  // child sections, so leftovers would come back as filters.
  seg->Filters().Save(store, "Seg.Filters");
  std::vector<std::string> names;
  store.ReadSections("Seg.Filters", names);
  EXPECT_EQ(names, std::vector<std::string>{"000"});
  // children of any names are read by position: "a" and "b" give two filters from 000, 001
  TVrkXXInifile other("Tools");
  other.WriteBool("F.a", "Active", false);
  other.WriteBool("F.b", "Active", false);
  back.Load(other, "F");
  // The list held three filters before, so loading replaces the content rather than adding to it.
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.GetFilter(0)->Active);  // defaults: "000" and "001" do not exist
  // a bound that is neither a result nor an integer is 0 and reported
  other.WriteString("G.000.H", "Min", "Nobody.Value");
  other.WriteString("G.000.H", "Max", "12");
  other.WriteString("G.000", "Mask", "junk");
  back.Load(other, "G");
  EXPECT_EQ(back.GetFilter(0)->GetChannel(0).Min, 0);
  EXPECT_EQ(back.GetFilter(0)->GetChannel(0).Max, 12);
  EXPECT_EQ(back.GetFilter(0)->Mask, 0);
  // The unreadable mask also becomes 0, but only the bound is reported.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unknown parameter Nobody.Value");
}

TEST_F(ColorSegmentorTest, ClipboardFormRoundTrip) {
  THSIFilter* f = Band(1, 30, 200, true, 77);
  f->Inv = true;
  const std::string text = FilterToClipboardText(*f);
  EXPECT_NE(text.find("HSIFilter"), std::string::npos);
  THSIFilter g(&seg->Filters());
  ASSERT_TRUE(ClipboardTextToFilter(text, g));
  EXPECT_EQ(g.Mask, 77);
  EXPECT_TRUE(g.Inv);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(g.GetChannel(k).GetText(), f->GetChannel(k).GetText());
  EXPECT_FALSE(ClipboardTextToFilter("no filter", g));
  TVrkXXInifile foreign("HSIFilter");
  foreign.WriteBool("", "Active", true);
  // The right root name alone is not enough for a text to be taken as a filter.
  EXPECT_FALSE(ClipboardTextToFilter(foreign.GetXml(), g));  // no bands, no mask
}

TEST_F(ColorSegmentorTest, RgbImageWithOneBandReplacesTheNamedImage) {
  // The rectangle has 30 × 20 = 600 pixels. The second filter would accept any hue, but it is
  // switched off, so it counts as -1 and leaves the image alone.
  Band(1, 100, 255, false, 255);  // saturated pixels: the green rectangle
  Band(0, 0, 255);
  seg->Filters().GetFilter(1)->Active = false;
  ASSERT_TRUE(seg->Execute(Image(GreenOnGrey()))) << Text(seg, "StatusText");
  EXPECT_EQ(Text(seg, "Masked"), "(600,-1)");
  const cv::Mat out = CacheImage("Out");
  ASSERT_EQ(out.size(), cv::Size(80, 60));
  cv::Mat want(60, 80, CV_8U, cv::Scalar(128));  // intensity base: grey 128, the green (0,200,0) 67
  want(cv::Rect(20, 10, 30, 20)).setTo(255);
  EXPECT_EQ(cv::countNonZero(out != want), 0);
  // the region: only its pixels, the new image has its size, ROI and Center drawn
  seg->ROI = true;
  // Center is row, then column. The box lies wholly inside the green rectangle, so all 20 × 20 =
  // 400 pixels are selected.
  seg->Center = {20, 35};  // rows 10..29 fully, columns 25..44
  seg->Size = {20, 20};
  ASSERT_TRUE(seg->Execute(Image(GreenOnGrey())));
  EXPECT_EQ(Text(seg, "Masked"), "(400,-1)");
  EXPECT_EQ(CacheImage("Out").size(), cv::Size(20, 20));
  EXPECT_EQ(CountOverlayItems(*seg, "ROI"), 1);
  EXPECT_EQ(CountOverlayItems(*seg, "Center"), 1);
  // no image of that name: false, the counts kept
  seg->Destination = "Nowhere";
  EXPECT_FALSE(seg->Execute(Image(GreenOnGrey())));
  EXPECT_EQ(Text(seg, "Masked"), "(400,-1)");
}

TEST_F(ColorSegmentorTest, FiltersOnAnEightBitImage) {
  cv::Mat grey(10, 10, CV_8U, cv::Scalar(0));
  grey(cv::Rect(0, 0, 5, 10)).setTo(100);
  seg->DestSource = 3;
  seg->Fixed = 300;
  Band(0, 0, 255);                           // hue only: no hue plane
  seg->Filters().Insert(1);                  // no active band
  Band(2, 0, 255, true);                     // everything, inverted: nothing
  Band(2, 0, 255, false, 50);                // everything
  Band(2, 90, 110, false, 200);              // the left half, over the 50
  ASSERT_TRUE(seg->Execute(Image(grey)));
  // -1 marks a filter that was not applied, 0 one that was applied and selected nothing. The mask
  // 50 covers all 100 pixels first; the last filter then overwrites the 50 pixels of the left half
  // with 200, so later filters win.
  EXPECT_EQ(Text(seg, "Masked"), "(-1,-1,0,100,50)");
  cv::Mat out = CacheImage("Out");
  EXPECT_EQ(cv::countNonZero(out(cv::Rect(0, 0, 5, 10)) != 200), 0);
  EXPECT_EQ(cv::countNonZero(out(cv::Rect(5, 0, 5, 10)) != 50), 0);
  // no filter selects: the fixed value's low byte
  seg->Filters().Clear();
  // With no filter the base alone is left: 300 - 256 = 44.
  ASSERT_TRUE(seg->Execute(Image(grey)));
  EXPECT_EQ(Text(seg, "Masked"), "()");
  EXPECT_EQ(cv::countNonZero(CacheImage("Out") != 44), 0);
  EXPECT_EQ(CountOverlayItems(*seg, "ROI"), 0);
}

// A run that makes no new image replaces the destination by none, so later tools never see the
// segmentation of an earlier image; an exception leaves the destination as it was.
TEST_F(ColorSegmentorTest, FailuresReplaceTheDestinationByNone) {
  // Puts a non-empty image in place before each failure, so an empty one afterwards is the work of
  // the failing run. The fatal checks leave only the lambda, not the test.
  auto fill = [this] {
    ASSERT_TRUE(seg->Execute(Image(GreenOnGrey())));
    ASSERT_FALSE(CacheImage("Out").empty());
  };
  // a hue base with an 8-bit image is an exception: the destination stays
  fill();
  const cv::Mat before = CacheImage("Out");
  seg->DestSource = 0;
  EXPECT_FALSE(seg->Execute(Image(cv::Mat(6, 6, CV_8U, cv::Scalar(3)))));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("Seg - TColorSegmentor EXCEPTION: "), 0u) << errors[0];
  // The sizes must agree before the next line, as OpenCV throws when it compares matrices of
  // different sizes.
  ASSERT_EQ(CacheImage("Out").size(), before.size());
  EXPECT_EQ(cv::countNonZero(CacheImage("Out") != before), 0);
  // Otherwise the later fills would still run with the hue base.
  seg->DestSource = 2;
  // no matrix
  fill();
  EXPECT_FALSE(seg->Execute(nullptr));
  EXPECT_EQ(Text(seg, "StatusText"), "Bad image pointer");
  EXPECT_TRUE(CacheImage("Out").empty());
  // a matrix of another element type: no text
  fill();
  // Clears the text of the null image and the counts of the last fill; without it the two checks
  // for unset results would see old values.
  seg->Reset();
  EXPECT_FALSE(seg->Execute(Image(cv::Mat(6, 6, CV_32F, cv::Scalar(3)))));
  EXPECT_EQ(Text(seg, "StatusText"), "");
  EXPECT_FALSE(Valid(seg, "Masked"));
  EXPECT_TRUE(CacheImage("Out").empty());
  // a region outside the image
  fill();
  seg->Reset();
  // The centre matters only with the region switched on; without it the whole image would be
  // segmented and the run would succeed.
  seg->ROI = true;
  seg->Center = {500, 500};
  EXPECT_FALSE(seg->Execute(Image(GreenOnGrey())));
  EXPECT_EQ(Text(seg, "StatusText"), "ROI outside image");
  EXPECT_FALSE(Valid(seg, "Masked"));
  EXPECT_TRUE(CacheImage("Out").empty());
}

TEST_F(ColorSegmentorTest, RegionCommandsAndStore) {
  std::string a;
  EXPECT_TRUE(RunCmd(*seg, "SET;OBJECT=ROI;VALUE=30,40,10,20"));
  EXPECT_TRUE(test::NearXY(seg->Center, {30, 40}));
  EXPECT_TRUE(test::NearXY(seg->Size, {10, 20}));
  // The command alone makes the box appear; nothing in this test has set ROI yet.
  EXPECT_EQ(CountOverlayItems(*seg, "ROI"), 1);
  // Two numbers move the centre and keep the size.
  EXPECT_TRUE(RunCmd(*seg, "SET;OBJECT=ROI;VALUE=5,6"));
  EXPECT_TRUE(test::NearXY(seg->Center, {5, 6}));
  EXPECT_TRUE(test::NearXY(seg->Size, {10, 20}));
  EXPECT_TRUE(RunCmd(*seg, "GET;OBJECT=ROI", &a));
  // The second coordinate runs from 6 - 20/2 = -4 to 6 + 20/2 = 16, so the region is reported even
  // where it leaves the image.
  EXPECT_NE(a.find("-4"), std::string::npos) << a;
  EXPECT_NE(a.find("16"), std::string::npos) << a;
  int pasted = 0;
  // With a handler set, a value in parentheses goes to it and the region stays put: the centre
  // read back further down is still 5, 6.
  seg->OnPasteRoi = [&] { ++pasted; };
  EXPECT_TRUE(RunCmd(*seg, "SET;OBJECT=ROI;VALUE=(1,2,3,4)"));
  EXPECT_EQ(pasted, 1);
  // The handler refers to a local variable, while the tool lives longer than the test body.
  seg->OnPasteRoi = nullptr;
  // settings round trip
  seg->ROI = true, seg->DestSource = 1, seg->Fixed = 7;
  Band(0, 1, 2);
  TVrkXXInifile store("Tools");
  seg->WriteConfig(store, "Seg");
  auto* back = dynamic_cast<TColorSegmentor*>(list->AddTool(1, "TColorSegmentor", "Back"));
  back->ReadConfig(store, "Seg");
  EXPECT_TRUE(back->ROI);
  EXPECT_EQ(back->DestSource, 1);
  EXPECT_EQ(back->Fixed, 7);
  EXPECT_EQ(back->Destination, "Out");
  EXPECT_TRUE(test::NearXY(back->Center, {5, 6}));
  ASSERT_EQ(back->Filters().Count(), 1);
  EXPECT_EQ(back->Filters().GetFilter(0)->GetChannel(0).GetText(), "[1..2]");
  EXPECT_EQ(store.ReadFloat("Seg.Size", "Y", 0), 20);
}

}  // namespace
}  // namespace zyl
