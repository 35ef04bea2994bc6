// The block that travels beside a clipboard text and tells whether the text is the clipboard
// polygon of a particular overlay image in this process.  Image references are 32-bit ids
// handed out per process (never addresses), so the record stays 24 bytes on 64-bit hosts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zyl {

// The registered clipboard format names (MIME types on this platform).
inline constexpr const char* kCustomTextInfoFormat = "application/x-zyl-custom-text-info";
inline constexpr const char* kCustomTextInfoName = "ZYL_CUSTOM_TEXT_INFO";
inline constexpr const char* kBitmapStreamFormat = "application/x-zyl-bitmap-stream";
inline constexpr const char* kOverlayTextInfoMessage = "ZYL_OVERLAY_TEXT_INFO";

struct CustomTextInfo {
  uint32_t ProcessId = 0;  // 0 in a block made up by a reader
  uint32_t MessageId = 0;
  std::array<uint32_t, 4> Images{};  // image ids, 0 when unused
  bool operator==(const CustomTextInfo&) const = default;
};

inline constexpr size_t kCustomTextInfoSize = 24;

// Little-endian 24-byte form.
std::array<uint8_t, kCustomTextInfoSize> EncodeCustomTextInfo(const CustomTextInfo& info);
// Nullopt for a block shorter than 24 bytes (longer blocks: the first 24 bytes).
std::optional<CustomTextInfo> DecodeCustomTextInfo(const uint8_t* data, size_t size);

// This process's identifier.
uint32_t CurrentProcessId();
// The process field set to this process, the message id as given, the images in order.
CustomTextInfo MakeCustomTextInfo(uint32_t messageId, uint32_t image1 = 0, uint32_t image2 = 0,
                                  uint32_t image3 = 0, uint32_t image4 = 0);
// A block read from the clipboard belongs to `image` of this process: read (process not 0),
// written by this process, with the id of "ZYL_OVERLAY_TEXT_INFO" and the image first.
bool IsOwnTextInfo(const CustomTextInfo& info, uint32_t image);

// A process-wide id for a registered message name: the same name gives the same id
// (compared without regard to case), ids start at 0xC000.
uint32_t RegisterMessageName(std::string_view name);
// The id of "ZYL_OVERLAY_TEXT_INFO" in this process.
uint32_t OverlayTextInfoMessageId();
// A new image id, unique in this process (never 0).
uint32_t NewClipboardImageId();

}  // namespace zyl
