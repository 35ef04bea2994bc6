// The resampling page of the TemplateFinder3 frame: the tool's last resampled picture, in
// which the user marks a region to copy (and paste as a template), with its size and the
// resampling ratio in two status bars.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


#include "foundation/GrayBitmap.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

void TTemplateFinder3Config::BuildResamplingPage(QWidget* page, QVBoxLayout* layout) {
  auto* box = new QWidget(page);
  box->setObjectName("pnResampled");
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  const templateui::TResampledView view =
      templateui::BuildResampledView(box, v, "bAcquireResampled", {300, 240}, sbZoom, sbRatio);
  ResampledImage = view.Image;
  bAcquireResampled = view.Acquire;
  bCopySelection = view.CopySelection;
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
  sbRatio[1]->setText(templateui::RatioText(ratio));
  ShowSelection();
}

void TTemplateFinder3Config::CopySelectionClick() { ResampledImage->CopyToClipboard(true); }

void TTemplateFinder3Config::ShowSelection() { templateui::ShowResampledSelection(*ResampledImage, sbZoom); }

}  // namespace zyl
