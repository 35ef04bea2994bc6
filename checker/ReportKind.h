// The kinds of messages tools and tool lists report (TChecker::Report).
#pragma once

namespace zyl {

enum TReportKind : int { rkInfo = 0, rkWarning = 1, rkError = 2 };

// Where a report comes from (a tool, a tool list ...); listeners find out which by a
// checked cast.
class TReportSender {
 public:
  virtual ~TReportSender() = default;
};

}  // namespace zyl
