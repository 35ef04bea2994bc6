/*
 * Runs the clipboard code against the application's real QClipboard, so an application object has
 * to exist and each test puts its own content there before it reads. The first group covers text
 * with an info block beside it and bitmaps offered both as a stream and as a standard image. The
 * monitor test counts change notices. The last group uses TVrkClipBoard, a document that travels
 * as XML text, turns stale when the clipboard changes and is loaded again only then.
 */
#include "foundation/ui/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/BmpCodec.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/VrkClipBoard.h"

using namespace zyl;

namespace {

QClipboard* Board() { return QGuiApplication::clipboard(); }

// Replaces the whole clipboard content. The clipboard takes ownership of the QMimeData, so it is
// not deleted here. A null text, the default, leaves the text format out altogether.
void PutRaw(const QString& format, const QByteArray& data, const QString& text = QString()) {
  auto* m = new QMimeData;
  if (!text.isNull()) m->setText(text);
  m->setData(format, data);
  Board()->setMimeData(m);
}

TBitmap Paletted8() {
  TBitmap b(5, 3, pf8bit);
  auto pal = std::make_unique<TPalette>();
  for (int i = 0; i < 256; ++i)
    pal->entries.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
  b.SetPalette(std::move(pal));
  // Pixel values run from 0 to 4 * 40 + 2 = 162, all different and within a byte, so a shifted or
  // swapped row shows up.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(x * 40 + y);
  return b;
}

}  // namespace

TEST(ClipboardFormats, TextWithInfoRoundTripsAndKeepsOtherFormats) {
  PutRaw("application/x-other-program", "keep me", "old text");
  const uint32_t image = NewClipboardImageId();
  const CustomTextInfo info = MakeCustomTextInfo(OverlayTextInfoMessageId(), image, 42);
  // Setting new mime data drops the old, so this call has to carry the foreign format over while
  // it replaces "old text".
  PutTextWithInfo(info, "{(1;2)(3;4)}");
  EXPECT_EQ(Board()->mimeData()->data("application/x-other-program"), QByteArray("keep me"));
  EXPECT_EQ(Board()->text(), "{(1;2)(3;4)}");

  std::string text;
  const CustomTextInfo back = GetTextWithInfo(text);
  EXPECT_EQ(text, "{(1;2)(3;4)}");
  EXPECT_EQ(back, info);
  EXPECT_TRUE(IsOwnTextInfo(back, image));
  CustomTextInfo read;
  EXPECT_TRUE(ReadCustomTextInfo(read));
  EXPECT_EQ(read.Images[1], 42u);
}

TEST(ClipboardFormats, PlainTextGivesMadeUpBlockWithProcessZero) {
  Board()->setText("just text");
  std::string text;
  const CustomTextInfo info = GetTextWithInfo(text);
  EXPECT_EQ(text, "just text");
  // Process id 0 is how a caller sees that the text came without a usable block.
  EXPECT_EQ(info.ProcessId, 0u);
  EXPECT_EQ(info.MessageId, 0u);
  CustomTextInfo untouched;
  untouched.MessageId = 77;
  EXPECT_FALSE(ReadCustomTextInfo(untouched));
  // A failed read leaves the caller's block as it was.
  EXPECT_EQ(untouched.MessageId, 77u);
}

TEST(ClipboardFormats, ShortOrMalformedBlocksAreRefused) {
  PutRaw(kCustomTextInfoFormat, QByteArray(16, '\x01'), "polygon");
  TClipboardAccess clip;
  uint8_t buffer[24];
  // The fill pattern shows that a refused read writes nothing: the 16 bytes present are not copied
  // when 24 are asked for, while a request for exactly 16 succeeds.
  std::memset(buffer, 0xAB, sizeof buffer);
  EXPECT_FALSE(GetClipboardBlock(clip, kCustomTextInfoFormat, buffer, 24));
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xAB);
  EXPECT_TRUE(GetClipboardBlock(clip, kCustomTextInfoFormat, buffer, 16));
  EXPECT_EQ(buffer[0], 0x01);
  EXPECT_FALSE(GetClipboardBlock(clip, "application/x-missing", buffer, 1));
  std::string text;
  EXPECT_EQ(GetTextWithInfo(text).ProcessId, 0u);  // a block too short counts as none
  EXPECT_EQ(text, "polygon");
}

