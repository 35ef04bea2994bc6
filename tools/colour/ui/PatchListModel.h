// A taught colour list as the class and reference lists show and edit it; the frame gives
// the rows (icons, cells) and how a new colour is made.
#pragma once

#include <string>

#include "checker/ui/ClassRefLists.h"

namespace zyl {

template <class List, class Base = IClassRefModel>
class TPatchListModel : public Base {
 public:
  explicit TPatchListModel(List& list) : list_(&list) {}
  // The list shown from now on.
  void Bind(List& list) { list_ = &list; }
  int ClassCount() const override { return list_->Count(); }
  int ReferenceCount(int c) const override { return list_->Get(c)->Count(); }
  void DeleteClass(int c) override { list_->Delete(c); }
  void RenameClass(int c, const std::string& name) override { list_->Get(c)->Name = name; }
  int32_t ClassCode(int c) const override { return list_->Get(c)->Code; }
  void SetClassCode(int c, int32_t code) override { list_->Get(c)->Code = code; }
  void DeleteReference(int c, int r) override { list_->Get(c)->Delete(r); }
  void RenameReference(int c, int r, const std::string& name) override { list_->Get(c)->GetReference(r)->Name = name; }
  void DeleteAllReferences(int c) override { list_->Get(c)->Clear(); }

 protected:
  List* list_;
};

// The colour and reference lists of a colour tool's frame: "lvColors" with the columns given,
// "lvReferences", the tool bar "tbColor", the colour names' rule and messages.
TClassRefLists* NewColorLists(QWidget* parent, const QStringList& colorColumns, IClassRefModel* model);
// The common commands of the lists on their actions.
struct TListActions {
  QAction *AddColor, *DelColor, *RenColor, *SetCode, *RenRef, *DelRef, *DelAllRef;
};
void ConnectListCommands(TClassRefLists* lists, const TListActions& a);

}  // namespace zyl
