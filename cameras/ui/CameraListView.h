// The camera list view: owns the camera list and lets users add, edit, order, reset,
// flush, calibrate, export and import cameras and pick their drivers.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class IXInifile;
class TCamera;
class TCameraList;

// Only pointers, references and one unique_ptr to the forward-declared classes appear here, so
// this header needs none of their definitions. The destructor must still be defined where
// TCameraList is complete, because list_ deletes it there.
class TCameraListView : public QWidget {
  Q_OBJECT
 public:
  explicit TCameraListView(QWidget* parent = nullptr);
  // Closes every port and frees the list.
  ~TCameraListView() override;

  // The reference stays valid only as long as the view, which owns the list.
  TCameraList& List() const { return *list_; }
  // Calls nest through the counter, so each BeginUpdate needs its own EndUpdate.
  void BeginUpdate() { ++updates_; }
  void EndUpdate();
  void Update();
  TCamera* SelectedCamera() const;
  void SelectCamera(const TCamera* camera);
  int Count() const;
  bool GetShowButtons() const;
  void SetShowButtons(bool on);
  void SetHelp(const std::string& group, const std::string& topic);
  void SetOnError(std::function<void(TCamera*, const std::string&)> handler);
  void AddDefaultCamera();
  std::string CalibrationSection(const TCamera* camera) const;
  void ReadConfig(IXInifile& ini, const std::string& section);
  void WriteConfig(IXInifile& ini, const std::string& section);

  // These three callbacks start empty, and calling an empty std::function throws, so test one
  // before calling it.
  std::function<void(TCameraListView*)> OnChanged;
  std::function<void(TCamera*)> OnCameraChange;
  std::function<void(TCameraListView*)> OnDriverChanged;

  // The commands as the actions run them.
  void NewCamera();
  void EditSelected();
  void PropertiesSelected();
  void CalibrateSelected();
  void MoveSelected(int delta);
  void DeleteSelected();
  void ResetSelected();
  void ResetAll();
  void ChooseDriver();
  void Export();
  void Import();

  QAction* Action(const QString& name) const;
  QTreeWidget* ListView() const { return listView_; }
  QMenu* PopupMenu() const { return pm_; }
  void UpdateActions();

 private:
  // The slot type takes no arguments, so MoveSelected, which needs a delta, cannot be passed here
  // directly.
  QAction* MakeAction(const char* name, const QString& caption, void (TCameraListView::*slot)());
  void FillRow(QTreeWidgetItem* item, int index);
  void Changed();
  bool Help(const std::string& topic);

  std::unique_ptr<TCameraList> list_;
  // These three pointers have no initializer, so the constructor must set them before any method
  // reads them.
  QTreeWidget* listView_;
  QWidget* buttons_;
  QMenu* pm_;
  std::vector<QAction*> actions_;
  int updates_ = 0;
  std::string helpGroup_ = "Camera";
  std::string helpTopic_ = "Default";
};

}  // namespace zyl
