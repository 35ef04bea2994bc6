// Every item of an overlay as text, every field, floats as their bits: two overlays that
// print alike hold the same items.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "views/Overlay.h"

namespace zyl::test {

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline std::string OverlayItemsText(const TOverlay& o) {
  std::string s;
  auto add = [&s](auto... v) { ((s += std::to_string(v) + " "), ...); };
  for (int i = 0; i < o.GetCount(); ++i) {
    const TOverlayItem* it = o.GetItem(i);
    s += "\n" + it->name + " ";
    add(it->GetVisible(), it->selectable, it->editMode);
    if (const auto* p = dynamic_cast<const TOverlayPolygon*>(it)) {
      add(p->closed, p->penMode, p->edgeStyle, p->edgeColor, p->edgeWidth);
      for (const TVertex& v : p->vertices)
        add(v.style, v.color, v.size, FloatBits(v.point.x), FloatBits(v.point.y), FloatBits(v.direction.x),
            FloatBits(v.direction.y), FloatBits(v.start), FloatBits(v.stop));
    } else if (const auto* x = dynamic_cast<const TOverlayText*>(it)) {
      s += "'" + x->text + "' " + x->font + " ";
      add(FloatBits(x->anchor.x), FloatBits(x->anchor.y), x->textStyle, x->textColor, x->textBackColor,
          x->textSize);
    }
  }
  return s;
}

}  // namespace zyl::test
