// One analysis pass of Blob4, split by its stages: the search area and thresholds
// (Blob4Area.cpp), the scan, measurement and limits (Blob4Scan.cpp), proximity and clusters
// (Blob4Clusters.cpp), classification (Blob4Classify.cpp), and the results, sorting and overlays
// (Blob4Results.cpp).  Every array it makes belongs to the scope Execute opens.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "platform/kravik/KravikBlobs.h"
#include "tools/blob/Blob4.h"

namespace zyl::blob4 {

constexpr uint32_t kNoClassColor = 2147483647;

// One found blob or cluster.  Point lists are in result coordinates unless named Pixel… (image
// pixels) or Local… (the incoming reference system).
struct TRecord {
  bool Valid = true;
  bool Clustered = false;
  double ContourArea = 0, ContourLength = 0, Circularity = 0;
  double MajorAxis = 0, MinorAxis = 0;  // half length and half width along the blob axes
  double Angle = 0;                     // radians
  double AxisRatio = 0, Length = 0, Width = 0;
  double AlignedLengthX = 0, AlignedWidthY = 0, AlignedRectArea = 0;
  XYf AlignedMin{0, 0}, AlignedMax{0, 0};  // the axis-aligned rectangle's corners
  XYfArr ClusterContour;                   // local; empty when not needed
  XYfArr Contour;
  XYfArr PixelContour;
  std::vector<XYfArr> HolePolygons;  // accepted holes, pixels
  std::vector<double> HoleAreas;
  XYfArr ConvexHull;   // empty when not computed
  XYfArr BoundingBox;  // four corners; empty when there is none
  double BlobArea = 0, HoleArea = 0;  // HoleArea: the accepted holes' total
  XYf Center{0, 0}, LocalCenter{0, 0};
  double CenterDistance = 0;
  int MinValue = 0, MaxValue = 0;
  double Intensity = 0, StdIntensity = 0, ThresholdDistance = 0, Volume = 0, ContourSmooth = 0;
  int HoleCount = 0, IgnoredHoles = 0;
  bool LimitsViolated = false;
  double ClassDistance = 0, Separation = 0;
  uint32_t ClassColor = kNoClassColor;
  std::string ClassName;
};

// The axis-aligned rectangle of the record's outline (result coordinates): its corners,
// extents and area.
void SetAlignedRect(const XYf* outline, int n, TRecord& r);

// The 20 feature values of a record, in the classifier's order.
void FeatureVector(const TRecord& r, bool cluster, std::vector<float>& out);

class TPass {
 public:
  TPass(TBlob4& tool, void* image);
  // kFailed: the search area or the thresholds could not be set up (the status text or the
  // array state tells why); kNone: no blob remains; kFound: at least one does.
  enum TOutcome { kFailed, kNone, kFound };
  TOutcome Run();

 private:
  // ---- search area and thresholds ----
  void PrepareGeometry();
  bool BuildSearchPolygons();
  void DrawPolygonAxes();
  bool BuildSearchSet();
  bool InterpolateImage();
  void SearchHistogram();
  // False for a threshold type that does not exist.
  bool ThresholdWindows();
  void TopWindows(int low, int high);
  // ---- scan, measurement and limits ----
  bool ScanWindow(int low, int high);
  bool RemoveBorderBlobs();
  bool MeasureBlobs();
  // One contour of a blob: in image pixels and in result coordinates.
  struct TContour {
    const XYf* Pixel;
    const XYf* Result;
    int Count;
  };
  // Measures the blob and tests the limits; false when it is dropped.  `centres`: the outline
  // through its boundary pixels' centres (result coordinates); `localOuter`: the outer contour
  // in the incoming system when clustering needs it.
  bool MeasureBlob(const kravik::Blob& b, const std::vector<TContour>& contours, const XYf* centres, int nc,
                   const XYf* localOuter, TRecord& r);
  bool Limit(int group, double v) const;
  bool Limit(int group, double low, double high) const;
  // Minimum, maximum, mean and deviation of the grey values of the blobs' pixels.
  void GreyStatistics(const kravik::Blob* blobs, int count, TRecord& r) const;
  // The area moments of a contour: its area, centre of gravity and principal axes (full
  // lengths, the major axis' angle in radians).
  struct TShape {
    double Area = 0;
    XYf Cog{0, 0};
    double Major = 0, Minor = 0, Theta = 0;
  };
  TShape Shape(const XYf* contour, int n);
  // Length, width, axes, angle and bounding rectangle by BoundingBoxMode.
  void AxesAndBox(const XYf* contour, int n, const TShape& shape, TRecord& r);
  // The points in the pass's one polygon vector (for the library's polygon measures).
  void* Scratch(const XYf* p, int n);
  // ---- proximity and clusters ----
  void ProximityFilter();
  void Totals();
  void Cluster();
  bool ClusterTimedOut() const;
  TRecord ClusterRecord(const std::vector<int>& members);
  double BlobDistance(const TRecord& a, const TRecord& b) const;
  bool ClusterLimits(TRecord& r);
  // ---- classification ----
  bool BlobGate(TRecord& r);
  void ClassifyCluster(TRecord& r);
  void TakeClass(TRecord& r, double weight);
  double ClassWeight(const TRecord& r) const;
  void DominantResults();
  // ---- results ----
  void Summary();
  std::vector<int> Order() const;
  void WriteValues(const TRecord& r, int i);
  void SetChildReference(const TRecord& r);
  void Draw(const std::vector<int>& order);
  // Result points in pixels and back, through the tool's mappings.
  XYfArr ToPixels(const XYfArr& result);
  XYfArr ToResult(const XYfArr& pixels);

  TBlob4& tool_;
  kravik::ArrState state_;
  kravik::BlobSpace space_;
  void* image_;
  int rows_ = 0, cols_ = 0;
  // scan geometry: scan position (r, c) is image element (r·factor − origin, c·factor − origin)
  // and image point (r·scale + offset, c·scale + offset)
  int factor_ = 1;
  float scale_ = 1, offset_ = 0;
  XYi origin_{0, 0};
  double unitsPerPixel_ = 1;
  Box2i box_{{0, 0}, {0, 0}};
  bool sobel_ = false, decimated_ = false, interpolated_ = false;
  // search area
  std::vector<void*> polygons_;  // scan coordinates
  void* searchSet_ = nullptr;
  double searchArea_ = 0;
  HistogramInfo histogram_{};
  // thresholds
  std::vector<std::pair<int, int>> windows_;
  // blobs
  std::vector<kravik::Blob> blobs_;
  bool blobTimeout_ = false;
  int borderBlobs_ = 0;
  bool constraintsDisabled_ = false;
  std::vector<TRecord> records_;
  void* scratch_ = nullptr;
  std::vector<float> features_;  // the feature vector being classified
  double maxContour_ = 0, maxBlob_ = 0, totalContour_ = 0, totalBlob_ = 0;
  bool clusterTimeout_ = false;
  double maxClustered_ = 0;
  int64_t clusterStamp_ = 0;
  // mapping pixels to the result system is the identity (no reference, calibration or result
  // reference): the mappings are skipped
  bool identity_ = false;
};

}  // namespace zyl::blob4
