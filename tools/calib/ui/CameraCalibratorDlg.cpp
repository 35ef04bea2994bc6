/*
 * Runs the dialog in which a camera calibrator is set up against a live or loaded picture.
 * Pictures reach input_ from the caller, a file or the camera, and Update() then rebuilds the
 * view: either input_ with the overlays and coordinate systems of the active tools, or output_,
 * the result of running the calibrator on input_. Check boxes and the tool dialogs write straight
 * into the calibrator and call Update() again. While it exists, the dialog borrows the camera's
 * grab-done handler and the tools' overlay lookup, and its destructor gives both back. One tool
 * dialog can be open at a time, held in toolDlg_ with its tool in toolDlgTool_.
 */
#include "foundation/XBitmap.h"
#include "tools/calib/ui/CameraCalibratorDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cameras/Camera.h"
#include "checker/CheckerClassList.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/RadioGroup.h"
#include "tools/calib/CameraCalibrator.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"
#include "views/OverlayImage.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

namespace {

}  // namespace

// When set, ConfigureClick() calls this instead of CreateCalibToolFrameDlg(), so another dialog
// can be put in its place.
TCameraCalibratorDlg::TToolDialogFactory TCameraCalibratorDlg::ToolDialogFactory;

namespace {

const char* const kPictureFilter = "Bitmap Files (*.bmp);;JPEG Files (*.jpg);;All Files (*)";
// Update() hands one of these to the image widget, depending on whether the input or the output is
// shown.
constexpr uint16_t kInputOptions = 359, kOutputOptions = 70;

// Ties a button to an action: a click triggers the action, and the button's enabled state follows
// it through changed(). UpdateActions() therefore only has to switch the actions. The caption is
// copied once, so a later change of the action's text does not reach the button.
QPushButton* ActionButton(QWidget* parent, QAction* action, const char* name) {
  auto* b = new QPushButton(action->text(), parent);
  b->setObjectName(name);
  QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
  return b;
}

}  // namespace

