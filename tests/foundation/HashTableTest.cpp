/*
 * Checks the bucket hash and the lookup built on it. The hash is the sum of the key's unsigned
 * bytes modulo the bucket count, so permuted keys collide and Find has to compare whole keys,
 * giving the value added first or -1 for an absent key.
 */
#include "foundation/HashTable.h"

#include <gtest/gtest.h>

#include <string>

namespace zyl {
namespace {

TEST(HashTableHashOfText, SumOfUnsignedBytesModuloBuckets) {
  struct Case {
    std::string key;
    int buckets;
    int expected;
  } cases[] = {
      {"", 128, 0},
      {"a", 128, 97},
      {"ab", 128, (97 + 98) % 128},
      {"\xff", 128, 255 % 128},  // bytes count unsigned
      {"\xff\xff\xff\xff", 1024, 1020},
      {"Result_x", 1024, (82 + 101 + 115 + 117 + 108 + 116 + 95 + 120) % 1024},
      {"anything", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HashOfText(c.key, c.buckets), c.expected) << c.key;
}

TEST(HashTableFind, CollidingKeysAreToldApartExactly) {
  THashTable t(128);
  // "aB" and "Ba" share a bucket; "ab" differs only in case from "aB".
  ASSERT_EQ(HashOfText("aB", 128), HashOfText("Ba", 128));
  t.Add("aB", 1);
  t.Add("Ba", 2);
  t.Add("ab", 3);
  EXPECT_EQ(t.Find("aB"), 1);
  EXPECT_EQ(t.Find("Ba"), 2);
  EXPECT_EQ(t.Find("ab"), 3);
  EXPECT_EQ(t.Find("AB"), -1);
  EXPECT_EQ(t.Find("a"), -1);
  EXPECT_EQ(t.Find(""), -1);
  EXPECT_EQ(t.Count(), 3);
}

TEST(HashTableFind, DuplicatesKeepInsertionOrderAndClearEmpties) {
  THashTable t(128);
  t.Add("x", 7);
  t.Add("x", 8);
  t.Add("", 9);
  EXPECT_EQ(t.Find("x"), 7);
  EXPECT_EQ(t.Find(""), 9);
  // The empty key sums to 0 and lands in bucket 0; "x" is 120 and stays out of it.
  EXPECT_EQ(t.Bucket(0).size(), 1u);
  EXPECT_EQ(t.Count(), 3);
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Find("x"), -1);
  for (int b = 0; b < t.BucketCount(); ++b) EXPECT_TRUE(t.Bucket(b).empty());
}

TEST(HashTableFind, ManyKeysOverEveryBucket) {
  for (int buckets : {128, 1024, 7}) {
    THashTable t(buckets);
    const int n = 3000;
    // Keys such as Value12_x and Value21_x have equal byte sums and collide at each bucket count;
    // with 7 buckets the average chain exceeds 400 entries.
    for (int i = 0; i < n; ++i) t.Add("Value" + std::to_string(i) + "_x", i);
    int used = 0;
    for (int b = 0; b < t.BucketCount(); ++b) used += t.Bucket(b).empty() ? 0 : 1;
    EXPECT_GT(used, 1);
    for (int i = 0; i < n; ++i) ASSERT_EQ(t.Find("Value" + std::to_string(i) + "_x"), i);
    EXPECT_EQ(t.Find("Value3000_x"), -1);
    EXPECT_EQ(t.Count(), n);
  }
}

TEST(HashTableCreate, BucketCountBelowOneStillWorks) {
  // The hash divides by the bucket count, so counts below one are raised to 1.
  for (int buckets : {0, -5}) {
    THashTable t(buckets);
    EXPECT_EQ(t.BucketCount(), 1);
    t.Add("k", 4);
    EXPECT_EQ(t.Find("k"), 4);
  }
}

}  // namespace
}  // namespace zyl
