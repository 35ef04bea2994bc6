// The check boxes of the frames of values set from outside, one for each switch of the tool.
#pragma once

#include "checker/ui/FrameWidgets.h"

namespace zyl::externalui {

inline QCheckBox* PersistentCheck(QWidget* parent) {
  return frameui::Check(parent, "cbPersistent", "Make external changes permanent");
}
inline QCheckBox* InitValueOnResetCheck(QWidget* parent) {
  return frameui::Check(parent, "cbInitValueOnReset", "Set to initial value before inspection");
}
inline QCheckBox* TransferPasteCheck(QWidget* parent) {
  return frameui::Check(parent, "cbTransferPaste", "Always transfer pasted values to results");
}

}  // namespace zyl::externalui
