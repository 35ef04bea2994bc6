// The region and centre command protocol: command strings such as GET;OBJECT=ROI and
// SET;OBJECT=CENTER;VALUE=((10,20),45), their checks, and the text forms of points, lines,
// boxes and centres.  GET routines answer false (answer untouched) for another command; SET
// routines answer false when the value does not parse.
#pragma once

#include <string>

#include "foundation/ArrBinding.h"

namespace zyl {

class TDynVar;
class TZylCmd;

// ---- command checks ----
bool IsGetCmd(const TZylCmd& cmd, const std::string& object);
bool IsSetCmd(const TZylCmd& cmd, const std::string& object);
bool GetCmdValue(const TZylCmd& cmd, std::string& value);
bool IsGetRoiCmd(const TZylCmd& cmd);
bool IsSetRoiCmd(const TZylCmd& cmd);
bool IsGetCenterCmd(const TZylCmd& cmd);
bool IsSetCenterCmd(const TZylCmd& cmd);
bool GetSetRoiValue(const TZylCmd& cmd, std::string& value);

// ---- text forms ----
// "%.5g" with "." as separator; scientific as "1.2346E+005".
std::string FormatCmdFloat(double value);
std::string FormatPointText(double x, double y);                // "(x,y)"
std::string FormatCenterText(double x, double y, double angle);  // "((x,y),angle)"
bool ParsePointText(const std::string& text, float& x, float& y);
bool ParseCenterText(const std::string& text, float& x, float& y, float& angle);

// ---- ROI commands ----
bool GetSetRoiPoints(const TZylCmd& cmd, XYfArr& points, bool& closed);
bool GetSetRoiPoint(const TZylCmd& cmd, float& x, float& y);
bool GetSetRoiLine(const TZylCmd& cmd, float& x, float& y, float& length, float& angle);
bool GetSetRoiCenteredLine(const TZylCmd& cmd, float& x, float& y, float& length, float& angle);
bool GetSetRoiCenter(const TZylCmd& cmd, float& x, float& y, float& angle);
bool GetSetRoiBox(const TZylCmd& cmd, float& cx, float& cy, float& ex, float& ey);
bool GetSetRoiRotatedBox(const TZylCmd& cmd, float& cx, float& cy, float& ex, float& ey, float& angle);

// The answers to exactly GET;OBJECT=ROI (angles in degrees).
bool ReplyRoiPoint(const TZylCmd& cmd, float x, float y, std::string& answer);
bool ReplyRoiLine(const TZylCmd& cmd, float x, float y, float length, float angle, std::string& answer);
bool ReplyRoiCenteredLine(const TZylCmd& cmd, float x, float y, float length, float angle,
                          std::string& answer);
bool ReplyRoiBox(const TZylCmd& cmd, float cx, float cy, float ex, float ey, std::string& answer);
bool ReplyRoiRotatedBox(const TZylCmd& cmd, float cx, float cy, float ex, float ey, float angle,
                        std::string& answer);
// Any command passing IsGetRoiCmd.
bool ReplyRoiCenter(const TZylCmd& cmd, float x, float y, float angle, std::string& answer);

// ---- centre commands ----
bool ReplyCenter(const TZylCmd& cmd, float x, float y, float angle, std::string& answer);
bool ReplyCenterPoint(const TZylCmd& cmd, float x, float y, std::string& answer);
bool GetSetCenter(const TZylCmd& cmd, float& x, float& y, float& angle);
bool GetSetCenterPoint(const TZylCmd& cmd, float& x, float& y);
// Centres made of dynamic parameters: linked components are written as storage names.
bool ReplyDynCenter(const TZylCmd& cmd, const TDynVar& x, const TDynVar& y, const TDynVar& angle,
                    std::string& answer);
bool ReplyDynCenterPoint(const TZylCmd& cmd, const TDynVar& x, const TDynVar& y, std::string& answer);
// `angle` may be null for a tool without one.
bool SetDynCenter(const TZylCmd& cmd, TDynVar& x, TDynVar& y, TDynVar* angle);
bool SetDynCenterPoint(const TZylCmd& cmd, TDynVar& x, TDynVar& y);

}  // namespace zyl
