// A tool scene view that records the point sets and polylines tools hand it, for tests of
// visual tools drawing into the 3D scene of a point-cloud image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"

namespace zyl::test {

// Records what a tool draws into a scene in one vector that the class itself only appends to, so a
// handle is the one-based position of an object and still fits after a removal. Removing sets a
// flag, which the lists of live objects filter on. Those lists hold pointers into the vector, so a
// later add can leave them dangling.
class TRecordingScene : public IToolSceneView {
 public:
  struct Obj {
    std::string name;
    std::vector<XYZf> points;
    bool polyline, closed, visible;
    TItemColor color;
    bool removed = false;
  };
  int AddPoints(const std::string& name, const void* a, TItemColor c, bool v) override {
    return Add(name, a, false, false, c, v);
  }
  int AddPolyline(const std::string& name, const void* a, bool closed, TItemColor c, bool v) override {
    return Add(name, a, true, closed, c, v);
  }
  void RemoveObject(int h) override {
    // Handles start at 1: with two objects, 2 marks objs[1], while 0 or 3 does nothing.
    if (h >= 1 && h <= static_cast<int>(objs.size())) objs[h - 1].removed = true;
  }
  bool GetObjectVisible(int h) const override {
    return h >= 1 && h <= static_cast<int>(objs.size()) && objs[h - 1].visible;
  }
  void SetObjectVisible(int h, bool v) override {
    if (h >= 1 && h <= static_cast<int>(objs.size())) objs[h - 1].visible = v;
  }
  // Expires with the scene, unless a test still holds a copy of life.
  std::weak_ptr<const void> LifeToken() const override { return life; }
  std::vector<const Obj*> Live() const {
    std::vector<const Obj*> out;
    for (const Obj& o : objs)
      if (!o.removed) out.push_back(&o);
    return out;
  }
  // The live objects of that name.
  std::vector<const Obj*> Named(const std::string& name) const {
    std::vector<const Obj*> out;
    for (const Obj* o : Live())
      if (o->name == name) out.push_back(o);
    return out;
  }
  std::vector<Obj> objs;
  std::shared_ptr<const void> life = std::make_shared<int>(0);

 private:
  int Add(const std::string& name, const void* a, bool polyline, bool closed, TItemColor c, bool v) {
    Obj o{name, {}, polyline, closed, v, c};
    // The points are copied, so the record does not depend on the tool's array afterwards.
    const XYZf* d = vecData<XYZf>(a);
    for (int i = 0; i < VecLength(a); ++i) o.points.push_back(d[i]);
    objs.push_back(o);
    return static_cast<int>(objs.size());
  }
};

}  // namespace zyl::test
