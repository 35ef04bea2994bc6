/*
 * Keeps points, lines and value switches in an ini store and places coordinate systems at a point
 * or along a line. Lines are stored through the point functions, one section level deeper. A key
 * that is absent yields the default the caller passed.
 */
#include "tools/external/ExternalCommon.h"

#include <cmath>

#include "checker/RoiCommands.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl::external {

namespace {
std::string Sub(const std::string& section, const std::string& key) { return section + "." + key; }
}  // namespace

XYf ReadPointKey(IXInifile& store, const std::string& section, const std::string& key, XYf def) {
  const std::string s = Sub(section, key);
  return {static_cast<float>(store.ReadFloat(s, "X", def.x)), static_cast<float>(store.ReadFloat(s, "Y", def.y))};
}

void WritePointKey(IXInifile& store, const std::string& section, const std::string& key, XYf value) {
  const std::string s = Sub(section, key);
  store.WriteFloat(s, "X", value.x);
  store.WriteFloat(s, "Y", value.y);
}

Lin2f ReadLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& def) {
  const std::string s = Sub(section, key);
  // With section "A" and key "L" the start is read from "A.L.Start". "Stop" holds the direction,
  // not the end: a line from (1;2) with direction (3;4) has 3 and 4 there, not 4 and 6.
  return {ReadPointKey(store, s, "Start", def.p), ReadPointKey(store, s, "Stop", def.d)};
}

void WriteLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& value) {
  const std::string s = Sub(section, key);
  WritePointKey(store, s, "Start", value.p);
  WritePointKey(store, s, "Stop", value.d);
}

void DefaultValueFlags(bool& initValueOnReset, bool& persistant, bool& transferPaste) {
  initValueOnReset = false;
  persistant = true;
  transferPaste = true;
}

// The arguments are also the defaults, so they must be set before the call.
void ReadValueFlags(IXInifile& store, const std::string& section, bool& initValueOnReset, bool& persistant,
                    bool& transferPaste) {
  initValueOnReset = store.ReadBool(section, "InitValueOnReset", initValueOnReset);
  persistant = store.ReadBool(section, "Persistant", persistant);
  transferPaste = store.ReadBool(section, "TransferPaste", transferPaste);
}

void WriteValueFlags(IXInifile& store, const std::string& section, bool initValueOnReset, bool persistant,
                     bool transferPaste) {
  store.WriteBool(section, "InitValueOnReset", initValueOnReset);
  store.WriteBool(section, "Persistant", persistant);
  store.WriteBool(section, "TransferPaste", transferPaste);
}

// A false result leaves the command to the caller's normal handling.
bool RunFramePaste(TZylCmd& cmd, const std::function<void()>& paste) {
  if (!IsSetRoiCmd(cmd) || !cmd.HasKey("VALUE") || !paste) return false;
  paste();
  return true;
}

M33f SystemAt(const M33f& incoming, XYf p) { return MulM33f(incoming, TranslationM33f(-p.x, -p.y)); }

M33f SystemAlong(const M33f& incoming, const Lin2f& line) {
  const double len = std::hypot(static_cast<double>(line.d.x), static_cast<double>(line.d.y));
  // The negated test catches NaN as well as zero; isfinite catches infinity. No angle can be taken
  // from such a direction, so the incoming axes are kept.
  if (!(len > 0) || !std::isfinite(len)) return SystemAt(incoming, line.p);
  // Only the direction counts, not the length: (0;2) and (0;5) both give a quarter turn.
  const double a = std::atan2(static_cast<double>(line.d.y), static_cast<double>(line.d.x));
  return MulM33f3(incoming, TranslationM33f(-line.p.x, -line.p.y), RotationM33f(-a));
}

}  // namespace zyl::external
