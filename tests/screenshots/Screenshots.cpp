// The screenshot program: zyl_screenshots <output folder> [name ...]
#include "Screenshots.h"

#include "foundation/ui/Prompt.h"
#include "foundation/ui/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace zyl::shots {

namespace {
// Registration runs while the static variables of the shot files are initialised, in no fixed
// order between files. The function-local static makes sure the map exists at the first call.
// Being a std::map, it also makes the program take the shots in order of name.
std::map<std::string, TShotFactory>& Shots() {
  static std::map<std::string, TShotFactory> shots;
  return shots;
}
// Created at the first call of TempDir, and removed with its contents when the static is
// destroyed.
QTemporaryDir& Temp() {
  static QTemporaryDir dir;
  return dir;
}
}  // namespace

// The result exists only so that the macro can initialise a static bool with the call. A second
// registration under the same name replaces the first.
bool Register(const char* name, TShotFactory factory) {
  Shots()[name] = std::move(factory);
  return true;
}

bool RegisterWithCommonPages(const char* name, TShotFactory factory) {
  for (const char* page : {"General", "Results", "Visualisation"}) {
    // The lambda keeps its own copy of the factory, because the last line of the function moves
    // the original away. `page` points to a string literal, so holding the bare pointer is fine.
    Shots()[std::string(name) + "_" + page] = [factory, page]() -> QWidget* {
      QWidget* w = factory();
      QWidget* sheet = w ? w->findChild<QWidget*>(QString("ts") + page) : nullptr;
      // Covers both a factory that answered nullptr and a frame without the page. The nullptr
      // answer makes main pass over the shot without counting it as failed.
      if (!sheet) {
        delete w;
        return nullptr;
      }
      // Climbs from the page to the window and switches each tab widget on the way, so a page
      // nested in other tabs becomes visible too. A QTabWidget keeps its pages in an inner stack,
      // which is why it is looked for two parents up.
      for (QWidget* p = sheet; p && p->parentWidget(); p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()); tabs && tabs->indexOf(p) >= 0)
          tabs->setCurrentWidget(p);
      return w;
    };
  }
  return Register(name, std::move(factory));
}

std::string UserToolName(const std::string& cls) {
  static std::map<std::string, std::string> names;
  // Counted per word, not per class: two classes that both begin with Sphere get Sphere1 and
  // Sphere2, in the order in which they are first asked for.
  static std::map<std::string, int> counts;
  if (auto it = names.find(cls); it != names.end()) return it->second;
  // The leading T is dropped only before a capital. For "TSphereFit3D" b is 1 and e runs from 2 to
  // the F at 7, which gives "Sphere". For "TPCATool" the run of capitals stops at the T that a
  // small letter follows, which gives "PCA".
  size_t b = cls.size() > 1 && cls[0] == 'T' && std::isupper(static_cast<unsigned char>(cls[1])) ? 1 : 0, e = b + 1;
  // one capitalised word, or a run of capitals ("PCA")
  if (e < cls.size() && std::isupper(static_cast<unsigned char>(cls[e])))
    while (e < cls.size() && std::isupper(static_cast<unsigned char>(cls[e])) &&
           !(e + 1 < cls.size() && std::islower(static_cast<unsigned char>(cls[e + 1]))))
      ++e;
  else
    while (e < cls.size() && std::islower(static_cast<unsigned char>(cls[e]))) ++e;
  const std::string word = cls.substr(b, e - b);
  return names[cls] = word + std::to_string(++counts[word]);
}

QString SampleDir() { return QStringLiteral(ZYL_SOURCE_DIR "/samples"); }
void ShowPageNamed(QTabWidget* pages, const QString& name) {
  if (!pages) return;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == name) pages->setCurrentIndex(i);
}

QString TempDir() { return Temp().path(); }

}  // namespace zyl::shots

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setApplicationDisplayName("ZylOstrel");
  // Nothing a fixture does may wait on a modal box.
  zyl::TScopedPrompt prompt;

  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(out);
  // Names from the command line must match the registered ones exactly; with none given, no shot
  // is left out.
  QStringList only;
  for (int i = 2; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);

  int written = 0, failed = 0;
  for (auto& [name, factory] : zyl::shots::Shots()) {
    const QString qname = QString::fromStdString(name);
    if (!only.isEmpty() && !only.contains(qname)) continue;
    // Owns the widget for one round of the loop, so it is deleted before the next factory runs, on
    // the early `continue` paths too.
    std::unique_ptr<QWidget> w;
    try {
      // An exception derived from std::exception costs only this shot: it is printed and counted,
      // and the loop goes on.
      w.reset(factory());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
      ++failed;
      continue;
    }
    if (!w) continue;
    // popup returns at once, so the loop below can go on to grab the menu.
    if (auto* menu = qobject_cast<QMenu*>(w.get()))
      menu->popup(QPoint(10, 10));
    else
      w->show();
    // Ten rounds with 10 ms pauses, about 100 ms in all, let layout, painting and short timers
    // finish before the grab.
    for (int i = 0; i < 10; ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
    const QPixmap pix = w->grab();
    const QString file = out + "/" + qname + ".png";
    if (pix.isNull() || !pix.save(file)) {
      std::fprintf(stderr, "%s: could not write %s\n", name.c_str(), qPrintable(file));
      ++failed;
    } else {
      ++written;
    }
    // ZYL_SHOT_LIVE set: each window stays open for a user (or xdotool) until it is closed
    if (qEnvironmentVariableIsSet("ZYL_SHOT_LIVE"))
      while (w->isVisible()) {
        QApplication::processEvents();
        QThread::msleep(10);
      }
    w->close();
  }
  std::printf("%d screenshots written to %s\n", written, qPrintable(out));
  // A single failed shot is enough for exit code 1; skipped shots do not count.
  return failed ? 1 : 0;
}
