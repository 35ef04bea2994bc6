// The control TZYLImage: the COM face of one main frame.  It answers IZYLImage (a
// dispatch interface with every property and method by dispatch id and by name),
// IConnectionPointContainer with the one connection point of IZYLImageEvents, and
// IWidgetEmbedding.  Every call catches every failure and answers it as a failure result
// with the message as error information.
#pragma once

#include <memory>

#include "control/ZYLImageFrame.h"
#include "control/ZylOstrelTypeLib.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"

namespace zyl {

class TZYLImage final : public com::IDispatch,
                        public com::IConnectionPointContainer,
                        public com::IWidgetEmbedding {
 public:
  static constexpr const char* kCaption = "ZYLImage";

  // Takes the frame over; the control runs its initialisation on it (empty configuration
  // name, hooks, help path).
  explicit TZYLImage(std::unique_ptr<IZYLImageFrame> frame);

  // IUnknown (one identity for all three interfaces)
  com::HRESULT QueryInterface(const com::IID& iid, com::IUnknown** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  // IDispatch
  com::HRESULT GetIDsOfNames(const std::vector<std::string>& names, std::vector<com::DISPID>& ids) override;
  com::HRESULT Invoke(com::DISPID id, uint16_t flags, const com::TDispArgs& args, com::TVariant* result) override;
  // IConnectionPointContainer
  com::HRESULT FindConnectionPoint(const com::IID& iid, com::IConnectionPoint** point) override;
  // IWidgetEmbedding
  com::HRESULT GetWidget(QWidget* parent, QWidget** widget) override;

  IZYLImageFrame& Frame() { return *frame_; }
  const com::TDispatchTable& Table() const { return table_; }

  // Fire the events on the connected sink; nothing without one.  A sink that fails raises
  // its message (std::runtime_error) to the caller.
  void FireOnActivate();
  void FireOnChange();
  void FireOnInfo(const std::string& text);
  void FireOnError(const std::string& text);
  void FireOnCommand(const std::string& text);

  // Live controls of the process.
  static int LiveCount();

 private:
  ~TZYLImage() override;
  void BuildTable();
  void HookFrame();
  void Fire(com::DISPID id, const com::TDispArgs& args);

  com::TRefCount refs_;
  std::unique_ptr<IZYLImageFrame> frame_;
  com::TDispatchTable table_;
  com::TConnectionPoint events_;
};

}  // namespace zyl
