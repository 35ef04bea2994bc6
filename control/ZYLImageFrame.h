// What the control TZYLImage needs of its form and main frame: the form's properties, the
// frame's operations that the dispatch interface forwards, and its four notifications.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace zyl {

class IZYLImageFrame {
 public:
  using TNotify = std::function<void()>;
  using TTextNotify = std::function<void(const std::string& text)>;

  virtual ~IZYLImageFrame() = default;

  // ---- the form ----
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool on) = 0;
  virtual int GetBorderStyle() = 0;
  virtual void SetBorderStyle(int style) = 0;
  virtual bool GetActive() = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool on) = 0;
  // The widget a host embeds; created on first use under `parent`.  Null when the frame
  // runs without a user interface.
  virtual QWidget* Widget(QWidget* parent) = 0;

  // ---- the main frame ----
  virtual void Snapshot() = 0;
  virtual bool GetLiveVideo() = 0;
  virtual void SetLiveVideo(bool on) = 0;
  virtual std::string GetConfigFile() = 0;
  virtual void SetConfigFile(const std::string& name) = 0;
  virtual void ExecuteCmd(const std::string& command, const std::string& params) = 0;
  virtual int GetTabMask() = 0;
  virtual void SetTabMask(int mask) = 0;
  virtual void SetHelpPath(const std::string& path) = 0;

  // ---- notifications, set by the control ----
  TNotify OnChanged;
  TTextNotify OnInfo;
  TTextNotify OnError;
  TTextNotify OnCommand;
  TNotify OnActivate;  // the form's activation
};

}  // namespace zyl
