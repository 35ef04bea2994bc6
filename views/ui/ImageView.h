// The frame that shows every image of a control: one overlay image view per camera image, each
// on a tab of its own, plus overviews that show several views at once in rows and columns. The
// layouts are stored in a configuration section.
#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "views/ui/OverlayImageView.h"

class QAction;
class QMenu;
class QTabWidget;

namespace zyl {

class IXInifile;
class TImageView;
class TOverview;

// The views in camera-image order; does not own them.
class TViewList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TOverlayImageView* GetView(int i) const { return items_[static_cast<size_t>(i)]; }
  // First view whose caption equals the name exactly; −1 when none.
  int IndexOf(const std::string& caption) const;
  int IndexOf(const TOverlayImageView* view) const;
  void Add(TOverlayImageView* view) { items_.push_back(view); }
  void Insert(int i, TOverlayImageView* view) { items_.insert(items_.begin() + i, view); }
  void Remove(const TOverlayImageView* view);
  void Delete(int i) { items_.erase(items_.begin() + i); }
  void Clear() { items_.clear(); }
  const std::vector<TOverlayImageView*>& Items() const { return items_; }

 private:
  std::vector<TOverlayImageView*> items_;
};

// The custom panel of an entry: scripts put their controls on it.
class TXPanel : public QFrame {
  Q_OBJECT
 public:
  TXPanel(TOverview& entry, QWidget* parent);
  void setVisible(bool visible) override;
  // 1 top, 2 bottom, 3 left, 4 right.
  int AlignCode = 4;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TOverview* entry_;
};

// One layout entry: a single-image entry (one per view) or an overview.
class TOverview {
 public:
  enum { loVerticalSequence, loHorizontalSequence, loVerticalMatrix, loHorizontalMatrix, loCustomMatrix };

  TOverview(TImageView& frame, const std::string& name, bool isOverview);
  ~TOverview();
  TOverview(const TOverview&) = delete;
  TOverview& operator=(const TOverview&) = delete;

  bool Hidden = false;
  uint8_t Layout = loVerticalMatrix;
  int Rows = 1;
  int Cols = 2;
  bool AutoAlign = true;
  bool AutoAdd = false;
  bool ShowCaptions = true;
  bool ShowStatusbars = true;
  bool ShowPath = false;
  bool ServiceLayout = false;
  const bool IsOverview;
  uint8_t PanelMode = 0;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  void SetHidden(bool hidden);
  bool TabVisible() const;
  int GetOptions() const;
  void SetOptions(int options);
  int GetPanelSize() const;
  void SetPanelSize(int size);
  void SetPanelMode(int mode);

  TImageView& Frame() const { return *frame_; }
  QWidget* TabSheet() const { return sheet_.get(); }
  TXPanel* CustomPanel() const { return panel_.get(); }
  QAction* MenuItem() const { return menuItem_; }
  QMenu* LayoutItem() const { return layoutItem_.get(); }
  // The views this entry shows, in display order.
  TViewList Views;

 private:
  friend class TImageView;
  TImageView* frame_;
  std::string name_;
  // The view of a single-image entry; freed with the entry.
  std::unique_ptr<TOverlayImageView> ownView_;
  std::unique_ptr<TXPanel> panel_;
  std::unique_ptr<QWidget> sheet_;
  QAction* menuItem_ = nullptr;  // in the frame's "Single images" menu
  std::unique_ptr<QMenu> layoutItem_;
};

// All entries, owned: the single-image entries first (in view order), then the overviews.
class TOverviewList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TOverview* Get(int i) const { return items_[static_cast<size_t>(i)].get(); }
  int IndexOf(const std::string& name) const;
  int IndexOf(const TOverview* entry) const;
  TOverview* Find(const std::string& name) const;
  int OverviewCount() const;
  int VisibleCount() const;
  TOverview* FirstVisible() const;
  void Insert(int i, std::unique_ptr<TOverview> entry);
  std::unique_ptr<TOverview> Extract(int i);
  void Clear();

 private:
  std::vector<std::unique_ptr<TOverview>> items_;
};

