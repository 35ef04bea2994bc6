// The resampling page of the TemplateFinder3 frame: the tool's last resampled picture, in
// which the user marks a region to copy (and paste as a template), with its size and the
// resampling ratio in two status bars.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/GrayBitmap.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

namespace {

// A status-bar row of sunken panels named <bar>Panel<i>.
QFrame* StatusBar(QWidget* parent, const char* name, int panels, std::vector<QLabel*>& out) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(name);
  bar->setFrameShape(QFrame::StyledPanel);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(2, 1, 2, 1);
  for (int i = 0; i < panels; ++i) {
    auto* l = new QLabel(bar);
    l->setObjectName(QString("%1Panel%2").arg(name).arg(i));
    l->setMinimumWidth(60);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    h->addWidget(l);
    out.push_back(l);
  }
  h->addStretch();
  return bar;
}

}  // namespace

void TTemplateFinder3Config::BuildResamplingPage(QWidget* page, QVBoxLayout* layout) {
  auto* box = new QWidget(page);
  box->setObjectName("pnResampled");
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  ResampledImage = new TOverlayImageWidget(box);
  ResampledImage->setObjectName("ResampledImage");
  ResampledImage->SetOptions(98);
  ResampledImage->setMinimumSize(300, 240);
  v->addWidget(ResampledImage, 1);
  auto* buttons = new QHBoxLayout;
  bAcquireResampled = new QPushButton("Acquire resampled picture", box);
  bAcquireResampled->setObjectName("bAcquireResampled");
  bCopySelection = new QPushButton("Copy selection to clipboard", box);
  bCopySelection->setObjectName("bCopySelection");
  buttons->addWidget(bAcquireResampled);
  buttons->addWidget(bCopySelection);
  buttons->addStretch();
  v->addLayout(buttons);
  v->addWidget(StatusBar(box, "sbZoom", 5, sbZoom));
  v->addWidget(StatusBar(box, "sbRatio", 2, sbRatio));
  layout->addWidget(box, 1);
  ResampledImage->OnRegionChanged = [this](TOverlayImage&, const Box2f&) { ShowSelection(); };
  connect(bAcquireResampled, &QPushButton::clicked, this, [this] { AcquireResampledClick(); });
  connect(bCopySelection, &QPushButton::clicked, this, [this] { CopySelectionClick(); });
  ShowSelection();
}

void TTemplateFinder3Config::AcquireResampledClick() {
  Changed();  // the dialog applies and runs the tool
  const TTemplateFinder3* t = Finder();
  ResampledImage->SetBitmap(nullptr);
  resampled_.reset();
  if (t && t->ResampledPicture()) resampled_ = ArrayToBitmap(t->ResampledPicture());
  ResampledImage->SetBitmap(resampled_.get());
  UpdatePixelSize();
  const float ratio = t ? t->ResampleRatio : 0.0f;
  sbRatio[1]->setText(ratio != 0 ? QString::asprintf("%.1f : 1", ratio) : QString("? : 1"));
  ShowSelection();
}

void TTemplateFinder3Config::CopySelectionClick() { ResampledImage->CopyToClipboard(true); }

void TTemplateFinder3Config::ShowSelection() {
  if (ResampledImage->IsEmpty()) {
    sbZoom[1]->clear();
    sbZoom[4]->clear();
    return;
  }
  const TBitmap* b = ResampledImage->Bitmap();
  sbZoom[1]->setText(QString("%1x%2").arg(b->Height()).arg(b->Width()));
  const Box2f& r = ResampledImage->GetRegion();
  sbZoom[4]->setText(QString("%1x%2").arg(std::lround(r.max.x - r.min.x)).arg(std::lround(r.max.y - r.min.y)));
}

}  // namespace zyl
