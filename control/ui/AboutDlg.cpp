#include "control/ui/AboutDlg.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <mutex>

#include "control/VersionInfo.h"
#include "foundation/Paths.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

std::mutex aboutLock;
std::string& AboutFileRef() {
  static std::string file;
  return file;
}

}  // namespace

void SetAboutFile(const std::string& fileName) {
  std::lock_guard<std::mutex> l(aboutLock);
  AboutFileRef() = fileName;
}

std::string AboutFile() {
  std::lock_guard<std::mutex> l(aboutLock);
  return AboutFileRef().empty() ? ProgramFileName() : AboutFileRef();
}

TAbout::TAbout(QWidget* parent) : QFrame(parent) {
  setObjectName("About");
  auto* row = new QHBoxLayout(this);
  imageLogo_ = new QLabel(this);
  imageLogo_->setObjectName("ImageLogo");
  imageLogo_->setFixedSize(48, 48);
  imageLogo_->setStyleSheet("background: #1f4e79; border-radius: 6px;");
  row->addWidget(imageLogo_, 0, Qt::AlignTop);
  auto* col = new QVBoxLayout;
  row->addLayout(col, 1);
  auto make = [this, col](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    col->addWidget(l);
    return l;
  };
  labelName_ = make("LabelName");
  QFont f = labelName_->font();
  f.setBold(true);
  labelName_->setFont(f);
  labelVersion_ = make("LabelVersion");
  labelProductVersion_ = make("LabelProductVersion");
  labelCopyright_ = make("LabelCopyright");
  labelProject_ = make("LabelProject");
  labelWebLink_ = make("LabelWebLink");
  labelWebLink_->setCursor(Qt::PointingHandCursor);
  labelWebLink_->setToolTip("go to web site");
  labelWebLink_->setText(kDefaultWebAddress);
  labelWebLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(labelWebLink_, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
  labelWebLink_->setText(QString("<a href=\"%1\">%1</a>").arg(kDefaultWebAddress));
  SetProgramFile(ProgramFileName());
}

void TAbout::SetProgramFile(const std::string& fileName) {
  fileName_ = fileName;
  labelName_->setText(QString::fromStdString(fileName));
  labelVersion_->clear();
  labelProductVersion_->clear();
  labelCopyright_->clear();
  labelProject_->clear();
  std::string full;
  if (!FindFile(fileName, full)) return;
  TVersionInfo info(full);
  if (!info.HasInfo()) return;
  int lang = info.HasLanguage(1044) ? 1044 : info.HasLanguage(2068) ? 2068 : (info.TranslationCount() ? info.GetLocaleID(0) : 0);
  labelName_->setText(QString::fromStdString(info.GetStandardString(1, lang)));
  std::string version = FormatInvariant("Version %d.%d update %d build %d", info.FileVersionPart(0),
                                        info.FileVersionPart(1), info.FileVersionPart(2), info.FileVersionPart(3));
  std::string date = info.GetCustomString(0, lang);
  version = info.GetFileFlag(3) ? FormatInvariant("%s Beta, %s", version.c_str(), date.c_str())
                                : FormatInvariant("%s, %s", version.c_str(), date.c_str());
  labelVersion_->setText(QString::fromStdString(version));
  labelProductVersion_->setText(QString::fromStdString(FormatInvariant(
      "Product Version %d.%d update %d", info.ProductVersionPart(0), info.ProductVersionPart(1), info.ProductVersionPart(2))));
  labelCopyright_->setText(QString::fromStdString(info.GetStandardString(4, lang)));
  std::string project = info.GetCustomString(1, lang);
  labelProject_->setText(project.empty() ? QString() : QString::fromStdString(FormatInvariant("Project %s", project.c_str())));
  std::string web = info.GetCustomString(2, lang);
  if (!web.empty()) labelWebLink_->setText(QString("<a href=\"%1\">%1</a>").arg(QString::fromStdString(web).toHtmlEscaped()));
}

TZYLAboutDlg::TZYLAboutDlg(QWidget* owner, const std::string& fileName) : QDialog(owner) {
  setObjectName("ZYLAboutDlg");
  setWindowTitle("About");
  auto* col = new QVBoxLayout(this);
  about_ = new TAbout(this);
  about_->SetProgramFile(fileName);
  col->addWidget(about_);
  auto* bClose = new QPushButton("Close", this);
  bClose->setObjectName("bClose");
  bClose->setDefault(true);
  connect(bClose, &QPushButton::clicked, this, &QDialog::accept);
  col->addWidget(bClose, 0, Qt::AlignRight);
}

std::unique_ptr<TZYLAboutDlg> CreateAboutDlg(QWidget* owner) {
  return std::make_unique<TZYLAboutDlg>(owner, AboutFile());
}

void ShowAbout(QWidget* owner) {
  auto dlg = CreateAboutDlg(owner);
  ZylPrompt().ExecDialog(*dlg);
}

}  // namespace zyl
