// The frame that shows and edits a visual tool's overlay items: one checkable row per item
// with its colour, the default colour and the "Show graphics" switch.  Changes act on the
// bound list at once.
#pragma once

#include <QWidget>

#include "checker/OverlayItemList.h"

class QCheckBox;
class QColor;
class QFrame;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

QColor ItemColorToQColor(TItemColor color);
TItemColor QColorToItemColor(const QColor& color);

class TOverlayColorSelector : public QWidget {
  Q_OBJECT
 public:
  explicit TOverlayColorSelector(QWidget* parent = nullptr);

  void SetItems(TOverlayItemControlList* list);
  TOverlayItemControlList* Items() const { return list_; }
  TItemColor GetDefaultColor() const { return defaultColor_; }
  void SetDefaultColor(TItemColor color);
  bool GetShowGraphics() const;
  void SetShowGraphics(bool on);

  // Handlers; the colour dialogs run through the prompt interface.
  void bChangeColorClick();
  void lvDblClick(QTreeWidgetItem* row);

  QTreeWidget* lv;
  QGroupBox* gbColor;
  QFrame* pColor;
  QPushButton* bChangeColor;
  QCheckBox* cbVisible;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPanelColor();
  // A colour from the dialog, or false when cancelled.
  bool PickColor(TItemColor& color);
  TOverlayItemControlList* list_ = nullptr;
  TItemColor defaultColor_ = 0x00FFFF;
};

}  // namespace zyl
