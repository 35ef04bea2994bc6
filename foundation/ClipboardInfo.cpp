/*
 * Builds and reads the 24-byte block that marks a clipboard text as belonging to an overlay image,
 * and hands out the ids the block carries. Message ids and image ids are counted per process, so
 * another process may use the same numbers; the ownership test therefore compares the process id
 * as well.
 */
#include "foundation/ClipboardInfo.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "foundation/AsciiCase.h"

namespace zyl {

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::array<uint8_t, kCustomTextInfoSize> EncodeCustomTextInfo(const CustomTextInfo& info) {
  std::array<uint8_t, kCustomTextInfoSize> out{};
  Put32(out.data(), info.ProcessId);
  Put32(out.data() + 4, info.MessageId);
  // The images fill bytes 8 to 23, the last one starting at 8 + 4 * 3 = 20.
  for (int i = 0; i < 4; ++i) Put32(out.data() + 8 + 4 * i, info.Images[i]);
  return out;
}

std::optional<CustomTextInfo> DecodeCustomTextInfo(const uint8_t* data, size_t size) {
  if (!data || size < kCustomTextInfoSize) return std::nullopt;
  CustomTextInfo info;
  info.ProcessId = Get32(data);
  info.MessageId = Get32(data + 4);
  for (int i = 0; i < 4; ++i) info.Images[i] = Get32(data + 8 + 4 * i);
  return info;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

CustomTextInfo MakeCustomTextInfo(uint32_t messageId, uint32_t image1, uint32_t image2,
                                  uint32_t image3, uint32_t image4) {
  CustomTextInfo info;
  info.ProcessId = CurrentProcessId();
  info.MessageId = messageId;
  info.Images = {image1, image2, image3, image4};
  return info;
}

// Compares only the first image. The zero tests keep a default block and an unused image field
// from matching.
bool IsOwnTextInfo(const CustomTextInfo& info, uint32_t image) {
  return info.ProcessId != 0 && info.ProcessId == CurrentProcessId() &&
         info.MessageId == RegisterMessageName(kOverlayTextInfoMessage) && image != 0 &&
         info.Images[0] == image;
}

uint32_t RegisterMessageName(std::string_view name) {
  static std::mutex lock;
  static std::map<std::string, uint32_t> ids;
  std::lock_guard<std::mutex> guard(lock);
  const std::string key = LowerCase(name);
  auto it = ids.find(key);
  if (it != ids.end()) return it->second;
  // Names are never removed, so the map's size gives the next free id: 0xC000 for the first name,
  // 0xC001 for the second.
  const uint32_t id = 0xC000u + static_cast<uint32_t>(ids.size());
  ids.emplace(key, id);
  return id;
}

uint32_t OverlayTextInfoMessageId() {
  static const uint32_t id = RegisterMessageName(kOverlayTextInfoMessage);
  return id;
}

uint32_t NewClipboardImageId() {
  static std::atomic<uint32_t> next{1};
  uint32_t id = next.fetch_add(1);
  // The counter passes through 0 when it wraps after 0xFFFFFFFF; 0 means an unused field, so it is
  // skipped.
  if (id == 0) id = next.fetch_add(1);
  return id;
}

}  // namespace zyl