// The calibrator is kept by reference and must outlive the dialog. It must also hold at least
// three tools, because indexes 0 to 2 are used here without a check.
TCameraCalibratorDlg::TCameraCalibratorDlg(TCameraCalibrator& calibrator, const TXBitmap* image, THelpHandler help,
                                           QWidget* parent)
    : QDialog(parent), calibrator_(calibrator), input_(std::make_unique<TXBitmap>()), help_(std::move(help)) {
  setObjectName("TCameraCalibratorDlg");
  setWindowTitle("Camera Calibration");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // A null image is allowed and leaves input_ as the newly built bitmap.
  if (image) input_->Assign(*image);

  auto* root = new QHBoxLayout(this);
  View = new TOverlayImageView(this);
  View->setObjectName("View");
  View->SetShowCaption(false);
  View->SetShowStatusBar(true);
  View->OverlayImage()->SetShowInfo(true);
  View->setMinimumSize(480, 360);
  root->addWidget(View, 1);
  auto* side = new QVBoxLayout;
  root->addLayout(side);

  auto makeAction = [this](const char* name, const char* caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    addAction(a);
    return a;
  };
  aImageGrab = makeAction("aImageGrab", "Grab");
  aImageLoad = makeAction("aImageLoad", "Load");
  aImageSave = makeAction("aImageSave", "Save");
  aHelp = makeAction("aHelp", "Help");
  aSetROI = makeAction("aSetROI", "Set ROI");
  aSetROI->setShortcut(QKeySequence("Ctrl+Z"));
  aSetROI->setShortcutContext(Qt::WindowShortcut);

  auto* gbCalibration = new QGroupBox("Calibration", this);
  gbCalibration->setObjectName("gbCalibration");
  auto* gc = new QVBoxLayout(gbCalibration);
  cbActive = new QCheckBox("Active", gbCalibration);
  cbActive->setObjectName("cbActive");
  rbShowInput = new QRadioButton("Show input", gbCalibration);
  rbShowInput->setObjectName("rbShowInput");
  rbShowInput->setChecked(true);
  rbShowOutput = new QRadioButton("Show output", gbCalibration);
  rbShowOutput->setObjectName("rbShowOutput");
  gc->addWidget(cbActive);
  gc->addWidget(rbShowInput);
  gc->addWidget(rbShowOutput);
  side->addWidget(gbCalibration);

  auto* gbInput = new QGroupBox("Image input", this);
  gbInput->setObjectName("gbImageInput");
  auto* gi = new QGridLayout(gbInput);
  bGrab = ActionButton(gbInput, aImageGrab, "bGrab");
  bLoad = ActionButton(gbInput, aImageLoad, "bLoad");
  bSave = ActionButton(gbInput, aImageSave, "bSave");
  cbLive = new QCheckBox("Live", gbInput);
  cbLive->setObjectName("cbLive");
  gi->addWidget(bGrab, 0, 0);
  gi->addWidget(cbLive, 0, 1);
  gi->addWidget(bLoad, 1, 0);
  gi->addWidget(bSave, 1, 1);
  side->addWidget(gbInput);

  auto* gbConfig = new QGroupBox("Configuration", this);
  gbConfig->setObjectName("gbConfiguration");
  auto* gf = new QGridLayout(gbConfig);
  // The five arrays run in parallel, and the index is also the tool's index in
  // calibrator_.Tools(). Row 1, for example, is the external reference: its box switches
  // GetTool(1) and its button calls ConfigureClick(1). Reordering the rows means reordering the
  // tools too.
  const char* names[3] = {"cbCalibrator", "cbExternalReference", "cbResampler"};
  const char* captions[3] = {"Calibrator", "External reference", "Resampler"};
  const char* buttons[3] = {"bCalibratorConfig", "bExternalReferenceConfig", "bResamplerConfig"};
  QCheckBox** boxes[3] = {&cbCalibrator, &cbExternalReference, &cbResampler};
  QPushButton** configs[3] = {&bCalibratorConfig, &bExternalReferenceConfig, &bResamplerConfig};
  for (int i = 0; i < 3; ++i) {
    *boxes[i] = new QCheckBox(captions[i], gbConfig);
    (*boxes[i])->setObjectName(names[i]);
    (*boxes[i])->setProperty("Tag", i);
    *configs[i] = new QPushButton("Configure", gbConfig);
    (*configs[i])->setObjectName(buttons[i]);
    (*configs[i])->setProperty("Tag", i);
    gf->addWidget(*boxes[i], i, 0);
    gf->addWidget(*configs[i], i, 1);
    QCheckBox* box = *boxes[i];
    // clicked() fires for the user but not for setChecked(), so filling the boxes from the tools
    // further down neither writes back nor triggers an Update().
    connect(box, &QCheckBox::clicked, this, [this, box, i](bool on) {
      (void)box;
      calibrator_.Tools().GetTool(i)->SetActive(on);
      Update();
    });
    connect(*configs[i], &QPushButton::clicked, this, [this, i] { ConfigureClick(i); });
  }
  side->addWidget(gbConfig);
  side->addStretch(1);
  auto* closeRow = new QHBoxLayout;
  bHelp = ActionButton(this, aHelp, "bHelp");
  bClose = new QPushButton("Close", this);
  bClose->setObjectName("bClose");
  closeRow->addWidget(bHelp);
  closeRow->addWidget(bClose);
  side->addLayout(closeRow);

  connect(bClose, &QPushButton::clicked, this, [this] { done(1); });
  connect(cbActive, &QCheckBox::clicked, this, [this](bool on) {
    calibrator_.Active = on;
    Update();
  });
  // The two radio buttons exclude each other, so toggled() of this one reports a switch in either
  // direction. It is connected after setChecked(true) above, which keeps Update() from running
  // while the dialog is half built.
  connect(rbShowInput, &QRadioButton::toggled, this, [this] { Update(); });
  // Ticking Live only requests the first picture; CameraImage() asks for each following one.
  connect(cbLive, &QCheckBox::clicked, this, [this](bool on) {
    if (on) aImageGrab->trigger();
  });
  connect(aImageGrab, &QAction::triggered, this, [this] { aImageGrabExecute(); });
  connect(aImageLoad, &QAction::triggered, this, [this] { aImageLoadExecute(); });
  connect(aImageSave, &QAction::triggered, this, [this] { aImageSaveExecute(); });
  connect(aHelp, &QAction::triggered, this, [this] { aHelpExecute(); });
  connect(aSetROI, &QAction::triggered, this, [this] { aSetROIExecute(); });

  cbActive->setChecked(calibrator_.Active);
  for (int i = 0; i < 3; ++i) (*boxes[i])->setChecked(calibrator_.Tools().GetTool(i)->GetActive());
  if (TCamera* camera = calibrator_.Camera()) {
    savedGrabDone_ = camera->GetOnGrabDone();
    hooked_ = true;
    // The call is posted to qApp, not to the dialog, since the dialog may be gone when the camera
    // reports. The guarded pointer is tested inside the queued call, on the thread that also
    // destroys the dialog, so a late picture is dropped.
    QPointer<TCameraCalibratorDlg> self(this);
    camera->SetOnGrabDone([self](TCamera* c) {
      // From the camera's thread: only a queued call reaches the dialog.
      QMetaObject::invokeMethod(
          qApp, [self, c] {
            if (self) self->CameraImage(c);
          },
          Qt::QueuedConnection);
    });
  }
  // The calibrator's tools paste and copy their regions through this view.
  savedGetOverlayImage_ = calibrator_.Tools().OnGetOverlayImage;
  calibrator_.Tools().OnGetOverlayImage = [this](TChecker&, int) -> TOverlayImage* { return View->OverlayImage(); };
  Update();
  adjustSize();
  if (QScreen* s = QApplication::primaryScreen()) {
    const QRect g = s->availableGeometry();
    // Centres the dialog but never places it left of or above the usable screen area. With a
    // screen from 0 to 999 and a dialog 1200 wide, 499 - 600 gives -101, and the left edge becomes
    // 0.
    move(std::max(g.left(), g.center().x() - width() / 2), std::max(g.top(), g.center().y() - height() / 2));
  }
}

