/*
 * Fills the overview setup, list box and arrange list dialogs with fixed sample data and returns
 * them for their screenshots. The shots are independent of one another: each creates a new dialog
 * without a parent, sets its entries before choosing among them, and leaves the dialog to the
 * caller.
 */
#include "Screenshots.h"

#include "views/ui/ListBoxDlg.h"
#include "views/ui/OverviewSetupDlg.h"

ZYL_SCREENSHOT("TOverviewSetupDlg", [] {
  auto* d = new zyl::TOverviewSetupDlg(nullptr, true, true);
  d->SetAvailableImages({"Camera1", "Camera2", "Camera3", "Camera4"});
  d->SetSelectedImages({"Camera1", "Camera3"});
  d->SetName("Overview1");
  d->SetPanelAlign(3);
  return d;
});

ZYL_SCREENSHOT("TOverviewSetupDlg_Single", [] {
  auto* d = new zyl::TOverviewSetupDlg(nullptr, true, false);
  d->SetSelectedImages({"Camera1"});
  d->SetName("Camera1");
  d->SetPanelAlign(2);  // as the image view fills it: its panel at the bottom
  return d;
});

ZYL_SCREENSHOT("TListBoxDlg", [] {
  auto* d = new zyl::TListBoxDlg(nullptr, true);
  d->setWindowTitle("Select reference");
  d->SetItems({"< none >", "Blob1", "Edge1", "Gauge2", "Template1"});
  // The selection is written in lower case while the entry is "Edge1", so a match depends on the
  // dialog ignoring case.
  d->SetSelected("edge1");
  return d;
});

ZYL_SCREENSHOT("TArrangeListDlg", [] {
  auto* d = new zyl::TArrangeListDlg;
  d->setWindowTitle("Arrange views");
  d->SetItems({"Camera1", "Camera2", "Overview1", "Camera3"});
  d->SetSelected("Overview1");
  return d;
});