// A cell of a layout: column, then row.
using TViewPos = std::pair<uint8_t, uint8_t>;
using TViewPosMatrix = std::vector<TViewPos>;

class TImageView : public QFrame {
  Q_OBJECT
 public:
  explicit TImageView(QWidget* owner = nullptr);
  ~TImageView() override;

  int GetViewCount() const { return views_.Count(); }
  TOverlayImageView* GetView(int i) const { return views_.GetView(i); }
  const TViewList& ViewList() const { return views_; }
  const TOverviewList& Entries() const { return entries_; }
  void SetViewCount(int n);
  void AddView(const std::string& caption);
  void DeleteView(int i);
  void SetViewCaption(int i, const std::string& caption);
  int IndexOfView(const std::string& name) const { return views_.IndexOf(name); }

  bool ToolboxCaption() const { return toolboxCaption_; }
  void SetToolboxCaption(bool on);
  bool ServiceMode() const { return serviceMode_; }
  void SetServiceMode(bool on);
  bool ImageMode() const { return imageMode_; }
  void SetImageMode(bool on);
  // Whether the camera views share the frame's tab control with this view.
  bool CameraViewsOnTabs() const { return cameraViewsOnTabs_; }
  void SetCameraViewsOnTabs(bool on);
  bool CustomPanelSetup = false;
  bool Updating() const { return updating_; }
  const std::string& HelpPath() const { return helpPath_; }
  void SetHelpPath(const std::string& path);
  const std::string& HelpTopic() const { return helpTopic_; }
  void SetHelpTopic(const std::string& topic);

  void ClearOverlays();
  void Invalidate();
  void BeginUpdate() { updating_ = true; }
  void EndUpdate();
  void Relayout();
  void ApplyLayout(TOverview* entry);
  TOverview* ActiveOverview() const;
  void SelectOverview(TOverview* entry);
  TOverview* AddOverview(const std::string& name);
  bool DeleteOverview(const std::string& name);
  void DeleteAllOverviews();
  // Queues one relayout on the event loop; repeats before it runs are coalesced.
  void RequestRelayout();

  void ReadConfig(IXInifile& ini, const std::string& section);
  void WriteConfig(IXInifile& ini, const std::string& section);

  // The cells of a layout for `views` views in an area of the given size.
  static TViewPosMatrix ComputeCells(const TOverview& entry, int views, int areaWidth, int areaHeight);

  std::function<void(TImageView&)> OnChanged;

  QTabWidget* PageControl() const { return pc_; }
  QMenu* LayoutMenu() const { return pm_; }
  // Enables the layout menu's items for the current state.
  void pmPopup();
  // Opens the layout menu at a global position (through the prompt interface).
  void PopupLayoutMenu(const QPoint& globalPos);

  QAction* miNew;
  QAction* miSetup;
  QAction* miArrange;
  QAction* miDelete;
  QMenu* miSingleImages;
  QAction* miAll;
  QAction* miNone;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TOverview;
  friend class TXPanel;
  std::unique_ptr<TOverview> MakeEntry(const std::string& name, bool isOverview);
  std::string NewSheetName() const;
  void Changed();
  void SingleImageClick(QAction* item);
  void miShowHideClick(bool show);
  void miNewClick();
  void miSetupClick();
  void miArrangeClick();
  void miDeleteClick();
  void ViewMenuAboutToShow(TOverview* entry);
  void ReadEntry(IXInifile& ini, const std::string& section, TOverview& entry);
  void WriteEntry(IXInifile& ini, const std::string& section, const TOverview& entry);
  void PlaceView(TOverlayImageView* view, QWidget* parent, const QRect& bounds);

  QTabWidget* pc_ = nullptr;
  QMenu* pm_ = nullptr;
  TViewList views_;
  TOverviewList entries_;
  TViewPosMatrix cells_;
  bool toolboxCaption_ = false;
  bool serviceMode_ = false;
  bool imageMode_ = false;
  bool cameraViewsOnTabs_ = true;
  bool updating_ = false;
  bool laying_ = false;
  bool relayoutPending_ = false;
  std::string helpPath_, helpTopic_;
};

}  // namespace zyl
