// A prompt for tests: answers from queues and records everything it was asked.
#pragma once

#include "foundation/ui/Prompt.h"

#include <QPoint>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace zyl {

class TScriptedPrompt : public IPrompt {
 public:
  struct TRecord {
    enum class TKind { Message, Input, Info, Dialog, OpenFile, SaveFile, Popup, Directory } Kind;
    QString Text;            // message text, input prompt, dialog objectName, file caption
    TMsgDlgType Type = TMsgDlgType::mtCustom;
    TMsgDlgButtons Buttons = 0;
    TMsgDlgBtn DefaultButton = TMsgDlgBtn(0);  // of MessageDlgDefault
    std::optional<QPoint> TopLeft = std::nullopt;  // of MessageDlgAt
    QString Title = QString();                     // of MessageDlgTitled
    bool Picture = false;                          // a file question with a picture preview
  };

  // Answers of MessageDlg in order; when empty: mrCancel if offered, else mrNo, else mrOk.
  std::deque<int> Answers;
  // Answers of InputQuery in order; nullopt cancels.  When empty: cancelled.
  std::deque<std::optional<QString>> Inputs;
  // Answers of the file-name questions in order; empty text cancels.  When empty: cancelled.
  std::deque<QString> FileNames;
  // Drives a dialog instead of a modal loop (the dialog is shown, not exec'd); answers its result.
  // Without one, dialogs are rejected.
  std::function<int(QDialog&)> OnExec;
  // Stands in for a popup menu's loop (the menu is prepared, not shown); may trigger an entry
  // and answers it.  Without one, nothing is chosen.
  std::function<QAction*(QMenu&)> OnPopup;

  std::vector<TRecord> Records;

  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                 QWidget* parent) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                  QWidget* parent) override;
  void ShowMessage(const QString& text, QWidget* parent) override;
  int ExecDialog(QDialog& dialog) override;
  QString OpenFileName(const QString& caption, const QString& dir, const QString& filter,
                       QWidget* parent) override;
  QString SaveFileName(const QString& caption, const QString& dir, const QString& filter,
                       QWidget* parent) override;
  int MessageDlgDefault(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgBtn defaultButton, QWidget* parent) override;
  int MessageDlgAt(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   const QPoint& topLeft, QWidget* parent) override;
  int MessageDlgTitled(const QString& title, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                       QWidget* parent) override;
  // Answered as the plain file questions, recorded as picture questions.
  QString OpenPictureName(const QString& caption, const QString& dir, const QString& filter,
                          QWidget* parent) override;
  QString SavePictureName(const QString& caption, const QString& dir, const QString& filter,
                          QWidget* parent) override;
  // Answered from FileNames like the file questions.
  QString DirectoryName(const QString& caption, const QString& dir, QWidget* parent) override;
  QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) override;

  // Texts of every message and information box, in order.
  QStringList Messages() const;
  QString LastMessage() const;
};

// Installs a scripted prompt for its lifetime and restores the previous prompt after.
class TScopedPrompt {
 public:
  TScopedPrompt();
  ~TScopedPrompt();
  TScopedPrompt(const TScopedPrompt&) = delete;
  TScopedPrompt& operator=(const TScopedPrompt&) = delete;
  TScriptedPrompt& operator*() { return *prompt_; }
  TScriptedPrompt* operator->() { return prompt_; }

 private:
  TScriptedPrompt* prompt_;
  std::unique_ptr<IPrompt> previous_;
};

}  // namespace zyl
