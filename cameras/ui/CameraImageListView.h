// The camera image list view: owns the camera image list and lets users add, edit, order
// and delete camera images, switch the list to simulation, set the image folder, change
// the simulation patterns' file type, restart the file sequences and open the folder.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class IXInifile;
class TCameraImage;
class TCameraImageList;
class TCameraList;

class TCameraImageListView : public QWidget {
  Q_OBJECT
 public:
  explicit TCameraImageListView(QWidget* parent = nullptr);
  ~TCameraImageListView() override;

  TCameraImageList& List() const { return *list_; }
  QString Caption() const;
  void SetCaption(const QString& caption);
  bool ShowCaption() const;
  void SetShowCaption(bool on);
  bool ShowButtons() const;
  void SetShowButtons(bool on);
  std::string FileRoot() const;
  void SetFileRoot(const std::string& root);
  bool Simulate() const;
  // Ticks the check box only; the list's file mode stays.
  void SetSimulate(bool on);
  bool EnableHistory = false;
  TCameraList* CameraList() const;
  void SetCameraList(TCameraList* cameras);
  int MaxCount() const;
  void SetMaxCount(int n);
  void SetHelp(const std::string& group, const std::string& topic);
  std::function<void(TCameraImageListView*)> OnChanged;
  void SetOnError(std::function<void(TCameraImage* sender, const std::string& text)> handler);

  void Update();
  TCameraImage* SelectedImage() const;
  void Select(const TCameraImage* image);
  int Count() const;
  TCameraImage* GetImage(int index) const;
  void AddDefaultImage();
  void ReadConfig(IXInifile& ini, const std::string& section);
  void WriteConfig(IXInifile& ini, const std::string& section);

  // The commands as the actions run them.
  void NewImage();
  void EditSelected();
  void MoveSelected(int delta);
  void DeleteSelected();
  void ToggleFileMode();
  void ChooseImageFolder();
  void ChooseFilter();
  void Explore();
  void ResetSelected();
  void ResetAll();
  void ShowFilename();
  // Where Folder and Explore start.
  QString StartFolder() const;

  QAction* Action(const QString& name) const;
  QTreeWidget* ListView() const { return listView_; }
  QCheckBox* SimulateBox() const { return simulate_; }
  void UpdateActions();

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QString& hint, void (TCameraImageListView::*slot)());
  void FillRow(QTreeWidgetItem* item, int index);
  std::vector<TCameraImage*> SelectedImages() const;
  void Changed();
  bool Help(const std::string& topic);

  std::unique_ptr<TCameraImageList> list_;
  QLabel* caption_;
  QWidget* buttons_;
  QCheckBox* simulate_;
  QTreeWidget* listView_;
  QMenu* pm_;
  std::vector<QAction*> actions_;
  QString filterChoice_ = ".jpg";
  std::string helpGroup_ = "Image";
  std::string helpTopic_ = "Default";
};

}  // namespace zyl