TEST(ClipboardFormats, BitmapStreamRoundTripsPixelsFormatAndPalette) {
  const TBitmap src = Paletted8();
  ASSERT_TRUE(CopyBitmapToClipboard(src));
  EXPECT_TRUE(ClipboardHasBitmap());
  EXPECT_TRUE(Board()->mimeData()->hasImage());  // the standard image for other programs
  auto back = PasteBitmapFromClipboard();
  ASSERT_TRUE(back);
  // The paste has to give back the indexed format with its palette, not colours expanded to 24 or
  // 32 bits.
  EXPECT_EQ(back->PixelFormat(), pf8bit);
  ASSERT_TRUE(back->Palette());
  EXPECT_TRUE(back->SamePixels(src));

  TBitmap rgb(4, 4, pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 12; ++i) rgb.ScanLine(y)[i] = static_cast<uint8_t>(y * 31 + i * 7);
  ASSERT_TRUE(CopyBitmapToClipboard(rgb));
  back = PasteBitmapFromClipboard();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->SamePixels(rgb));
}

TEST(ClipboardFormats, StandardImageAlonePastes) {
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(qRgb(10, 20, 30));
  img.setPixel(1, 1, qRgb(200, 100, 50));
  Board()->setImage(img);
  auto back = PasteBitmapFromClipboard();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Height(), 2);
  const int bpp = back->PixelFormat() == pf24bit ? 3 : 4;
  // This is pixel (1, 1), the one set apart from the fill. An image pasted upside down would have
  // the fill here and give 30, 20, 10 instead of 50, 100, 200.
  const uint8_t* p = back->ScanLine(1) + bpp;
  EXPECT_EQ(p[0], 50);  // B
  EXPECT_EQ(p[1], 100);
  EXPECT_EQ(p[2], 200);
}

TEST(ClipboardFormats, TruncatedStreamIsToldAndGivesNothing) {
  const std::vector<uint8_t> full = EncodeBmp(Paletted8());
  // The 256-entry palette alone needs more than 40 bytes, so the cut falls before any pixel.
  PutRaw(kBitmapStreamFormat, QByteArray(reinterpret_cast<const char*>(full.data()), 40));
  EXPECT_THROW(PasteBitmapFromClipboard(), EBitmapError);
  TScopedPrompt p;
  EXPECT_EQ(PasteBitmapFromClipboardChecked(), nullptr);
  ASSERT_EQ(p->Messages().size(), 1);
  EXPECT_TRUE(p->LastMessage().startsWith("The bitmap on the clipboard cannot be read"));
  Board()->clear();
  EXPECT_EQ(PasteBitmapFromClipboard(), nullptr);  // nothing there
}

TEST(ClipboardMonitor, FiresOncePerChange) {
  int owner = 0, n = 0;
  const void* sender = nullptr;
  // The address of owner is the key for unsubscribing. The callback refers to locals of this test,
  // so it must be removed before they go, as later tests change the clipboard too.
  SubscribeClipboardChange(&owner, [&](const void* s) { ++n, sender = s; });
  Board()->setText("one");
  // No events are processed in between, so the notice has to arrive within setText.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(sender, &ClipboardMonitor());
  PutTextWithInfo(MakeCustomTextInfo(1), "two");  // text and block: one change
  EXPECT_EQ(n, 2);
  {
    TClipboardAccess read;  // reading changes nothing
    (void)read.Text();
  }
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(UnsubscribeClipboardChange(&owner));
  Board()->setText("three");
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(UnsubscribeClipboardChange(&owner));
}

// ---- configuration clipboard ----

