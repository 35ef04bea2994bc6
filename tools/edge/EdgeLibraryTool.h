// The family of tools that hand their measurement to the edge tool library: a named parameter
// tree built for one library function, the result tree's children drawn and read by dotted
// path, and the family's execution frame.  The base line tools add the comb across a base line,
// the pixel scale and the base line's ROI commands.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "tools/edge/RefTool.h"

namespace zyl {

class TEdgeLibraryTool : public TRefTool {
 public:
  using TRefTool::TRefTool;
  // The inherited items, 2D references both ways, yellow as the default overlay colour.
  void DefineItems() override;

  // The parameter tree of one call: tagged arrays in the tool's state, in the order added.
  class TParamTree {
   public:
    explicit TParamTree(kravik::ArrState state) : state_(state) {}
    // An array as it is (the image keeps its own tag "image").
    TParamTree& Add(void* array);
    TParamTree& Image(void* image);
    // The calibration of the reference chain, untagged, when there is one.
    TParamTree& Calibration(void* calibration);
    TParamTree& Float(const char* tag, double v);
    TParamTree& UInt(const char* tag, uint32_t v);
    TParamTree& Int(const char* tag, int32_t v);
    TParamTree& Floats(const char* tag, std::initializer_list<float> v);
    TParamTree& UInts(const char* tag, std::initializer_list<uint32_t> v);
    TParamTree& Points(const char* tag, std::initializer_list<XYf> v);
    TParamTree& Matrix(const char* tag, const M33f& m);
    TParamTree& Line(const char* tag, const Lin2f& l);
    TParamTree& Text(const char* tag, const std::string& text);
    // The tree; none (error in the state) when an array could not be made.
    void* Build() const;
    int Count() const { return static_cast<int>(items_.size()); }

   private:
    kravik::ArrState state_;
    std::vector<void*> items_;
    bool failed_ = false;
  };

  // The child at a dotted path ("measurements.lines") with at least minCount elements; none
  // when missing or shorter.
  static void* Child(const void* tree, const std::string& path, int minCount);
  // Element i of a numeric child as a number; false when there is none.
  static bool NumberAt(const void* child, int i, double& value);
  // Draws the child at the path (at least one element) as overlay items named by its tag.
  bool DrawChild(const void* tree, const std::string& path, int penStyle, int penWidth, int markerKind,
                 int markerSize, bool closed);

 protected:
  // The family's execution frame: "Bad image pointer" for an image that is no matrix; the
  // measurement runs in a scope of the tool's array state; an exception is reported as
  // "EXCEPTION: %s" and gives false; an error left in the array state is reported as
  // "Kravik ERROR: %s" and cleared.  The answer is also the tool's valid flag.
  bool RunLibraryFrame(void* image, const std::function<bool(void* image)>& measure);
  // The array-library error now in the state is one the measurement has answered for (a search
  // that counts as not found): it is cleared, and reported after the run without changing the
  // result.  Any error left in the state at the end still makes the result false.
  void AcceptArrError();

 private:
  std::string acceptedError_;
};

// The first four tools of the family: a comb of trace lines across a base line.
class TBaseLineTool : public TEdgeLibraryTool {
 public:
  using TEdgeLibraryTool::TEdgeLibraryTool;

  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  // The measurement in the family's execution frame.
  bool Execute(void* image) override;

  // The base line in the incoming system: start and direction (its length the line's).
  Lin2f Baseline{{10, 10}, {10, 0}};
  int TraceLineCount = 21;
  bool BaselineCenter = true;
  float TraceStart = -10, TraceStop = 10, TraceStep = 1;
  int TraceWidth = 0;
  float Threshold = 10;
  int SmoothBase = 2, SmoothCount = 1, Differentiation = 1;
  int Mode = 0;

  // Set by the open frame: "SET" of "ROI" then presses its paste button.
  std::function<void()> OnPasteRoi;

  // The length in incoming units of one pixel across the comb.
  double PixelScale();

 protected:
  // "Baseline", "TraceLineCount", Baseline/Center and TraceLine/Start … TraceLine/Threshold,
  // with the conversion of configurations that held Baseline/Step instead of a count.
  void ReadBaseline(IXInifile& store, const std::string& section);
  void WriteBaseline(IXInifile& store, const std::string& section);
  void ReadPrefilter(IXInifile& store, const std::string& section);
  void WritePrefilter(IXInifile& store, const std::string& section);
  // "GoodPoints" from an old "GoodFraction" when missing (TraceLineCount read before).
  int ReadGoodPoints(IXInifile& store, const std::string& section, int current);
  // A count below 2 (the comb spacing divides by count − 1): a status text and false.
  bool CheckComb();
  // "image", the calibration, "toObj" … "normalizeSelect" of the comb, with the pixel scale k.
  void AddComb(TParamTree& tree, void* image, double k);
  void AddModeThreshold(TParamTree& tree);
  // The incoming system with its origin moved to the point.
  void MoveOwnSystemTo(XYf p);
  virtual bool Measure(void* image) = 0;
  // The result tree of a library function over the comb of the image, its parameters the comb's
  // then the tool's own (`addOwn`, with the pixel scale); none when the comb is not valid (a
  // status text) or the tree or the call failed.
  void* MeasureComb(void* image, void* (*library)(kravik::ArrState, const void*),
                    const std::function<void(TParamTree& params, double k)>& addOwn);
  // The comb of a result tree as drawn: scan rectangle, base line, its middle normal, trace lines.
  void DrawComb(const void* tree);
};

// The base line tools that fit edge lines through the comb's edge points.
class TLineFitTool : public TBaseLineTool {
 public:
  using TBaseLineTool::TBaseLineTool;

  float FitTolerance = 1.0f;
  bool ToleranceInPixels = true;
  int GoodPoints = 10;
  float Risk = 1e-5f;

 protected:
  // "Mode", "FitTolerance", "ToleranceInPixels", the base line, "GoodPoints" and "Risk", after
  // the inherited keys; written with the base line after "Risk".
  void ReadFitConfig(IXInifile& store, const std::string& section);
  void WriteFitConfig(IXInifile& store, const std::string& section);
  // "fitTolerance" (scaled by k when in pixels), "goodFraction" (good points over trace lines)
  // and "risk".
  void AddFitParams(TParamTree& tree, double k);
  // The comb's first four overlay items: "baseLine", "scanRect", "baseMiddleNormal", "traceLines".
  void AddCombItems();
};

// A Lin2f kept as the ini interface's line form under `key` (sub-section with "Start", "Stop").
Lin2f ReadLin2fKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& def);
void WriteLin2fKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& value);
XYf ReadXYfKey(IXInifile& store, const std::string& section, const std::string& key, XYf def);
void WriteXYfKey(IXInifile& store, const std::string& section, const std::string& key, XYf value);

}  // namespace zyl