// The tool dialog goes first, as its Apply handler calls back into this object. The view must let
// go of its bitmap here: input_ and output_ are members and are destroyed before the child
// widgets, which would leave the view with a dangling pointer.
TCameraCalibratorDlg::~TCameraCalibratorDlg() {
  toolDlg_.reset();
  calibrator_.Tools().OnGetOverlayImage = savedGetOverlayImage_;
  if (hooked_ && calibrator_.Camera()) calibrator_.Camera()->SetOnGrabDone(savedGrabDone_);
  View->OverlayImage()->ClearOverlays();
  View->SetBitmap(nullptr);
}

// Picks the coordinate system the view reports in. With a tool dialog open it is the one that tool
// refers to, or "Pixels" if it has no reference. Otherwise the highest active index wins: with
// tools 0 and 1 active and 2 off, the name of tool 1 is taken. A name the view does not know
// leaves the selection unchanged.
void TCameraCalibratorDlg::SelectShownReferenceSystem() {
  std::string name;
  if (toolDlg_ && toolDlgTool_) {
    TCustomCheckerTool* ref = toolDlgTool_->Reference();
    name = ref ? ref->GetName() : "Pixels";
  } else {
    for (int i = 2; i >= 0 && name.empty(); --i)
      if (calibrator_.Tools().GetTool(i)->GetActive()) name = calibrator_.Tools().GetTool(i)->GetName();
  }
  if (name.empty()) return;
  const auto names = View->OverlayImage()->ReferenceSystemNames();
  if (std::find(names.begin(), names.end(), name) != names.end()) View->OverlayImage()->SetReferenceSystem(name);
}

