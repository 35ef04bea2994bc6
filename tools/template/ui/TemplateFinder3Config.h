// The configuration frame of TemplateFinder3: every key of the tool on its pages, an editing
// copy of the template set (image and mask in a mask view, name, centre, angle, clip and sub
// boxes), the template statistics and the template file.  The tool changes only when the
// frame is applied, and then all at once: a bad text leaves the tool as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/template/TemplateFinder3.h"
#include "tools/template/ui/ClippedTemplateFrame.h"

class QComboBox;
class QVBoxLayout;

namespace zyl {

// One template as the frame edits it.
// The sub-image threshold is a number or a result's full name.
struct TTF3FrameSlot : TClippedTemplateSlot {
  Box2i Sub{{0, 0}, {0, 0}};
  int FromPolygon = 0;
  float Angle = 0;
};

class TTemplateFinder3Config : public TClippedTemplateFrameOf<TTF3FrameSlot, TTemplateFinder3> {
  Q_OBJECT

 public:
  explicit TTemplateFinder3Config(QWidget* parent = nullptr);
  ~TTemplateFinder3Config() override;

  using TSlot = TTF3FrameSlot;

  // Handlers, public so that hosts and tests drive them like the user.
  void EnableAll() override;
  // The template shown, the view zoomed to its clip box (and the zoom locked) when it shows
  // the partial template only.
  void ShowTemplate(int index) override;

  // The polygons page: the shown template's polygon list, its drawing, highlight, custom
  // settings, centre of gravity and the auto fit of a drawn line.
  void HighlightPolygon(bool on, const std::string& text);
  std::string DefaultTraceText() const;
  std::string DefaultMatchText() const;
  void GetCenterOfGravityClick();
  void DefaultTraceClick();
  bool AutoFit() override;
  const XYfArr& LastAutoFit() const { return lastFit_; }

  // The resampling page: the tool's last resampled picture, a region marked in it.
  void AcquireResampledClick();
  void CopySelectionClick();
  void ShowSelection();

  // The template controls.
  QLineEdit* eTemplateAngle;
  QPushButton* bBrowseSubThreshold;
  QComboBox* cbNThreads;
  QComboBox* cbFromPolygon;
  QPushButton *bGetCenterOfGravity, *bDefaultTrace;

 private:
  void BuildPages();
  void ZoomToClipBox();
  bool showingTemplate_ = false;
  TTemplateFinder3* Finder() const { return FinderTool(); }
  void BuildPolygonsPage(QWidget* page, QVBoxLayout* layout);
  void ShowPolygonChoices(int count) override;
  const char* InvalidTemplateText() const override { return "Invalid template name"; }
  void FinderToControls(TTemplateFinder3& t) override;
  void ControlsToFinder(TTemplateFinder3& t) override;
  void ValidateSlots() override;
  void WriteAndReadTemplates(TTemplateFinder3& t) override;
  void SlotFromRecord(const TTF3Template& x, TSlot& s) override;
  void SlotToRecord(const TSlot& s, TTF3Template& x) override;
  bool TakeSlotFields(TSlot& s) override;
  void ShowSlotFields(const TSlot* s) override;
  std::vector<QWidget*> SlotFieldControls() const override;
  std::pair<const Box2i*, bool> SubBoxOf(const TSlot& s) const override { return {&s.Sub, s.SubActive}; }
  void BuildResamplingPage(QWidget* page, QVBoxLayout* layout);
};

// Registers the frame with the tool registry (once); true when done.
bool RegisterTemplateFinder3Frame();

}  // namespace zyl
