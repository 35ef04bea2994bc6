/*
 * Produces an artificial load: Execute holds a block of memory, spins until a deadline and adds
 * radial lines to the overlay meanwhile. Time, Memory and Graph set the amounts and are kept in
 * the configuration. Each run first clears ReferenceValid and the line count, and sets
 * ReferenceValid again only when it ends without an exception.
 */
#include "tools/data/DummyTool.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "foundation/LinesPlanes.h"
#include "foundation/XInifile.h"

namespace zyl {

void TDummyTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ThreadingAllowed = true;
  SetDefaultOverlayColor(0x00FFFF);
  // Execute looks up the colour and names its lines by this same item name.
  OverlayItems().AddItem("Dummy", true, DefaultOverlayColor());
}

void TDummyTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // The current value is passed as the fallback for a missing key.
  Time = static_cast<float>(store.ReadFloat(section, "Time", Time));
  Memory = static_cast<float>(store.ReadFloat(section, "Memory", Memory));
  Graph = static_cast<float>(store.ReadFloat(section, "Graph", Graph));
}

void TDummyTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteFloat(section, "Time", Time);
  store.WriteFloat(section, "Memory", Memory);
  store.WriteFloat(section, "Graph", Graph);
}

bool TDummyTool::Execute(void* image) {
  using Clock = std::chrono::steady_clock;
  ReferenceValid = false;
  drawn_ = 0;
  std::vector<char> block;
  try {
    // 10 MB gives 10485760 bytes; zero or a negative setting allocates nothing.
    const double bytes = std::round(double(Memory) * 1048576.0);
    if (bytes > 0) {
      block.resize(static_cast<size_t>(bytes));
      std::memset(block.data(), 1, block.size());  // really hold it
    }
    // The deadline is taken after the block is filled, so that work comes on top of Time.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double, std::milli>(Time));
    const bool hasImage = IsMatrixArray(image);
    const float rows = hasImage ? static_cast<float>(MatrRows(image)) : 0;
    const float cols = hasImage ? static_cast<float>(MatrCols(image)) : 0;
    const XYf centre{rows / 2, cols / 2};
    const Box2f bounds{{0, 0}, {rows, cols}};
    // Lines run from a tenth of rows + cols to the full sum, measured from the centre. For 480 by
    // 640 that is 112 to 1120, well past the farthest corner at 400, so clipping ends them at the
    // border.
    const double t0 = (rows + cols) / 10.0, t1 = rows + cols;
    TOverlay* o = Overlay();
    if (o) o->SetVertexStyle(14, OverlayItemColor("Dummy"), 5);
    // Once i reaches Graph the loop only spins. If the time runs out first, fewer lines are drawn.
    for (int i = 0; Clock::now() < end;) {
      if (i < Graph) {
        if (o && hasImage) {
          const double a = 2.0 * i * M_PI / Graph;
          const XYf d{float(std::cos(a)), float(std::sin(a))};
          const Lin2f part{{float(centre.x + d.x * t0), float(centre.y + d.y * t0)},
                           {float(d.x * (t1 - t0)), float(d.y * (t1 - t0))}};
          const Lin2f clipped = ClipLineToRect(part, bounds);
          if (TOverlayPolygon* p = o->AddLineMarkers(&clipped, 1, 0, 1)) {
            NameItem(p, "Dummy");
            ++drawn_;
          }
        }
        ++i;
      }
    }
    // clear alone keeps the capacity; shrink_to_fit asks for the memory to be given back.
    block.clear();
    block.shrink_to_fit();
    ReferenceValid = true;
  } catch (const std::exception& e) {
    // A failed allocation also ends here, with ReferenceValid still false.
    ReportError(std::string("EXCEPTION: ") + e.what());
    return false;
  }
  return ReferenceValid;
}

}  // namespace zyl
