// The visualisation page of a tool frame: the overlay colour selector filling the page.
#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "checker/ui/OverlayColorSelector.h"

namespace zyl {

// The selector, named "OverlayColorSelector", laid out alone in `page`.
inline TOverlayColorSelector* AddOverlayColorSelector(QWidget* page) {
  auto* selector = new TOverlayColorSelector(page);
  selector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(page))->addWidget(selector);
  return selector;
}

}  // namespace zyl
