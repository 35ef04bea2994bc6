// The texture matcher: measures the texture of one rectangular region of the grey image,
// measures the texture distance of the patch to every enabled taught reference and reports the
// best texture with its code and reference, the distance, the separation from the runner-up
// and a match verdict, with the patch's ten band values and weights.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "checker/VisualCheckerTool.h"
#include "tools/colour/PatchModel.h"
#include "tools/colour/RegionPatch.h"
#include "tools/colour/TexturePatch.h"

namespace zyl {

namespace texturematcher {

class TTexture;

class TTextureReference : public TTexturePatch {
 public:
  TTextureReference(TTexture* owner, std::string name) : TTexturePatch(std::move(name)), Owner(owner) {}
  TTexture* Owner;
  bool Accepted = true;  // the distance limits' verdict of the last run
  bool Enabled = true;   // a disabled reference is not compared
};

class TTexture : public TPatchClass<TTextureReference> {
 public:
  using TPatchClass::TPatchClass;
  TTextureReference* NewReference(const std::string& name) {
    return Add(std::make_unique<TTextureReference>(this, name));
  }
  bool HasAcceptedReference() const;
};

class TTextureList : public TMatcherClassList<TTexture> {
 public:
  TTexture* NewTexture(const std::string& name, int32_t code) {
    auto t = std::make_unique<TTexture>(name);
    t->Code = code;
    return Add(std::move(t));
  }
  // Of the first two textures; 100 when either holds no reference.
  double Separation() const;
  void Assign(const TTextureList& other);
};

}  // namespace texturematcher

class TTextureMatcher : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TTextureMatcher";
  static constexpr const char* ConfigFrameClass = "TTextureMatcherConfig";
  static bool ClassUsesColorImage() { return false; }
  static bool ClassSupportsTemplates() { return true; }

  using TVisualCheckerTool::TVisualCheckerTool;
  ~TTextureMatcher() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // Every reference's texture from its pixels (disabled ones too).
  void UpdateReferenceTextures();
  bool ParseReferenceBox(const std::string& text, TPixelBox& box) { return zyl::ParseReferenceBox(*this, text, Size, box); }
  // Teaches a reference of a texture from the box of the tool's image view (turned grey);
  // false when the box is not inside it.
  bool TeachFromBox(const std::string& textureName, int32_t code, const std::string& refName, const TPixelBox& box);

  // ---- settings ----
  XYf Center{100, 100};
  XYf Size{100, 100};
  bool Rotate = false;
  TDistanceLimits Limits;
  TTextureSettings Texture;

  texturematcher::TTextureList& Textures() { return textures_; }
  // The grey patch of the last run ("uint8" matrix of the tool's state), none before.
  const void* Patch() const { return patch_; }

  std::function<void()> OnExecuted;
  std::function<void()> OnPasteRoi;
  std::function<void()> OnTexturesChanged;

 private:
  bool Measure_(void* image);

  texturematcher::TTextureList textures_;
  void* patch_ = nullptr;
};

}  // namespace zyl
