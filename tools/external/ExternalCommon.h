// What the tools holding values set from outside share: point and line keys stored as
// sub-sections, and the reference systems placed at a value.
#pragma once

#include <functional>
#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class IXInifile;
class TZylCmd;

namespace external {

// A point under section.key as "X" and "Y"; a line as "Start" and "Stop" points (start p,
// direction v).
XYf ReadPointKey(IXInifile& store, const std::string& section, const std::string& key, XYf def);
void WritePointKey(IXInifile& store, const std::string& section, const std::string& key, XYf value);
Lin2f ReadLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& def);
void WriteLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& value);

// The switches of a value set from outside at their defaults: not reset to the initial value,
// persistent, pasted values transferred.
void DefaultValueFlags(bool& initValueOnReset, bool& persistant, bool& transferPaste);
// The "InitValueOnReset", "Persistant" and "TransferPaste" keys of a value set from outside.
void ReadValueFlags(IXInifile& store, const std::string& section, bool& initValueOnReset, bool& persistant,
                    bool& transferPaste);
void WriteValueFlags(IXInifile& store, const std::string& section, bool initValueOnReset, bool persistant,
                     bool transferPaste);

// SET ROI with a VALUE key presses the open frame's paste (none while it is closed); true when it did.
bool RunFramePaste(TZylCmd& cmd, const std::function<void()>& paste);

// M · T(p)⁻¹: a system at p with the incoming axes.
M33f SystemAt(const M33f& incoming, XYf p);
// M · (R(v) · T(p))⁻¹, or M · T(p)⁻¹ for a zero v.
M33f SystemAlong(const M33f& incoming, const Lin2f& line);

}  // namespace external
}  // namespace zyl
