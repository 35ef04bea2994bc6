/*
 * Ties each external tool's frame class name to the frame type that edits it, and gives the
 * dictionary tool its clipboard access. All of it happens during static initialisation, through
 * the constant at the end.
 */
#include "tools/external/ui/ExternalToolFrames.h"

#include <QGuiApplication>

#include "checker/CheckerClassList.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "tools/external/ExternalData.h"
#include "tools/external/ExternalDictionary.h"
#include "tools/external/ExternalLine.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ExternalPolygon.h"
#include "tools/external/ui/ExternalDataConfig.h"
#include "tools/external/ui/ExternalDictionaryConfig.h"
#include "tools/external/ui/ExternalPointConfig.h"
#include "tools/external/ui/ExternalPolygonConfig.h"

namespace zyl {

bool RegisterExternalToolFrames() {
  RegisterConfigFrameOf<TExternalPointConfig>(TExternalPoint::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalLineConfig>(TExternalLine::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalDataConfig>(TExternalData::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalDictionaryConfig>(TExternalDictionary::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalPolygonConfig>(TExternalPolygon::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalPolygon2Config>(TExternalPolygon2::ConfigFrameClass);
  // The dictionary's IMAGE ... CLIPBOARD commands work on the system clipboard.
  TExternalDictionary::OnPasteBitmap() = []() -> std::unique_ptr<TBitmap> {
    // The application test comes first so that the clipboard is not touched in a process without a
    // Qt GUI; the caller then gets null, as it does when the clipboard holds no bitmap.
    if (!QGuiApplication::instance() || !ClipboardHasBitmap()) return nullptr;
    return PasteBitmapFromClipboard();
  };
  TExternalDictionary::OnCopyBitmap() = [](const TBitmap& bitmap) {
    // Without a GUI application the copy is skipped and reported as false.
    return QGuiApplication::instance() && CopyBitmapToClipboard(bitmap);
  };
  // The constant result exists so that the call can initialise a variable.
  return true;
}

namespace {
const bool registered = RegisterExternalToolFrames();
}

}  // namespace zyl
