#include "foundation/ui/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>

#include <cstring>
#include <set>

#include "foundation/BmpCodec.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

const QString kTextFormat = QStringLiteral("text/plain");

std::unique_ptr<QMimeData> CopyMime(const QMimeData* src) {
  auto out = std::make_unique<QMimeData>();
  if (!src) return out;
  for (const QString& f : src->formats()) {
    if (f == QLatin1String("application/x-qt-image")) continue;
    out->setData(f, src->data(f));
  }
  if (src->hasImage()) out->setImageData(src->imageData());
  return out;
}

}  // namespace

// ---- TClipboardAccess ----

TClipboardAccess::TClipboardAccess() : content_(CopyMime(QGuiApplication::clipboard()->mimeData())) {}

TClipboardAccess::~TClipboardAccess() { Close(); }

void TClipboardAccess::Empty() {
  content_ = std::make_unique<QMimeData>();
  changed_ = true;
}

bool TClipboardAccess::HasFormat(const QString& format) const { return content_->hasFormat(format); }

QByteArray TClipboardAccess::Data(const QString& format) const { return content_->data(format); }

void TClipboardAccess::SetData(const QString& format, const QByteArray& data) {
  content_->setData(format, data);
  changed_ = true;
}

QString TClipboardAccess::Text() const { return content_->hasText() ? content_->text() : QString(); }

void TClipboardAccess::SetText(const QString& text) {
  content_->setText(text);
  changed_ = true;
}

void TClipboardAccess::Close() {
  if (!changed_) return;
  changed_ = false;
  // The clipboard takes the data over; keep a copy for further use of this access.
  auto copy = CopyMime(content_.get());
  QGuiApplication::clipboard()->setMimeData(content_.release());
  content_ = std::move(copy);
}

// ---- blocks ----

bool PutClipboardBlock(TClipboardAccess& clip, const QString& format, const void* data,
                       size_t count) {
  if (!data && count) return false;
  clip.SetData(format, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(count)));
  return true;
}

bool GetClipboardBlock(const TClipboardAccess& clip, const QString& format, void* buffer,
                       size_t count) {
  if (!clip.HasFormat(format)) return false;
  const QByteArray d = clip.Data(format);
  if (static_cast<size_t>(d.size()) < count) return false;
  if (count) std::memcpy(buffer, d.constData(), count);
  return true;
}

// ---- text with info ----

bool ReadCustomTextInfo(CustomTextInfo& info) {
  TClipboardAccess clip;
  uint8_t raw[kCustomTextInfoSize];
  if (!GetClipboardBlock(clip, kCustomTextInfoFormat, raw, sizeof raw)) return false;
  info = *DecodeCustomTextInfo(raw, sizeof raw);
  return true;
}

void PutTextWithInfo(const CustomTextInfo& info, const std::string& text) {
  TClipboardAccess clip;
  clip.SetText(QString::fromStdString(text));
  const auto raw = EncodeCustomTextInfo(info);
  PutClipboardBlock(clip, kCustomTextInfoFormat, raw.data(), raw.size());
}

CustomTextInfo GetTextWithInfo(std::string& text) {
  TClipboardAccess clip;
  uint8_t raw[kCustomTextInfoSize];
  CustomTextInfo info;
  if (GetClipboardBlock(clip, kCustomTextInfoFormat, raw, sizeof raw)) {
    info = *DecodeCustomTextInfo(raw, sizeof raw);
  } else {
    info = MakeCustomTextInfo(0);
    info.ProcessId = 0;
  }
  text = clip.Text().toStdString();
  return info;
}

void PutPlainText(const std::string& text) {
  TClipboardAccess clip;
  clip.Empty();
  clip.SetText(QString::fromStdString(text));
}

void ClearClipboard() { QGuiApplication::clipboard()->clear(); }

// ---- bitmaps ----

bool ClipboardHasBitmap() {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  return m && (m->hasImage() || m->hasFormat(kBitmapStreamFormat));
}

