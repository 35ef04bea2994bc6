/*
 * Computes a wafer's thickness from six height profiles passed as text; the image given to Execute
 * is not used. Measure parses the profiles, joins the first three into the top and the last three
 * into the bottom, and subtracts both from BaseHeight point by point. The optional filters run on
 * the thickness before the profile text and the statistics are made, so both show filtered values.
 * Decimation thins out only the text results.
 */
#include "tools/edge/WaferThickness.h"

#include <algorithm>
#include <cmath>

#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferUnit.h"

namespace zyl {

// The profiles are taken by value because they are sorted in place; points at equal positions keep
// their order.
std::vector<XYd> JoinProfiles(std::vector<XYd> p0, std::vector<XYd> p1, std::vector<XYd> p2) {
  // each by increasing position (a profile taken from B to A runs the other way)
  for (std::vector<XYd>* q : {&p0, &p1, &p2})
    std::stable_sort(q->begin(), q->end(), [](const XYd& a, const XYd& b) { return a.y < b.y; });
  const std::vector<XYd>* p[3] = {&p0, &p1, &p2};
  size_t begin[3] = {0, 0, 0}, end[3] = {p0.size(), p1.size(), p2.size()};
  for (int i = 0; i < 2; ++i) {
    const std::vector<XYd>& a = *p[i];
    const std::vector<XYd>& b = *p[i + 1];
    // Only neighbours are compared: with an empty middle profile the outer two are both kept
    // whole, even if they overlap.
    if (a.empty() || b.empty() || !(a.back().y > b.front().y)) continue;
    // If a ends at 10 and b starts at 8, h is 9: a keeps the points below 9 and b those from 9 on,
    // so a point at exactly 9 comes from b alone.
    const double h = (a.back().y + b.front().y) / 2;
    size_t e = a.size();
    while (e > 0 && a[e - 1].y >= h) --e;
    end[i] = e;
    size_t s = 0;
    while (s < b.size() && b[s].y < h) ++s;
    begin[i + 1] = s;
  }
  std::vector<XYd> out;
  // Taken before any cut; with an empty first profile the positions stay as they are.
  const double y0 = p0.empty() ? 0 : p0.front().y;
  for (int i = 0; i < 3; ++i)
    for (size_t k = begin[i]; k < end[i] && k < p[i]->size(); ++k) out.push_back(XYd{(*p[i])[k].x, (*p[i])[k].y - y0});
  return out;
}

void TWaferThickness::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = false;
  for (int i = 0; i < 6; ++i) Profile[i] = AddDynString("", "Profile" + std::to_string(i + 1), true);
  LP = AddDynBool(true, "LP");
  LPL = AddDynInt(3, "LPL", true);
  LPC = AddDynInt(15, "LPC", true);
  Median = AddDynBool(false, "Median");
  MedianL = AddDynInt(41, "MedianL", true);
  BaseHeight = AddDynFloat("BaseHeight", true, 4);
  Decimate = AddDynBool(true, "Decimate");
  Factor = AddDynInt(8, "Factor", true);
  AddTextResult("Top", "Top");
  AddTextResult("Bot", "Bot");
  AddTextResult("Profile", "Profile");
  AddFloatResult("Min", "Min", 5, "");
  AddFloatResult("Max", "Max", 5, "");
  AddFloatResult("TTV", "TTV", 5, "");
  AddFloatResult("Mean", "Mean", 5, "");
  AddFloatResult("Std", "Std", 7, "");
}

void TWaferThickness::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TWaferThickness::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TWaferThickness::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // Accepted with an empty answer and no other effect; other commands go to the base class.
  if (cmd.IsCommand("FUTURE_CMD")) {
    answer.clear();
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TWaferThickness::Execute(void*) {
  return RunWaferFrame(*this, [this] { return Measure(); });
}

bool TWaferThickness::Measure() {
  // a linked setting without a valid value: a profile counts as missing, any other setting
  // refuses the run where it is needed
  auto valid = [](const TDynVar* v) { return !v->LinkedItem() || v->LinkedItem()->Assigned(); };
  auto refuse = [this](const char* text) {
    SetStatusText(text);
    return false;
  };
  // A linked factor is checked before its value is read, and only when decimation is on.
  if (Decimate->Value() && !valid(Factor)) return refuse("Invalid input parameter");
  const int step = Decimate->Value() ? Factor->Value() : 1;
  if (step < 1) return refuse("Invalid decimation factor");
  // An unset entry means a missing profile, which is different from a profile without points.
  std::optional<std::vector<XYd>> p[6];
  for (int i = 0; i < 6; ++i)
    if (valid(Profile[i])) p[i] = ReadPointList(Profile[i]->Value());
  std::optional<std::vector<XYd>> top, bottom;
  // A side is joined only when all three of its profiles are there.
  if (p[0] && p[1] && p[2]) {
    top = JoinProfiles(*p[0], *p[1], *p[2]);
    SetStringValue("Top", PointListText(*top, step));
  }
  if (p[3] && p[4] && p[5]) {
    bottom = JoinProfiles(*p[3], *p[4], *p[5]);
    SetStringValue("Bot", PointListText(*bottom, step));
  }
  // One side alone is no failure: its joined profile has been set and the thickness results are
  // left alone.
  if (!top || !bottom) return true;
  // Top and bottom are paired by index, not by position, and the surplus of the longer one is
  // ignored.
  const size_t n = std::min(top->size(), bottom->size());
  if (n == 0) return true;
  if (!valid(BaseHeight) || (LP->Value() && (!valid(LPL) || !valid(LPC))) || (Median->Value() && !valid(MedianL)))
    return refuse("Invalid input parameter");
  // a filter switched on must not run for ever
  if ((LP->Value() && !FilterSizesValid(LPL->Value(), LPC->Value())) ||
      (Median->Value() && !FilterSizesValid(MedianL->Value(), 0)))
    return refuse("Invalid filter length or count");
  std::vector<double> t(n);
  // A base height of 4 with heights 1.9 and 1.8 gives a thickness of 0.3.
  for (size_t j = 0; j < n; ++j) t[j] = BaseHeight->Value() - (*top)[j].x - (*bottom)[j].x;
  if (LP->Value()) t = MovingAverage(t, LPL->Value(), LPC->Value());
  if (Median->Value()) t = MedianFilter(t, MedianL->Value());
  std::vector<XYd> profile(n);
  for (size_t j = 0; j < n; ++j) profile[j] = XYd{t[j], (*top)[j].y};
  SetStringValue("Profile", PointListText(profile, step));
  // Starting at index 0 needs at least one point, which the return on n == 0 ensures.
  size_t lo = 0, hi = 0;
  double sum = 0;
  for (size_t j = 0; j < n; ++j) {
    if (t[j] < t[lo]) lo = j;
    if (t[j] > t[hi]) hi = j;
    sum += t[j];
  }
  const double mean = sum / static_cast<double>(n);
  // Σt²/n − mean², summed about the mean so that a constant thickness gives exactly 0
  double sq = 0;
  // The sum is divided by n, not n - 1: the values 1 and 3 have mean 2, squares adding up to 2 and
  // a deviation of 1.
  for (double v : t) sq += (v - mean) * (v - mean);
  const double radicand = sq / static_cast<double>(n);
  SetFloatValue("Min", t[lo]);
  SetFloatValue("Max", t[hi]);
  SetFloatValue("TTV", t[hi] - t[lo]);
  SetFloatValue("Mean", mean);
  SetFloatValue("Std", std::sqrt(radicand));
  return true;
}

}  // namespace zyl
