// The kinds of messages tools and tool lists report (TChecker::Report).
#pragma once

namespace zyl {

enum TReportKind : int { rkInfo = 0, rkWarning = 1, rkError = 2 };

}  // namespace zyl
