/*
 * Turns a help file and a topic into a local file URL and hands it to the desktop; with an empty
 * URL ShowTopic opens nothing and returns false.
 */
#include "views/ui/DesktopHelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zyl {

std::string TDesktopHelpViewer::TopicUrl(const std::string& helpFile, const std::string& topicPath) {
  const QFileInfo help(QString::fromStdString(helpFile));
  if (!help.exists()) return {};
  if (help.isDir()) {
    const QString page = QDir(help.absoluteFilePath()).filePath(QString::fromStdString(topicPath));
    // Without the topic's page the folder itself is opened.
    if (!QFileInfo::exists(page)) return QUrl::fromLocalFile(help.absoluteFilePath()).toString().toStdString();
    return QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()).toString().toStdString();
  }
  return QUrl::fromLocalFile(help.absoluteFilePath()).toString().toStdString();
}

bool TDesktopHelpViewer::ShowTopic(const std::string& helpFile, const std::string& topicPath) {
  const std::string url = TopicUrl(helpFile, topicPath);
  return !url.empty() && QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void InstallDesktopHelpViewer() {
  // The static object outlives the call, so the pointer given to SetHelpViewer stays valid.
  static TDesktopHelpViewer viewer;
  SetHelpViewer(&viewer);
}

}  // namespace zyl