namespace {
class TCountingClipBoard : public TVrkClipBoard {
 public:
  TCountingClipBoard() {
    OnError = [this](TXVrk2*, const std::string& m) { Errors.push_back(m); };
  }
  std::vector<std::string> Errors;
};
}  // namespace

TEST(VrkClipBoard, CopiesAndPastesASectionReadingOnlyAfterChanges) {
  TVrkClipBoard source;
  source.Vrk().WriteText("Tool.Blob1", "Name", "Blob1");
  source.Vrk().WriteInteger("Tool.Blob1", "Threshold", 128);
  source.WriteClipboard();
  EXPECT_TRUE(source.Stale());  // its own write changed the clipboard

  TCountingClipBoard paste;
  paste.SetRequiredSections({"Tool.Blob1"});
  // The type codes fit the writes above: 5 for the WriteText value, 2 for the WriteInteger one.
  paste.SetRequiredTypes({{"Tool.Blob1.Name", 5}, {"Tool.Blob1.Threshold", 2}});
  // No ReadClipboard comes before this; the check itself loads the stale document.
  EXPECT_TRUE(paste.IsValidContent());
  EXPECT_FALSE(paste.Stale());
  bool found = false;
  EXPECT_EQ(paste.Vrk().ReadInteger("Tool.Blob1", "Threshold", found), 128);
  // A second read without a change keeps the document as it is (no reload).
  paste.Vrk().WriteInteger("Tool.Blob1", "Threshold", 5);
  paste.ReadClipboard();
  EXPECT_EQ(paste.Vrk().ReadInteger("Tool.Blob1", "Threshold", found), 5);
  // The same XML set as plain text still counts as a change, and the reload replaces the local 5
  // with 128.
  Board()->setText(QString::fromStdString(source.GetXml()));
  EXPECT_TRUE(paste.Stale());
  paste.ReadClipboard();
  EXPECT_EQ(paste.Vrk().ReadInteger("Tool.Blob1", "Threshold", found), 128);
  EXPECT_TRUE(paste.Errors.empty());
}

TEST(VrkClipBoard, PlainTextWrongTypesAndPrefix) {
  TVrkClipBoard doc;
  doc.SetRequiredSections({"Tool.Name"});
  Board()->setText("not a document");
  EXPECT_FALSE(doc.IsValidContent());
  EXPECT_EQ(doc.GetXml().find("Tool"), std::string::npos);

  TVrkClipBoard src;
  src.Vrk().WriteInteger("P.Tool", "Name", 3);  // an integer where text is required
  src.WriteClipboard();
  doc.SetRequiredSections({"Tool"});
  doc.SetRequiredTypes({{"Tool.Name", 5}});
  EXPECT_FALSE(doc.IsValidContent());  // without the prefix there is no Tool
  // The prefix takes effect on the next check, with the clipboard unchanged: "Tool" is now looked
  // up as "P.Tool", and only the type is still wrong.
  doc.PathPrefix = "P";
  EXPECT_EQ(doc.FullPath("Tool.Name"), "P.Tool.Name");
  EXPECT_TRUE(doc.HasRequiredSections());
  EXPECT_FALSE(doc.HasRequiredTypes());
  doc.SetRequiredTypes({{"Tool.Name", 2}});
  EXPECT_TRUE(doc.IsValidContent());
  doc.SetRequiredSections({});
  doc.SetRequiredTypes({});
  Board()->setText("");
  EXPECT_TRUE(doc.IsValidContent());  // nothing required
}

TEST(VrkClipBoard, BrokenDocumentBehindAValidHeaderIsReported) {
  TCountingClipBoard doc;
  doc.SetRequiredSections({"Tool"});
  Board()->setText("<VRK name=\"Tools\"><Section name=\"Tool\"");  // cut short
  EXPECT_FALSE(doc.IsValidContent());
  EXPECT_FALSE(doc.Errors.empty());
  // Otherwise each further check would parse and report the same broken text again.
  EXPECT_FALSE(doc.Stale());  // cleared also after the failure
}