void TCameraCalibratorDlg::Update() {
  TOverlayImageWidget* img = View->OverlayImage();
  // Everything the view took from the last run is removed before output_ is freed, because the
  // view holds only a raw pointer to that bitmap.
  img->ClearReferenceSystems();
  img->ClearOverlays();
  img->SetBitmap(nullptr);
  output_.reset();
  // Links the tools again before their overlays, reference systems or results are used, since an
  // active flag may have changed since the last call.
  calibrator_.LinkTools();
  if (rbShowInput->isChecked()) {
    img->SetOptions(kInputOptions);
    View->SetBitmap(input_.get());
    TChecker& tools = calibrator_.Tools();
    for (int i = 0; i < tools.Count(); ++i) {
      TCustomCheckerTool* tool = tools.GetTool(i);
      if (!tool->GetActive()) continue;
      // Tools that are not visual, or that return no overlay, add nothing to the picture but still
      // get a reference system below.
      if (auto* visual = dynamic_cast<TVisualCheckerTool*>(tool))
        if (auto o = visual->SharedOverlay()) img->AddOverlay(std::shared_ptr<TOverlay>(std::move(o)));
      // A tool that provides no system of its own (the resampler) works in its incoming one.
      const bool own = tool->ProvidedReferenceKinds.Kind2D;
      QPointer<TCameraCalibratorDlg> self(this);
      // The two callbacks convert a point in place, first from pixels to the tool's system, then
      // back. They must use the same `own` choice to stay inverse to each other. If the dialog is
      // gone or the output is shown, the point stays in pixels.
      img->AddReferenceSystem(
          tool->GetName(),
          [self, tool, own](TOverlayImageWidget&, const std::string&, XYf& p) {
            if (!self || self->rbShowOutput->isChecked()) return;
            p = own ? PixToChildPoint(*tool, GlobalArrState, p) : PixToLocalPoint(*tool, GlobalArrState, p);
          },
          [self, tool, own](TOverlayImageWidget&, const std::string&, XYf& p) {
            if (!self || self->rbShowOutput->isChecked()) return;
            p = own ? ChildToPixPoint(*tool, GlobalArrState, p) : LocalToPixPoint(*tool, GlobalArrState, p);
          });
    }
    SelectShownReferenceSystem();
  } else {
    img->SetOptions(kOutputOptions);
    // Clears the clipboard text only if the widget reports it as its own, so text copied elsewhere
    // survives.
    if (img->IsOwnClipboardText()) img->SetClipboardText("");
    try {
      // If processing throws, output_ is still null from the reset above, and the view ends up
      // empty after the error message instead of showing an old result.
      output_ = calibrator_.Process(*input_);
    } catch (const std::exception& e) {
      ShowError(e.what(), this);
    }
    View->SetBitmap(output_.get());
  }
  // Comes last because the Save action depends on whether input_ holds a picture.
  UpdateActions();
}

void TCameraCalibratorDlg::UpdateActions() {
  const bool input = rbShowInput->isChecked();
  aImageGrab->setEnabled(calibrator_.Camera() != nullptr);
  aImageLoad->setEnabled(input);
  aImageSave->setEnabled(input && !input_->Empty());
  aHelp->setEnabled(static_cast<bool>(help_));
  aSetROI->setEnabled(toolDlg_ != nullptr);
}

// Reached through the queued call set up in the constructor. If the camera delivers no bitmap, the
// previous input stays.
void TCameraCalibratorDlg::CameraImage(TCamera* camera) {
  if (!camera) return;
  std::unique_ptr<TXBitmap> b = camera->GetBitmap(true);
  if (b) input_->Assign(*b);
  Update();
  // Live mode is a loop of single grabs: the next one is requested only after this picture has
  // been processed and shown, so pictures do not pile up behind a slow calibration. Unticking Live
  // ends the loop here.
  if (cbLive->isChecked()) aImageGrab->trigger();
}

