/*
 * Checks version data read from a block built into the test program itself, from files that have
 * none, and from a block passed as text. The first test opens its own executable, so its expected
 * values must change together with the block below.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "control/VersionInfo.h"

using namespace zyl;

// A Translation entry is a hexadecimal language followed by a code page: 041404E4 is language
// 0x0414, or 1044, with code page 0x04E4. The same eight digits name the section with that
// language's strings.
ZYL_VERSION_RESOURCE(
    "FileVersion=2.3.4.5\n"
    "ProductVersion=7.8.9.10\n"
    "FileFlags=0x2\n"
    "Translation=040904E4 041404E4\n"
    "\\StringFileInfo\\040904E4\\FileDescription=English description\n"
    "\\StringFileInfo\\041404E4\\FileDescription=Norsk beskrivelse\n"
    "\\StringFileInfo\\041404E4\\Date=2026-12-26\n");

TEST(VersionInfo, ReadsTheBlockOfAnElfFile) {
  char self[PATH_MAX] = {};
  // readlink adds no terminating zero, so the buffer is zeroed and its last byte held back.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  TVersionInfo info(self);
  ASSERT_TRUE(info.HasInfo());
  EXPECT_EQ(info.FileVersionPart(0), 2);
  EXPECT_EQ(info.FileVersionPart(3), 5);
  EXPECT_EQ(info.ProductVersionPart(2), 9);
  EXPECT_EQ(info.TranslationCount(), 2);
  EXPECT_EQ(info.GetLocaleID(1), 1044);
  EXPECT_THROW(info.GetLocaleID(2), std::out_of_range);
  EXPECT_TRUE(info.HasLanguage(1044));
  EXPECT_EQ(info.GetCharset(1044), 0x04E4);
  EXPECT_EQ(info.GetStandardString(1, 1044), "Norsk beskrivelse");
  EXPECT_EQ(info.GetStandardString(1, 1033), "English description");
  EXPECT_EQ(info.GetCustomString(0, 1044), "2026-12-26");
  EXPECT_EQ(info.GetCustomString(1, 1044), "");
  // The argument is not a bit position: FileFlags=0x2 has bit 1 set, yet flag 3 is the one that is
  // on.
  EXPECT_TRUE(info.GetFileFlag(3));   // pre-release
  EXPECT_FALSE(info.GetFileFlag(0));  // debug
}

TEST(VersionInfo, FilesWithoutABlockAnswerNothing) {
  // One path can't be opened and the other is plain text; both must give zeros and empty strings,
  // though an index into the empty translation list still throws.
  for (const char* file : {"/no/such/file", "/etc/hostname"}) {
    TVersionInfo info(file);
    EXPECT_FALSE(info.HasInfo()) << file;
    EXPECT_EQ(info.FileVersionPart(0), 0);
    EXPECT_EQ(info.TranslationCount(), 0);
    EXPECT_THROW(info.GetLocaleID(0), std::out_of_range);
    EXPECT_EQ(info.GetStandardString(1, 1033), "");
    EXPECT_FALSE(info.GetFileFlag(3));
  }
}

TEST(VersionInfo, TheLastEntryOfALanguageGivesTheCodePage) {
  // Language 0x0409 (1033) is listed twice, and the later code page 04B0 wins over 0000. 2068 is
  // 0x0814, which shares its primary language with the listed 0x0414 but must not match it.
  TVersionInfo info = TVersionInfo::FromBlock("Translation=04090000 040904B0 04140000\n");
  EXPECT_EQ(info.GetCharset(1033), 0x04B0);
  EXPECT_EQ(info.GetCharset(2068), 0);
  EXPECT_FALSE(info.HasLanguage(2068));
}
