// The main frame's value-name picker: the script view, the tool list and the camera list
// ask it for a result name ("tool.item").
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace zyl {

class TChecker;
class TTagNameSelectDlg;

// The picker dialog filled for `text` (trimmed): with an entry, the tools or results that
// the entry names (`word` is the entry when given, the text otherwise); when that finds
// nothing, every result name of the list.  The trimmed text is preselected.
std::unique_ptr<TTagNameSelectDlg> MakeValueNamePicker(QWidget* owner, TChecker& list, const std::string& text,
                                                       const std::string& word = std::string());
// Runs the picker (through the prompt interface); on OK the chosen name replaces `text`.
// True when OK was chosen.
bool PickValueName(QWidget* owner, TChecker& list, std::string& text, const std::string& word = std::string());

}  // namespace zyl