void TCameraCalibratorDlg::aImageGrabExecute() {
  // Only starts the grab; the picture arrives through the grab-done handler and CameraImage().
  if (TCamera* camera = calibrator_.Camera()) camera->Grab();
}

void TCameraCalibratorDlg::aImageLoadExecute() {
  if (!rbShowInput->isChecked()) return;
  const QString name = ZylPrompt().OpenPictureName("Load", QString(), kPictureFilter, this);
  if (name.isEmpty()) return;
  try {
    input_->LoadFromFile(name.toStdString());
    // Set after the load, so a file that fails to load does not change the name that Save
    // proposes.
    input_->Name = name.toStdString();
  } catch (const std::exception& e) {
    ShowError(e.what(), this);
  }
  Update();
}

void TCameraCalibratorDlg::aImageSaveExecute() {
  if (!rbShowInput->isChecked() || input_->Empty()) return;
  QString name = ZylPrompt().SavePictureName("Save", QString::fromStdString(input_->Name), kPictureFilter, this);
  if (name.isEmpty()) return;
  // A name without an extension gets one: "plate" becomes "plate.bmp", while "plate.jpg" is kept.
  if (QFileInfo(name).suffix().isEmpty()) name += ".bmp";
  try {
    input_->SaveToFile(name.toStdString());
  } catch (const std::exception& e) {
    ShowError(e.what(), this);
  }
  Update();
}

void TCameraCalibratorDlg::aHelpExecute() {
  if (help_) help_("Camera Calibration");
}

void TCameraCalibratorDlg::ConfigureClick(int tag) {
  // A second click is ignored while a tool dialog is open, as toolDlg_ and toolDlgTool_ can
  // describe only one.
  if (toolDlg_ || tag < 0 || tag >= calibrator_.Tools().Count()) return;
  TCustomCheckerTool& tool = *calibrator_.Tools().GetTool(tag);
  auto onApply = [this] { Update(); };
  toolDlg_ = ToolDialogFactory ? ToolDialogFactory(this, tool, onApply) : CreateCalibToolFrameDlg(this, tool, onApply);
  if (!toolDlg_) return;
  toolDlgTool_ = &tool;
  QDialog* dlg = toolDlg_.get();
  SelectShownReferenceSystem();
  // finished() is emitted by the dialog that ToolDialogClosed() deletes. Queuing the call lets the
  // dialog return from its own signal before it is destroyed.
  connect(dlg, &QDialog::finished, this, [this] {
    QMetaObject::invokeMethod(this, [this] { ToolDialogClosed(); }, Qt::QueuedConnection);
  });
  dlg->show();
  dlg->move(geometry().center() - dlg->rect().center());
  UpdateActions();
}

void TCameraCalibratorDlg::ToolDialogClosed() {
  toolDlg_.reset();
  toolDlgTool_ = nullptr;
  // With toolDlgTool_ cleared, this falls back to the system of the last active tool.
  SelectShownReferenceSystem();
  UpdateActions();
}

// Gives the region from the clipboard to the tool being configured. The points are turned into a
// text command and run by the tool itself, so the region takes the same path as any other SET
// command.
void TCameraCalibratorDlg::aSetROIExecute() {
  if (!toolDlg_ || !toolDlgTool_) return;
  TCustomCheckerTool& tool = *toolDlgTool_;
  int kind = 0;
  XYfArr points;
  if (!tool.PasteRoiPoints(kind, points) || points.empty()) return;
  const std::string text = "SET;OBJECT=ROI;VALUE=" + XYfArrToStr(points, kind, 5);
  TZylCmd cmd(text);
  std::string answer;
  // The clipboard is emptied only when the tool accepted the command; after a refusal the region
  // is still there for another try.
  if (tool.ExecuteCmd(cmd, answer))
    if (QClipboard* c = QApplication::clipboard()) c->clear();
}

