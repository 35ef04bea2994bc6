// The image view frame with an image, overlays and a clipboard polygon, and its popup menu.
#include "Screenshots.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <cmath>
#include <memory>

#include "foundation/XBitmap.h"
#include "views/ui/OverlayImageView.h"

namespace {

using namespace zyl;

// A grey scene: a soft gradient with two bright discs and a dark bar.
TXBitmap* SceneBitmap() {
  static std::unique_ptr<TXBitmap> b;
  if (b) return b.get();
  b = std::make_unique<TXBitmap>("samples/scene.bmp");
  b->SetPixelFormat(pf8bit);
  b->SetSize(640, 480);
  b->SetPalette(CreateGrayPalette());
  for (int r = 0; r < 480; ++r)
    for (int c = 0; c < 640; ++c) {
      double v = 60 + 80.0 * c / 640 + 30.0 * r / 480;
      if (std::hypot(r - 200.0, c - 220.0) < 70) v = 210;
      if (std::hypot(r - 300.0, c - 460.0) < 45) v = 235;
      if (r > 380 && r < 410 && c > 120 && c < 520) v = 25;
      b->ScanLine(r)[c] = static_cast<uint8_t>(v);
    }
  return b.get();
}

TOverlay* ResultsOverlay() {
  static std::unique_ptr<TOverlay> o;
  if (o) return o.get();
  o = std::make_unique<TOverlay>("Blobs");  // kept by the fixture, only shown by the image
  o->SetVertexStyle(6, 0xFFFF, 5);
  o->AddMarker({200, 220}, 6, 0xFFFF, 6)->name = "Centre";
  o->AddMarker({300, 460}, 6, 0xFFFF, 6)->name = "Centre";
  o->SetPen(0, 0xFF8000, 2);
  o->AddBox({{130, 150}, {270, 290}})->name = "Box";
  o->AddLineMarker({{395, 120}, {0, 400}}, 15, 0, 1, 0xFF00FF, 4)->name = "Edge";
  o->textColor = 0xFFFF;
  o->AddText({110, 150}, "Blob 1: 15394 px")->name = "Label";
  return o.get();
}

ZYL_SCREENSHOT("TOverlayImageView", [] {
  auto* v = new TOverlayImageView;
  v->resize(720, 600);
  v->SetCaption("Camera 1");
  v->SetShowStatusBar(true);
  v->SetBitmap(SceneBitmap());
  v->AddOverlay(ResultsOverlay());
  v->OverlayImage()->SetClipboardText("[(60;420)(60;600)(160;600)(180;500)]");
  v->OverlayImage()->ZoomTo({{60, 80}, {440, 620}});
  v->UpdateStatus();
  return v;
});

ZYL_SCREENSHOT("TOverlayImagePopupMenu", []() -> QWidget* {
  auto* image = new TOverlayImageView;
  image->resize(400, 300);
  image->SetBitmap(SceneBitmap());
  image->AddOverlay(ResultsOverlay());
  TOverlayImageWidget* w = image->OverlayImage();
  w->OnEditOverlay = [](TOverlayImageWidget&, TOverlay*) {};
  w->AddReferenceSystem("Millimetres", nullptr, nullptr);
  w->SetClipboardText("{(10;10)(10;80)(60;50)}");
  image->show();
  QGuiApplication::processEvents();
  // A right press on the blob's centre prepares the menu as a click would.
  const XYf s = w->ImageToScreen({200, 220});
  QMenu* menu = w->PopupMenu();
  w->MouseDown(mbRight, ssRight, int(s.x), int(s.y));
  image->hide();
  // The menu owns the view from here, so the program frees both.
  menu->setParent(nullptr, Qt::Popup);
  image->setParent(menu);
  image->hide();
  return menu;
});

}  // namespace
