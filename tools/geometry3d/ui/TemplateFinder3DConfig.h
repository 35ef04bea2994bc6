// The configuration frame of TTemplateFinder3D and its template editor: every setting of the
// tool on its pages, an editing copy of the templates (picture and mask in a mask view, name,
// centre, clip box, height and angles, polygons), their statistics and the template file.
// The tool changes only when the frame is applied, and then all at once.
#pragma once

#include <string>
#include <vector>

#include "tools/geometry3d/TemplateFinder3D.h"
#include "tools/template/ui/ClippedTemplateFrame.h"

class QVBoxLayout;

namespace zyl {

// One template as the frame edits it.
struct TTF3DFrameSlot : TClippedTemplateSlot {
  float TemplateZ = 0, AngleX = 0, AngleY = 0, AngleZ = 0;
};

class TTemplateFinder3DConfig : public TClippedTemplateFrameOf<TTF3DFrameSlot, TTemplateFinder3D> {
  Q_OBJECT

 public:
  explicit TTemplateFinder3DConfig(QWidget* parent = nullptr);
  ~TTemplateFinder3DConfig() override;

  using TSlot = TTF3DFrameSlot;

  // Handlers, public so that hosts and tests drive them like the user.
  void AddEdgesClick();
  void AcquireResampledClick();
  void BrowseTemplateFileClick();
  void EnableAll() override;
  bool AutoFit() override;
  std::string DefaultTraceText() const;

  QLineEdit *eAngleX = nullptr, *eAngleY = nullptr, *eAngleZ = nullptr, *eTemplateZ = nullptr;
  QPushButton *bAddEdges = nullptr, *bBrowseTemplateFile = nullptr;

 private:
  void BuildPages();
  QVBoxLayout* BuildTemplateControls(QWidget* sheet);  // returns the sheet's right column
  void BuildPolygonsPage(QWidget* page, QVBoxLayout* layout);
  TTemplateFinder3D* Finder() const { return FinderTool(); }
  std::string FileErrorPath(const TTemplateFinder3D& t) const override { return t.S("TemplateFile"); }
  void FinderToControls(TTemplateFinder3D& t) override;
  void WriteAndReadTemplates(TTemplateFinder3D& t) override;
  void SlotFromRecord(const TTF3DTemplate& x, TSlot& s) override;
  void SlotToRecord(const TSlot& s, TTF3DTemplate& x) override;
  bool TakeSlotFields(TSlot& s) override;
  void ShowSlotFields(const TSlot* s) override;
  std::vector<QWidget*> SlotFieldControls() const override;
};

// Registers the frame with the tool registry (once); true when done.
bool RegisterTemplateFinder3DFrame();

}  // namespace zyl
