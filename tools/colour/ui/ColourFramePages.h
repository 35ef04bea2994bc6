// Controls the colour tools' frames share: the feature distance group (use flags, weights, hue
// weighting, measure type), a patch of pixels shown with its size, and the pick of a rectangle
// from the clipboard.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "foundation/XBitmap.h"
#include "tools/colour/ColorStatistics.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zyl {

class TCustomCheckerToolConfig;

// Runs a control's handler; an exception it raises (an edit that is no number) is shown as an
// error instead of leaving the handler.
void ShowErrorsOf(QWidget* parent, const std::function<void()>& handler);

struct TColorMeasureGroup {
  QGroupBox* Group = nullptr;
  QCheckBox* cbUse[kColorFeatureCount] = {};       // cbH, cbS, cbI, cbHH, cbSS, cbII
  QLineEdit* eWeight[kColorFeatureCount] = {};     // eHW, eSW, eIW, eHHW, eSSW, eIIW
  QCheckBox *cbSW = nullptr, *cbIW = nullptr;      // hue weighting by S and by I
  QRadioButton* rbDistance[3] = {};                // tags 0, 1, 2
  void ToControls(const TColorMeasure& m);
  // Raises the conversion error of a weight that is no number; writes nothing before that.
  void Validate() const;
  void ToMeasure(TColorMeasure& m) const;
};

// The group "Distance" (analyser) or "Feature distance" (matcher) with the radio captions of
// measure types 0 and 1; `stdNames`: the deviations' boxes and edits are named cbHStd, eHStdW …
// instead of cbHH, eHHW ….
TColorMeasureGroup BuildColorMeasureGroup(QWidget* parent, const QString& title, const QString& type0,
                                          const QString& type1, bool stdNames = false);

// A bitmap fitted into the box (not owned when given by pointer).
class TPatchBox : public QWidget {
  Q_OBJECT
 public:
  explicit TPatchBox(QWidget* parent = nullptr);
  void SetBitmap(std::unique_ptr<TBitmap> bitmap);
  const TBitmap* Bitmap() const { return bitmap_.get(); }
  QSize sizeHint() const override { return {96, 96}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};

// A titled group with a patch box and its "Height" and "Width" labels.
struct TPatchGroup {
  QGroupBox* Group = nullptr;
  TPatchBox* Box = nullptr;
  QLabel *Height = nullptr, *Width = nullptr;
  // Shows the bitmap (none: empty, 0 and 0).
  void Show(std::unique_ptr<TBitmap> bitmap);
};
TPatchGroup BuildPatchGroup(QWidget* parent, const QString& title, const char* boxName, const char* heightName,
                            const char* widthName);

// A rectangle picked from the clipboard text (points in the tool's coordinates).
struct TPick {
  bool Ok = false;
  bool Point = false;  // one point: the centre
  XYf Center{0, 0};
  XYf Size{0, 0};
  float Angle = 0;
};
// One point gives its centre (the size is the caller's); four or more points a rectangle,
// rotated when `rotated`.
TPick ParsePick(const std::string& text, bool rotated);

}  // namespace zyl