bool CopyBitmapToClipboard(const TBitmap& bitmap) {
  TClipboardAccess clip;
  clip.Empty();
  std::vector<uint8_t> bytes;
  try {
    bytes = EncodeBmp(bitmap);
  } catch (const EBitmapError&) {
    return false;
  }
  const QByteArray stream(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QImage image;
  if (image.loadFromData(stream, "BMP")) clip.Content().setImageData(image);
  const bool ok = PutClipboardBlock(clip, kBitmapStreamFormat, bytes.data(), bytes.size());
  clip.Close();
  return ok;
}

std::unique_ptr<TBitmap> PasteBitmapFromClipboard() {
  TClipboardAccess clip;
  if (clip.HasFormat(kBitmapStreamFormat)) {
    const QByteArray d = clip.Data(kBitmapStreamFormat);
    if (d.isEmpty()) return nullptr;
    auto bmp = std::make_unique<TBitmap>();
    DecodeBmp(reinterpret_cast<const uint8_t*>(d.constData()), static_cast<size_t>(d.size()), *bmp);
    return bmp;
  }
  if (clip.Content().hasImage()) {
    const QImage image = qvariant_cast<QImage>(clip.Content().imageData());
    if (image.isNull()) return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) return nullptr;
    auto bmp = std::make_unique<TBitmap>();
    DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), *bmp);
    return bmp;
  }
  return nullptr;
}

std::unique_ptr<TBitmap> PasteBitmapFromClipboardChecked(QWidget* parent) {
  try {
    return PasteBitmapFromClipboard();
  } catch (const std::exception& e) {
    ShowError(QString("The bitmap on the clipboard cannot be read: %1").arg(QString::fromUtf8(e.what())), parent);
  }
  return nullptr;
}

// ---- clipboard monitor ----

TClipboardMonitor::TClipboardMonitor() {
  setObjectName("ClipboardMonitor");
  connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) subscribers_.Notify(this);
  });
}

TClipboardMonitor& ClipboardMonitor() {
  static QPointer<TClipboardMonitor> monitor;
  if (!monitor) {
    monitor = new TClipboardMonitor;
    // Freed with the application.
    monitor->setParent(QCoreApplication::instance());
  }
  return *monitor;
}

int SubscribeClipboardChange(const void* owner, TNotifyEvent callback, const void* code) {
  return ClipboardMonitor().Subscribers().Subscribe(owner, std::move(callback), code);
}

bool UnsubscribeClipboardChange(const void* owner, const void* code) {
  if (!QCoreApplication::instance()) return false;
  return ClipboardMonitor().Subscribers().Unsubscribe(owner, code);
}

// ---- keyboard hook ----

uint16_t VirtualKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint16_t>(0x70 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    default: return 0;
  }
}

namespace {

class TKeyboardHook : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->isAutoRepeat()) return false;
    const int key = ke->key();
    // One event travels up the parents and passes this filter once per receiver: a key counts
    // as pressed once until it is released.
    const bool released = type == QEvent::KeyRelease;
    const bool wasDown = down_.count(key) > 0;
    if (released) down_.erase(key);
    else down_.insert(key);
    if (released != wasDown) return false;
    TShiftState shift = 0;
    const auto mods = ke->modifiers();
    if (mods & Qt::ShiftModifier) shift |= ssShift;
    if (mods & Qt::AltModifier) shift |= ssAlt;
    if (mods & Qt::ControlModifier) shift |= ssCtrl;
    const auto buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    KeyboardSubscribers().DispatchKey(VirtualKeyOf(key), released, wasDown, shift);
    return false;  // the key always reaches its window
  }

 private:
  std::set<int> down_;
};

QPointer<TKeyboardHook>& Hook() {
  static QPointer<TKeyboardHook> hook;
  return hook;
}

void StartKeyboardHook() { InstallKeyboardHook(); }
Q_COREAPP_STARTUP_FUNCTION(StartKeyboardHook)

}  // namespace

bool InstallKeyboardHook() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (!Hook()) {
    Hook() = new TKeyboardHook(app);
    app->installEventFilter(Hook());
  }
  return true;
}

}  // namespace zyl
