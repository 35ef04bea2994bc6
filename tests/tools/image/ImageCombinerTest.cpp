/*
 * Feeds flat and noisy grey arrays to a tool that sums switchable terms into one image, written to
 * Out, and keeps an average of its inputs, written to Spare. The ImageInput result tells how a
 * pass treated its input: 2 for a new image, 1 for the same one again, 0 for one from an older
 * list. The average and the stored images carry over from one Execute to the next, so the order of
 * calls within a test decides the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include <opencv2/core.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/image/ImageCombiner.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class ImageCombinerTest : public ImageToolFixture {
 protected:
  // Takes the whole image, so Out and Spare can be compared with the input pixel by pixel.
  TImageCombiner* Combiner() {
    auto* t = Add<TImageCombiner>("TImageCombiner", "C" + std::to_string(++made));
    t->WholeImage->Constant = true;
    t->Destination->Constant = "Out";
    t->AvgDestination->Constant = "Spare";
    return t;
  }
  static cv::Mat Flat(int v, int rows = 12, int cols = 9) { return cv::Mat(rows, cols, CV_8U, cv::Scalar(v)); }
  // A fixed seed gives the same picture on each call, so a test can rebuild it for comparison
  // instead of keeping it. The upper bound 256 is exclusive.
  static cv::Mat Noise(int seed) {
    cv::Mat m(37, 23, CV_8U);
    cv::RNG(static_cast<uint64>(seed)).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
  }
  // An empty image gives -1, so it cannot pass for a black one.
  static int At(const cv::Mat& m) { return m.empty() ? -1 : m.at<uint8_t>(m.rows / 2, m.cols / 2); }
  double Input(TCustomCheckerTool* t) { return t->GetResultFloat("ImageInput"); }
  int made = 0;
};

TEST_F(ImageCombinerTest, ImageCombinerBandsAndRounding) {
  const struct {
    int rows, workers;
    // Bands are half-open row ranges of rows / workers rounded down, and the last takes the
    // remainder: 10 rows for 3 workers give 3, 3 and 4. With 5 rows for 8 workers the share is 0,
    // so the last worker does everything.
    std::vector<std::pair<int, int>> bands;
  } cases[] = {
      {10, 3, {{0, 3}, {3, 6}, {6, 10}}},
      {5, 8, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 5}}},
      {7, 1, {{0, 7}}},
  };
  for (const auto& c : cases) EXPECT_EQ(TImageCombiner::Bands(c.rows, c.workers), c.bands) << c.rows << "/" << c.workers;
  // Values are held within 0 to 255, halves go to the even neighbour, and NaN becomes 0.
  EXPECT_EQ(TImageCombiner::ToByte(255.5f), 255);
  EXPECT_EQ(TImageCombiner::ToByte(2.5f), 2);
  EXPECT_EQ(TImageCombiner::ToByte(3.5f), 4);
  EXPECT_EQ(TImageCombiner::ToByte(-0.2f), 0);
  EXPECT_EQ(TImageCombiner::ToByte(std::nanf("")), 0);
}

TEST_F(ImageCombinerTest, ImageCombinerDefaultsShowTheDifferenceToTheAverage) {
  TImageCombiner* t = Combiner();
  const cv::Mat in = Noise(1);
  ASSERT_TRUE(t->Execute(Arr(in)));
  const cv::Mat out = Image("Out"), avg = Image("Spare");
  for (int i = 0; i < in.rows; ++i)
    for (int j = 0; j < in.cols; ++j) {
      // The average is still black when the first image is combined, so 100 gives 228. The weight
      // 1 - 0.9f lies slightly above 0.1: a grey of 25 averages to just over 2.5 and rounds to 3,
      // where exactly 2.5 would give 2.
      const int v = in.at<uint8_t>(i, j);
      ASSERT_EQ(out.at<uint8_t>(i, j), std::min(255, v + 128));
      // the single-precision factor 0.9 makes the weight of the new image 1 − 0.9f
      ASSERT_EQ(avg.at<uint8_t>(i, j), TImageCombiner::ToByte(static_cast<float>((1.0 - double(0.9f)) * v)));
    }
  EXPECT_EQ(Input(t), 2);
  EXPECT_FLOAT_EQ(static_cast<float>(t->GetResultFloat("MeanPixRatio")), 1);
  // the same image again: state 1, re-published unchanged
  void* same = Arr(Noise(2));
  ASSERT_TRUE(t->Execute(same));
  // Cloned so that the next pass cannot alter the reference.
  const cv::Mat first = Image("Out").clone();
  ASSERT_TRUE(t->Execute(same));
  EXPECT_EQ(Input(t), 1);
  EXPECT_EQ(cv::countNonZero(Image("Out") != first), 0);
  // without the time stamp rule every image is new
  t->UseTimestamp->Constant = false;
  ASSERT_TRUE(t->Execute(same));
  EXPECT_EQ(Input(t), 2);
}

TEST_F(ImageCombinerTest, ImageCombinerTermsInTheirOrder) {
  TImageCombiner* t = Combiner();
  for (TDynBool* b : {t->IncomingActive, t->RunningActive, t->NormalizedActive, t->StoredActive, t->OffsetActive})
    b->Constant = false;
  ASSERT_TRUE(t->Execute(Arr(Flat(77))));
  EXPECT_EQ(cv::countNonZero(Image("Out")), 0);  // black
  t->OffsetActive->Constant = true;
  ASSERT_TRUE(t->Execute(Arr(Flat(77))));
  EXPECT_EQ(cv::countNonZero(Image("Out") != 128), 0);
  // normalised: the average made 200 (IIR factor 0), then I = 100 adds 255·100/200 = 127.5
  t->OffsetActive->Constant = false;
  // With factor 0 the average becomes the newest image outright.
  t->IIRFactor->Constant = 0;
  t->NormalizedActive->Constant = true;
  ASSERT_TRUE(t->Execute(Arr(Flat(200))));  // the average becomes 200
  ASSERT_TRUE(t->Execute(Arr(Flat(200))));
  EXPECT_EQ(At(Image("Out")), 255);  // I = A = 200: 255
  // The term uses the average from before this image, still 200. Had 100 been averaged in first,
  // the result would be 255.
  ASSERT_TRUE(t->Execute(Arr(Flat(100))));
  EXPECT_EQ(At(Image("Out")), 128);  // 127.5, halves to even
  // with I = 0 and A = 0 nothing is added
  ASSERT_TRUE(t->Execute(Arr(Flat(0))));
  // The first black pass still meets an average of 100; only this second one has zero over zero.
  ASSERT_TRUE(t->Execute(Arr(Flat(0))));
  EXPECT_EQ(At(Image("Out")), 0);
}

TEST_F(ImageCombinerTest, ImageCombinerTrueAverageOverTheLastImages) {
  TImageCombiner* t = Combiner();
  t->AverageType->Constant = 1;
  t->FIRCount->Constant = 3;
  // The sum is divided by the full count even while images are lacking: 90 / 3 = 30, then 180 / 3
  // = 60. The final 0 pushes out one 90, leaving 180 / 3 = 60.
  const int want[] = {30, 60, 90, 90, 60};
  const int inputs[] = {90, 90, 90, 90, 0};
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(t->Execute(Arr(Flat(inputs[k])))) << k;
    EXPECT_EQ(At(Image("Spare")), want[k]) << k;
  }
  // a change of the count starts again from black
  t->FIRCount->Constant = 2;
  ASSERT_TRUE(t->Execute(Arr(Flat(80))));
  EXPECT_EQ(At(Image("Spare")), 40);
}

TEST_F(ImageCombinerTest, ImageCombinerWorkersAgreeWithOneThread) {
  const cv::Mat a = Noise(5), b = Noise(6);
  cv::Mat results[2];
  for (int k = 0; k < 2; ++k) {
    TImageCombiner* t = Combiner();
    // Seven workers do not divide the 37 rows evenly: six bands of 5 rows and a last one of 7.
    t->NThreads->Constant = k == 0 ? 1 : 7;
    t->NormalizedActive->Constant = true;
    t->FactorN->Constant = 0.3f;
    t->Factor2->Constant = 0.7f;
    ASSERT_TRUE(t->Execute(Arr(a)));
    // The second image meets an average that is no longer black, so the terms using it take part
    // in the comparison.
    ASSERT_TRUE(t->Execute(Arr(b)));
    results[k] = Image("Out").clone();
  }
  EXPECT_EQ(cv::countNonZero(results[0] != results[1]), 0);
}

TEST_F(ImageCombinerTest, ImageCombinerStoredImagesAndTheirCommands) {
  TImageCombiner* t = Combiner();
  std::string answer;
  TZylCmd add("ADDIMAGE");
  EXPECT_FALSE(t->ExecuteCmd(add, answer));  // no ROI image yet
  const cv::Mat in = Noise(7);
  ASSERT_TRUE(t->Execute(Arr(in)));
  ASSERT_TRUE(t->ExecuteCmd(add, answer));
  ASSERT_EQ(t->StoredImages.size(), 1u);
  EXPECT_EQ(cv::countNonZero(t->StoredImages[0] != in), 0);
  // the image minus its stored copy, centred on 128
  t->RunningActive->Constant = false;
  t->StoredActive->Constant = true;
  ASSERT_TRUE(t->Execute(Arr(in)));
  EXPECT_EQ(cv::countNonZero(Image("Out") != 128), 0);
  // replaced by another image: the mean is computed anew
  ASSERT_TRUE(t->Execute(Arr(Flat(0, in.rows, in.cols))));
  // Indices start at 1. The image stored is the one last executed, here the black one, so the
  // stored term becomes 0.
  TZylCmd replace("REPLACEIMAGE;INDEX=1");
  ASSERT_TRUE(t->ExecuteCmd(replace, answer));
  ASSERT_TRUE(t->Execute(Arr(in)));
  EXPECT_EQ(At(Image("Out")), std::min(255, in.at<uint8_t>(in.rows / 2, in.cols / 2) + 128));
  // index rules
  for (const char* refused : {"DELETEIMAGE;INDEX=0", "DELETEIMAGE;INDEX=2", "DELETEIMAGE", "REPLACEIMAGE;INDEX=3"}) {
    TZylCmd c(refused);
    EXPECT_FALSE(t->ExecuteCmd(c, answer)) << refused;
  }
  TZylCmd del("DELETEIMAGE;INDEX=1");
  ASSERT_TRUE(t->ExecuteCmd(del, answer));
  EXPECT_TRUE(t->StoredImages.empty());
  // no stored image: the stored term is zero
  ASSERT_TRUE(t->Execute(Arr(Flat(20, in.rows, in.cols))));
  EXPECT_EQ(At(Image("Out")), 148);
  // missing or differing stored images stop the pass
  t->StoredImages = {cv::Mat()};
  // The list was assigned directly rather than through a command, so the tool has to be told of
  // the change.
  t->StoredImagesChanged();
  EXPECT_FALSE(t->Execute(Arr(Flat(21, in.rows, in.cols))));
  EXPECT_EQ(Status(t), "Stored image missing. Memory error?");
  t->StoredImages = {Flat(1, 3, 3)};
  t->StoredImagesChanged();
  EXPECT_FALSE(t->Execute(Arr(Flat(22, in.rows, in.cols))));
  EXPECT_EQ(Status(t), "Stored images of differing sizes - Execute aborted");
  TZylCmd clear("CLEARALL");
  ASSERT_TRUE(t->ExecuteCmd(clear, answer));
  EXPECT_TRUE(t->StoredImages.empty());
}

TEST_F(ImageCombinerTest, ImageCombinerConfiguration) {
  TImageCombiner* t = Combiner();
  t->NThreads->Constant = 8;
  t->Factor3->Constant = 2.5f;
  // The empty entry in the middle must keep its place, so that the third image is not read back as
  // the second.
  t->StoredImages = {Flat(5, 2, 3), cv::Mat(), Noise(9)};
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  EXPECT_EQ(store.ReadInteger("T", "ImageCount", 0), 3);
  EXPECT_FALSE(store.ValueExists("T", "NThreads"));
  TImageCombiner* u = Combiner();
  u->ReadConfig(store, "T");
  EXPECT_EQ(u->NThreads->Value(), 0);  // "Auto": not stored
  EXPECT_FLOAT_EQ(u->Factor3->Value(), 2.5f);
  ASSERT_EQ(u->StoredImages.size(), 3u);
  EXPECT_EQ(cv::countNonZero(u->StoredImages[0] != 5), 0);
  EXPECT_TRUE(u->StoredImages[1].empty());
  EXPECT_EQ(cv::countNonZero(u->StoredImages[2] != Noise(9)), 0);
  // older form, and values without a rule
  TVrkXXInifile old("y");
  // Reading turns a Percent of 50 into a Pitch of 2 and removes the old key. The average type 5
  // falls back to 0 and the count 0 to 10.
  old.WriteFloat("O", "Percent", 50);
  old.WriteInteger("O", "AverageType", 5);
  old.WriteInteger("O", "FIRCount", 0);
  TImageCombiner* v = Combiner();
  v->ReadConfig(old, "O");
  EXPECT_FLOAT_EQ(v->Pitch->Value(), 2);
  EXPECT_FALSE(old.ValueExists("O", "Percent"));
  EXPECT_EQ(v->AverageType->Value(), 0);
  EXPECT_EQ(v->FIRCount->Value(), 10);
}

TEST_F(ImageCombinerTest, ImageCombinerRefusesToWriteItsOwnInput) {
  TImageCombiner* t = Combiner();
  t->Destination->Constant = "Camera";
  // The stored array itself is passed, not a copy, which makes source and destination the same
  // image.
  EXPECT_FALSE(t->Execute(cache->GetMatrix(0, 0)));
  EXPECT_EQ(Status(t), "Destination is the tool's own input image");
  EXPECT_EQ(Image("Camera").rows, 4);
  // an empty destination: computed, results set, false
  t->Destination->Constant = "";
  EXPECT_FALSE(t->Execute(Arr(Flat(3))));
  EXPECT_EQ(Input(t), 2);
}

TEST_F(ImageCombinerTest, ImageCombinerSkipsOlderImageLists) {
  TImageCombiner* t = Combiner();
  TBitmapList older;
  older.Add(Bitmap(Flat(1)));
  older.Add(Bitmap(Flat(1)));
  older.Add(Bitmap(Flat(1)));
  // The pause keeps the time stamps of the two lists apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  TBitmapList newer;
  for (int i = 0; i < 3; ++i) newer.Add(Bitmap(Flat(2)));
  cache->SetImages(&newer);
  ASSERT_TRUE(t->Execute(Arr(Flat(50))));
  cache->SetImages(&older);
  // Skipping an older list counts as success; only ImageInput shows that nothing was combined.
  EXPECT_TRUE(t->Execute(Arr(Flat(60))));
  EXPECT_EQ(Input(t), 0);
  // Both lists are locals that end with this test, so the cache gets the fixture's list back
  // first.
  cache->SetImages(&images);
}

}  // namespace
}  // namespace zyl
