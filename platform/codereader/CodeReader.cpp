/*
 * Decodes bar codes by handing the caller's pixels to ZXing and translating options and results
 * between the two sets of types. ReadCodes checks the image, builds the format set and hints,
 * decodes, and copies the accepted results out. kFormats serves both directions: from option bits
 * to ZXing formats and, through FromZx, back again.
 */
#include "platform/codereader/CodeReader.h"

#include <utility>

#include <ZXing/ReadBarcode.h>

namespace zyl::codereader {

namespace {

// A symbology without a row here is never requested, and a result in it would be dropped;
// FormatName needs its own case as well.
const std::pair<TCodeFormat, ZXing::BarcodeFormat> kFormats[] = {
    {cfCodabar, ZXing::BarcodeFormat::Codabar},
    {cfCode39, ZXing::BarcodeFormat::Code39},
    {cfCode93, ZXing::BarcodeFormat::Code93},
    {cfCode128, ZXing::BarcodeFormat::Code128},
    {cfDataBar, ZXing::BarcodeFormat::DataBar},
    {cfDataBarExpanded, ZXing::BarcodeFormat::DataBarExpanded},
    {cfEAN8, ZXing::BarcodeFormat::EAN8},
    {cfEAN13, ZXing::BarcodeFormat::EAN13},
    {cfITF, ZXing::BarcodeFormat::ITF},
    {cfUPCA, ZXing::BarcodeFormat::UPCA},
    {cfUPCE, ZXing::BarcodeFormat::UPCE},
    {cfDataMatrix, ZXing::BarcodeFormat::DataMatrix},
};

TCodeFormat FromZx(ZXing::BarcodeFormat f) {
  for (const auto& [ours, zx] : kFormats)
    if (zx == f) return ours;
  return cfNone;
}

}  // namespace

std::vector<TCodeResult> ReadCodes(const TCodeImage& image, const TReadOptions& options) {
  if (!image.Data || image.Width <= 0 || image.Height <= 0)
    throw ECodeReaderError("Code reader: no image");
  if (image.Channels != 1 && image.Channels != 3) throw ECodeReaderError("Code reader: unsupported pixel format");
  // A 100-pixel RGB row needs a step of at least 300 bytes. With a single row the step is never
  // used to reach another one, so any value passes. Negative steps fail for taller images.
  if (image.RowStep < static_cast<ptrdiff_t>(image.Width) * image.Channels && image.Height > 1)
    throw ECodeReaderError("Code reader: row step below the row width");
  ZXing::BarcodeFormats formats;
  for (const auto& [ours, zx] : kFormats)
    if (options.Formats & ours) formats |= zx;
  std::vector<TCodeResult> out;
  // ZXing takes an empty format set to mean all formats, so a request without a known bit has to
  // end here.
  if (formats.empty()) return out;
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryRotate(options.TryRotate);
  hints.setTryHarder(options.TryHarder);
  hints.setTryCode39ExtendedMode(options.Code39Extended);
  hints.setValidateCode39CheckSum(options.VerifyChecksum);
  hints.setValidateITFCheckSum(options.VerifyChecksum);
  // The hint is a single byte: 0, negative values and anything above 255 all become 255, which is
  // thus the most one call can return.
  hints.setMaxNumberOfSymbols(static_cast<uint8_t>(options.MaxCodes <= 0 || options.MaxCodes > 255 ? 255 : options.MaxCodes));
  // The view refers to the caller's buffer, which must stay valid until decoding ends.
  const ZXing::ImageView view(image.Data, image.Width, image.Height,
                              image.Channels == 1 ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::RGB,
                              static_cast<int>(image.RowStep), image.Channels);
  ZXing::Results found;
  try {
    found = ZXing::ReadBarcodes(view, hints);
  } catch (const std::exception& e) {
    // Callers need to catch only one exception type for bad images and decoder failures alike.
    throw ECodeReaderError(std::string("Code reader: ") + e.what());
  }
  for (const ZXing::Result& r : found) {
    if (!r.isValid()) continue;
    TCodeResult c;
    c.Format = FromZx(r.format());
    if (c.Format == cfNone) continue;
    c.Text = r.text();
    c.SymbologyId = r.symbologyIdentifier();
    const auto& p = r.position();
    for (int i = 0; i < 4; ++i) c.Corners[static_cast<size_t>(i)] = {double(p[static_cast<size_t>(i)].x), double(p[static_cast<size_t>(i)].y)};
    c.Mirrored = r.isMirrored();
    c.EcLevel = r.ecLevel();
    c.LineCount = r.lineCount();
    out.push_back(std::move(c));
    // Counts accepted results only, so skipped ones don't use up the limit.
    if (options.MaxCodes > 0 && static_cast<int>(out.size()) >= options.MaxCodes) break;
  }
  return out;
}

std::string FormatName(TCodeFormat format) {
  switch (format) {
    case cfCodabar: return "Codabar";
    case cfCode39: return "Code 39";
    case cfCode93: return "Code 93";
    case cfCode128: return "Code 128";
    case cfDataBar: return "DataBar";
    case cfDataBarExpanded: return "DataBar Expanded";
    case cfEAN8: return "EAN 8";
    case cfEAN13: return "EAN 13";
    case cfITF: return "ITF";
    case cfUPCA: return "UPC A";
    case cfUPCE: return "UPC E";
    case cfDataMatrix: return "Data Matrix";
    // Takes in cfNone and combined sets such as cfLinear, which have no single name.
    default: return "";
  }
}

}  // namespace zyl::codereader
