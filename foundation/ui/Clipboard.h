// The system clipboard: private formats beside the standard ones (a bitmap saved as a BMP
// stream, the CustomTextInfo block beside a text), the process-wide clipboard monitor and
// the keyboard subscription hook.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ClipboardInfo.h"
#include "foundation/NotificationSubscribers.h"

class QMimeData;
class QWidget;

namespace zyl {

class TBitmap;

// An open clipboard: starts from a copy of the clipboard's content; what is put replaces
// only its own format and reaches the clipboard, in one change, when the access ends.
class TClipboardAccess {
 public:
  TClipboardAccess();
  ~TClipboardAccess();
  TClipboardAccess(const TClipboardAccess&) = delete;
  TClipboardAccess& operator=(const TClipboardAccess&) = delete;

  // Removes every format.
  void Empty();
  bool HasFormat(const QString& format) const;
  QByteArray Data(const QString& format) const;
  void SetData(const QString& format, const QByteArray& data);
  // The plain text (empty when there is none).
  QString Text() const;
  void SetText(const QString& text);
  const QMimeData& Content() const { return *content_; }
  QMimeData& Content() { return *content_; }
  // Puts the content now (the destructor does it otherwise when something changed).
  void Close();

 private:
  std::unique_ptr<QMimeData> content_;
  bool changed_ = false;
};

// ---- block primitives (inside an open clipboard) ----
bool PutClipboardBlock(TClipboardAccess& clip, const QString& format, const void* data,
                       size_t count);
// True when the format is there and at least `count` bytes long; the buffer is then filled,
// otherwise left untouched.
bool GetClipboardBlock(const TClipboardAccess& clip, const QString& format, void* buffer,
                       size_t count);

// ---- the text with its CustomTextInfo block (texts are UTF-8) ----
// False (info untouched) when the clipboard holds no block of at least 24 bytes.
bool ReadCustomTextInfo(CustomTextInfo& info);
// Puts the text and the block; other formats on the clipboard stay.
void PutTextWithInfo(const CustomTextInfo& info, const std::string& text);
// The block when present, else one with process 0, message 0 and no images; the plain text
// (empty when none).
CustomTextInfo GetTextWithInfo(std::string& text);
// The text alone: every other format, the block included, goes.
void PutPlainText(const std::string& text);
void ClearClipboard();

// ---- bitmaps ----
// The clipboard holds our BMP stream or a standard image.
bool ClipboardHasBitmap();
// Empties the clipboard, puts the bitmap as a standard image and its BMP stream under the
// private format; the result is whether the stream was put.
bool CopyBitmapToClipboard(const TBitmap& bitmap);
// A new bitmap from the BMP stream or, without one, from the standard image; null when there
// is neither.  A stream that does not load raises EBitmapError.
std::unique_ptr<TBitmap> PasteBitmapFromClipboard();
// The same, with a failure told to the user through the prompt (null then).
std::unique_ptr<TBitmap> PasteBitmapFromClipboardChecked(QWidget* parent = nullptr);

// ---- clipboard monitor ----
// Tells its subscribers of every change of the clipboard's content (sender: the monitor).
class TClipboardMonitor : public QObject {
  Q_OBJECT
 public:
  TClipboardMonitor();
  TNotificationSubscriberList& Subscribers() { return subscribers_; }

 private:
  TNotificationSubscriberList subscribers_;
};

// The process's monitor, made on first use (a QGuiApplication must exist).
TClipboardMonitor& ClipboardMonitor();
int SubscribeClipboardChange(const void* owner, TNotifyEvent callback, const void* code = nullptr);
bool UnsubscribeClipboardChange(const void* owner, const void* code = nullptr);

// ---- keyboard hook ----
// The 16-bit virtual-key code of a Qt key (letters and digits as their capitals' codes,
// function, cursor and editing keys, modifiers); 0 for keys without one.
uint16_t VirtualKeyOf(int qtKey);
// Feeds the application's key presses and releases to KeyboardSubscribers(); installed when
// the application starts.  True once installed.
bool InstallKeyboardHook();

}  // namespace zyl
