/*
 * Checks the small block that marks clipboard text as belonging to an image: its byte layout, and
 * the test for whether a block came from this process. Ownership needs a matching process id, a
 * message id and the image in the first slot; the tests break one of these at a time.
 */
#include "foundation/ClipboardInfo.h"

#include <gtest/gtest.h>

using namespace zyl;

TEST(CustomTextInfo, TwentyFourLittleEndianBytes) {
  CustomTextInfo info;
  info.ProcessId = 0x04030201;
  info.MessageId = 0xC001;
  // Two 4-byte ids and four 4-byte images make 24 bytes. Images start at offset 8, and the last
  // one at 20.
  info.Images = {0x11223344, 2, 0, 0xFFFFFFFF};
  const auto raw = EncodeCustomTextInfo(info);
  ASSERT_EQ(raw.size(), 24u);
  EXPECT_EQ(raw[0], 0x01);
  EXPECT_EQ(raw[3], 0x04);
  EXPECT_EQ(raw[4], 0x01);
  EXPECT_EQ(raw[5], 0xC0);
  EXPECT_EQ(raw[8], 0x44);
  EXPECT_EQ(raw[11], 0x11);
  EXPECT_EQ(raw[20], 0xFF);
  auto back = DecodeCustomTextInfo(raw.data(), raw.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, info);
  // A block cut off at 16 bytes is refused instead of being partly filled.
  EXPECT_FALSE(DecodeCustomTextInfo(raw.data(), 16));
  EXPECT_FALSE(DecodeCustomTextInfo(nullptr, 24));
}

TEST(CustomTextInfo, OwnBlockNeedsProcessMessageAndFirstImage) {
  const uint32_t image = NewClipboardImageId();
  const uint32_t other = NewClipboardImageId();
  EXPECT_NE(image, 0u);
  EXPECT_NE(image, other);
  const uint32_t msg = RegisterMessageName(kOverlayTextInfoMessage);
  EXPECT_EQ(msg, OverlayTextInfoMessageId());
  EXPECT_EQ(RegisterMessageName("zyl_overlay_text_info"), msg);
  EXPECT_NE(RegisterMessageName("SOMETHING_ELSE"), msg);

  CustomTextInfo own = MakeCustomTextInfo(msg, image);
  EXPECT_EQ(own.ProcessId, CurrentProcessId());
  EXPECT_EQ(own.Images[1], 0u);
  EXPECT_TRUE(IsOwnTextInfo(own, image));
  EXPECT_FALSE(IsOwnTextInfo(own, other));

  CustomTextInfo foreign = own;  // another process with the same image id
  foreign.ProcessId = own.ProcessId + 1;
  EXPECT_FALSE(IsOwnTextInfo(foreign, image));
  CustomTextInfo madeUp = own;  // what a reader makes up without a block
  madeUp.ProcessId = 0;
  EXPECT_FALSE(IsOwnTextInfo(madeUp, image));
  // Process and image match here, so only the zero message id can cause the refusal.
  CustomTextInfo noMessage = MakeCustomTextInfo(0, image);
  EXPECT_FALSE(IsOwnTextInfo(noMessage, image));
}
