// What the edge frame tests share about the frame's samples dialog: a drawn picture for the
// tool to run on and the dialog shown by its button, as the user shows it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cstdint>

#include "foundation/ArrBinding.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "toolui/SampleDlg.h"

namespace zyl::test {

// A 120 x 120 picture, 200 where bright(row, column), 40 elsewhere; freed with the holder.
class TDrawnPicture {
 public:
  template <class Bright>
  explicit TDrawnPicture(Bright bright) : arr_(kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 120, 120, 0)) {
    for (int i = 0; i < 120; ++i)
      for (int j = 0; j < 120; ++j) kravik::matrRow<uint8_t>(arr_, i)[j] = bright(i, j) ? 200 : 40;
  }
  TDrawnPicture(const TDrawnPicture&) = delete;
  TDrawnPicture& operator=(const TDrawnPicture&) = delete;
  ~TDrawnPicture() { kravik::_delArr(GlobalArrState, arr_); }
  void* Get() const { return arr_; }

 private:
  void* arr_;
};

// The frame's samples dialog after its "bShowTrace" button: shown, with the trace-line title.
template <class F>
TSampleDlg* ShowSamples(F& frame) {
  auto* dlg = qobject_cast<TSampleDlg*>(frame.SampleDlg());
  EXPECT_TRUE(dlg);
  if (!dlg) return nullptr;
  ClickOn(FindIn<QAbstractButton>(&frame, "bShowTrace"));
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), "Trace line samples");
  return dlg;
}

// The profiles of the first, middle and last trace line, drawn by the tool's run.
inline void ExpectProfiles(TSampleDlg& dlg) {
  for (const char* title : {"First trace line", "Middle trace line", "Last trace line"})
    EXPECT_TRUE(dlg.FindSeries(title)) << title;
}

}  // namespace zyl::test
