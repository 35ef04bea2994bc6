#include "control/ui/ImgViewQt.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "control/ui/AboutDlg.h"
#include "foundation/MainThread.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

const char* const kTabCaptions[4] = {"Image", "Scripts", "Camera", "Misc"};

}  // namespace

void InstallQtMainThreadPoster() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  SetMainThread();
  SetMainThreadPoster([](MainThreadTask task) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  });
}

QImage BitmapToQImage(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  const int w = bitmap.Width(), h = bitmap.Height();
  QImage img;
  switch (bitmap.PixelFormat()) {
    case pf8bit: {
      img = QImage(w, h, QImage::Format_Indexed8);
      QList<QRgb> colors(256);
      const TPalette* pal = bitmap.Palette();
      for (int i = 0; i < 256; ++i) {
        if (pal && i < static_cast<int>(pal->entries.size())) {
          const auto& e = pal->entries[static_cast<size_t>(i)];
          colors[i] = qRgb(e.peRed, e.peGreen, e.peBlue);
        } else {
          colors[i] = qRgb(i, i, i);
        }
      }
      img.setColorTable(colors);
      for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), bitmap.ScanLine(y), static_cast<size_t>(w));
      break;
    }
    case pf24bit:
      img = QImage(w, h, QImage::Format_RGB888);
      for (int y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.ScanLine(y);
        uint8_t* d = img.scanLine(y);
        for (int x = 0; x < w; ++x) {  // stored blue, green, red
          d[3 * x] = s[3 * x + 2];
          d[3 * x + 1] = s[3 * x + 1];
          d[3 * x + 2] = s[3 * x];
        }
      }
      break;
    case pf32bit:
    case pfDevice:
      img = QImage(w, h, QImage::Format_RGB32);
      for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), bitmap.ScanLine(y), static_cast<size_t>(w) * 4);
      break;
    default:
      img = QImage(w, h, QImage::Format_RGB32);
      img.fill(Qt::gray);
      break;
  }
  return img;
}

// ---- image area ----

TImgViewImages::TImgViewImages(TImgViewQt& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName("ImageView");
  setMinimumSize(160, 120);
  setAutoFillBackground(false);
}

void TImgViewImages::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
  int n = frame_.ViewCount();
  if (n <= 0) return;
  const int captionH = fontMetrics().height() + 4;
  const int cellW = width() / n;
  for (int i = 0; i < n; ++i) {
    const auto& v = frame_.View(i);
    QRect cell(i * cellW + 2, 2, cellW - 4, height() - 4);
    QRect imageRect = cell.adjusted(0, captionH, 0, 0);
    if (v.Bitmap && !v.Bitmap->Empty()) {
      QImage img = BitmapToQImage(*v.Bitmap);
      QSize s = img.size().scaled(imageRect.size(), Qt::KeepAspectRatio);
      QRect target(imageRect.topLeft() +
                       QPoint((imageRect.width() - s.width()) / 2, (imageRect.height() - s.height()) / 2),
                   s);
      p.drawImage(target, img);
    }
    p.setPen(Qt::white);
    p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(v.Caption));
  }
}

// ---- frame widget ----

TImgViewWidget::TImgViewWidget(TImgViewQt& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName("ImgView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tb_ = new QToolBar(this);
  tb_->setObjectName("tb");
  aSnapshot_ = tb_->addAction("Snapshot");
  aSnapshot_->setObjectName("aSnapshot");
  aSnapshot_->setToolTip("acquire image");
  aLiveVideo_ = tb_->addAction("Live Video");
  aLiveVideo_->setObjectName("aLiveVideo");
  aLiveVideo_->setToolTip("live video");
  aLiveVideo_->setCheckable(true);
  layout->addWidget(tb_);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("TabCtrl");
  layout->addWidget(tabs_);
  images_ = new TImgViewImages(frame_, this);
  layout->addWidget(images_, 1);
  sb_ = new QLabel(this);
  sb_->setObjectName("sb");
  sb_->setFrameShape(QFrame::StyledPanel);
  sb_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(sb_);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { UpdateFromFrame(); });
  connect(aSnapshot_, &QAction::triggered, this, [this] {
    frame_.Snapshot();
    UpdateFromFrame();
  });
  connect(aLiveVideo_, &QAction::triggered, this, [this](bool on) {
    frame_.SetLiveVideo(on);
    UpdateFromFrame();
  });
  UpdateFromFrame();
}

