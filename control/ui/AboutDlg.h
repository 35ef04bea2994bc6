// The about frame TAbout (name, version, product version, copyright, project and web
// address of one file, from its version information) and the dialog TZYLAboutDlg.
#pragma once

#include <QDialog>
#include <QFrame>
#include <memory>
#include <string>

class QLabel;

namespace zyl {

class TAbout : public QFrame {
  Q_OBJECT
 public:
  // The maker's web address the web label shows when the file names none.
  static constexpr const char* kDefaultWebAddress = "https://zylostrel.org";

  explicit TAbout(QWidget* parent = nullptr);  // shows the host program's file
  void SetProgramFile(const std::string& fileName);
  const std::string& ProgramFile() const { return fileName_; }

 private:
  std::string fileName_;
  QLabel* imageLogo_;
  QLabel* labelName_;
  QLabel* labelVersion_;
  QLabel* labelProductVersion_;
  QLabel* labelCopyright_;
  QLabel* labelProject_;
  QLabel* labelWebLink_;
};

class TZYLAboutDlg : public QDialog {
  Q_OBJECT
 public:
  TZYLAboutDlg(QWidget* owner, const std::string& fileName);
  TAbout* About() const { return about_; }

 private:
  TAbout* about_;
};

// The process-wide file whose version the dialog shows.
void SetAboutFile(const std::string& fileName);
std::string AboutFile();
// Builds the dialog for the about file (the caller runs it).
std::unique_ptr<TZYLAboutDlg> CreateAboutDlg(QWidget* owner);
// Builds it and runs it through the prompt interface.
void ShowAbout(QWidget* owner);

}  // namespace zyl