// Builds a dialog around the tool's own configuration frame. The caller owns the result, and the
// tool must outlive it because the frame works on it.
std::unique_ptr<QDialog> CreateCalibToolFrameDlg(QWidget* owner, TCustomCheckerTool& tool, std::function<void()> onApply) {
  auto dlg = std::make_unique<QDialog>(owner);
  dlg->setObjectName("TCalibToolFrameDlg");
  dlg->setWindowTitle(QString::fromStdString(tool.GetName()));
  auto* lay = new QVBoxLayout(dlg.get());
  TConfigFrameFactory factory = CheckerClassList().FindConfigFrameFor(tool);
  QWidget* w = factory ? factory(tool, dlg.get()) : nullptr;
  auto* frame = dynamic_cast<TCustomCheckerToolConfig*>(w);
  if (!frame) {
    // The factory may have returned a widget of another type; it is removed before the plain frame
    // takes its place. Deleting null is harmless when there was no factory.
    delete w;
    frame = new TCustomCheckerToolConfig(dlg.get());
  }
  frame->ToolToControls(tool);
  const int general = frame->PageControl()->indexOf(frame->tsGeneral);
  if (general >= 0) {
    frame->PageControl()->setTabVisible(general, false);
    if (frame->PageControl()->currentIndex() == general) frame->PageControl()->setCurrentIndex(general + 1);
  }
  lay->addWidget(frame, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The buttons of the tool configuration dialog, in its order.
  auto* ok = new QPushButton("&OK", dlg.get());
  ok->setObjectName("bOK");
  auto* cancel = new QPushButton("&Cancel", dlg.get());
  cancel->setObjectName("bClose");
  auto* apply = new QPushButton("&Apply", dlg.get());
  apply->setObjectName("bApply");
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(apply);
  lay->addLayout(row);
  QDialog* d = dlg.get();
  // Shared by Apply and OK. Validation runs before anything is written, so input it rejects by
  // throwing leaves the tool as it was. After a successful write the owner is told first, then the
  // frame is refreshed. The result tells OK whether it may close.
  auto doApply = [d, frame, onApply]() {
    try {
      frame->ValidateControls();
      frame->ControlsToTool();
    } catch (const std::exception& e) {
      ShowError(QString("Configuration Error !\n") + e.what(), d);
      return false;
    }
    if (onApply) onApply();
    frame->Update();
    return true;
  };
  QObject::connect(apply, &QPushButton::clicked, d, doApply);
  QObject::connect(ok, &QPushButton::clicked, d, [d, doApply] {
    // After a failed apply the dialog stays open, so the user can correct the entries.
    if (doApply()) d->accept();
  });
  // Cancel just closes: values already written by Apply stay in the tool.
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return dlg;
}

std::unique_ptr<TCameraCalibratorDlg> CreateCameraCalibratorDlg(TCameraCalibrator& calibrator, const TXBitmap* image,
                                                                const THelpHandler& help, QWidget* parent) {
  return std::make_unique<TCameraCalibratorDlg>(calibrator, image, help, parent);
}

bool EditCameraCalibrator(TCameraCalibrator& calibrator, QWidget* owner, TXBitmap* image, const THelpHandler& help) {
  (void)owner;  // the dialog stays on top of every window
  std::unique_ptr<TCameraCalibratorDlg> dlg = CreateCameraCalibratorDlg(calibrator, image, help, nullptr);
  // The dialog object outlives its execution, so the check boxes can still be read below.
  ZylPrompt().ExecDialog(*dlg);
  calibrator.Active = dlg->cbActive->isChecked();
  QCheckBox* boxes[3] = {dlg->cbCalibrator, dlg->cbExternalReference, dlg->cbResampler};
  for (int i = 0; i < 3; ++i) calibrator.Tools().GetTool(i)->SetActive(boxes[i]->isChecked());
  // The active flags were just written again from the boxes, so the tools are linked once more to
  // match them before the caller goes on.
  calibrator.LinkTools();
  return true;
}

}  // namespace zyl