void TImgViewWidget::UpdateFromFrame() {
  tb_->setVisible(frame_.ToolbarVisible());
  sb_->setVisible(frame_.StatusbarVisible());
  aSnapshot_->setEnabled(frame_.SnapshotEnabled());
  if (aLiveVideo_->isChecked() != frame_.GetLiveVideo()) aLiveVideo_->setChecked(frame_.GetLiveVideo());
  int mask = frame_.GetTabMask();
  QStringList wanted;
  for (int bit = 0; bit < 4; ++bit)
    if (mask & (1 << bit)) wanted << kTabCaptions[bit];
  QStringList present;
  for (int i = 0; i < tabs_->count(); ++i) present << tabs_->tabText(i);
  if (present != wanted) {
    QSignalBlocker block(tabs_);
    while (tabs_->count()) tabs_->removeTab(0);
    for (const auto& c : wanted) tabs_->addTab(c);
  }
  // With fewer than two tabs the pages sit on the frame itself; a page shows while its
  // tab is the selected one (none without tabs).
  tabs_->setVisible(wanted.size() >= 2);
  images_->setVisible(tabs_->currentIndex() >= 0 && tabs_->tabText(tabs_->currentIndex()) == "Image");
  images_->update();
}

void TImgViewWidget::ShowStatus(const QString& text) { sb_->setText(text); }

// ---- frame ----

TImgViewQt::TImgViewQt(std::string moduleName) : TImgViewCore(std::move(moduleName)) {
  InstallQtMainThreadPoster();
  simTimer_ = std::make_unique<QTimer>();
  simTimer_->setSingleShot(true);
  QObject::connect(simTimer_.get(), &QTimer::timeout, [this] {
    SimTimerFired();
    Refresh();
  });
  OnConfirm = [this](const std::string& text) {
    return ZylPrompt().MessageDlg(QString::fromStdString(text), TMsgDlgType::mtConfirmation, mbYesNo,
                                  widget_.data()) == mrYes;
  };
  OnViewsChanged = [this] { Refresh(); };
  OnStatusText = [this](const std::string& text) {
    if (widget_) widget_->ShowStatus(QString::fromStdString(text));
  };
}

TImgViewQt::~TImgViewQt() {
  OnViewsChanged = nullptr;
  OnStatusText = nullptr;
  simTimer_->stop();
  delete widget_.data();
}

QWidget* TImgViewQt::Widget(QWidget* parent) {
  if (!widget_) {
    widget_ = new TImgViewWidget(*this, parent);
    widget_->setEnabled(GetEnabled());
  } else if (parent && widget_->parentWidget() != parent) {
    widget_->setParent(parent);
  }
  return widget_;
}

bool TImgViewQt::GetActive() { return widget_ && widget_->isActiveWindow(); }

void TImgViewQt::SetVisible(bool on) {
  TImgViewCore::SetVisible(on);
  if (widget_) widget_->setVisible(on);
}

void TImgViewQt::SetEnabled(bool on) {
  TImgViewCore::SetEnabled(on);
  if (widget_) widget_->setEnabled(on);
}

void TImgViewQt::ShowAbout() { zyl::ShowAbout(widget_.data()); }

void TImgViewQt::Snapshot() {
  TImgViewCore::Snapshot();
  Refresh();
}

void TImgViewQt::SetLiveVideo(bool on) {
  TImgViewCore::SetLiveVideo(on);
  Refresh();
}

void TImgViewQt::EnableSimTimer(bool on) {
  TImgViewCore::EnableSimTimer(on);
  if (on) simTimer_->start(LiveVideoInterval());
  else simTimer_->stop();
  Refresh();
}

void TImgViewQt::TabMaskChanged() { Refresh(); }

void TImgViewQt::Refresh() {
  if (widget_) widget_->UpdateFromFrame();
}

}  // namespace zyl
