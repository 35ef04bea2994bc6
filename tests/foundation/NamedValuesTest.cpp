/*
 * Tests a list of named values with GoogleTest: numbers, texts, arrays, and compounds such as
 * points, lines and planes, which lie in the list as runs of neighbouring scalar items. The tests
 * build a descriptor, write through it or through an item, and read the result back by name, by
 * position or as text. ChangeLog hooks into the change handlers to show which writes count as
 * changes, and the NamedValuesTyped fixture supplies one list with many layouts for the typed
 * reads and writes. MemIni keeps display settings in memory, so saving and loading them needs no
 * file.
 */
#include "foundation/NamedValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XInifile.h"
#include "support/LocaleGuard.h"

namespace zyl {
namespace {

// NaN compares unequal to itself, so a test that expects one back goes through std::isnan or the
// comparison helpers, not EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

// Counts change callbacks per item name.
struct ChangeLog {
  // Keyed by the name an item has when its handler fires, so an item renamed after Watch counts
  // under its new name. Reading a name that never fired through operator[] adds a zero entry,
  // which leaves Total unchanged.
  std::map<std::string, int> calls;
  void Watch(TVectorItem* item) {
    // The handler keeps the address of this log, so the log has to stay in place for as long as a
    // write may reach the item. An item has one handler slot, and watching it replaces whatever
    // was set there before.
    item->OnChange = [this](TVectorItem* s) { ++calls[s->Name()]; };
  }
  // Covers the items that are in the list now. Items inserted later have no handler until they are
  // watched themselves.
  void WatchAll(TVectorDescriptor& d) {
    for (int i = 0; i < d.Count(); ++i) Watch(d.GetItem(i));
  }
  int Total() const {
    int n = 0;
    for (auto& [k, v] : calls) n += v;
    return n;
  }
};

// Names come in list order, so one comparison checks both which items are left and where they are.
std::vector<std::string> Names(const TVectorDescriptor& d) {
  std::vector<std::string> r;
  for (int i = 0; i < d.Count(); ++i) r.push_back(d.GetItem(i)->Name());
  return r;
}

// ---- comparisons -------------------------------------------------------------------------

TEST(NamedValuesCompare, SameValueNaN) {
  // Near 1.0 the tolerance is 1e-12, so a difference of 1e-13 passes and 1e-11 does not. The pair
  // 0.0 and 1e-12 lies exactly on the floor and still counts as equal, so the bound itself belongs
  // to the tolerance. At 1e6 the tolerance has grown to 1e-6, which lets 1e-7 pass and stops 1e-5.
  struct Case {
    double a, b;
    bool same;
  } cases[] = {
      {1.0, 1.0, true},
      {1.0, 1.0 + 1e-13, true},
      {1.0, 1.0 + 1e-11, false},
      {0.0, 1e-12, true},       // absolute floor
      {0.0, 2e-12, false},
      {1e6, 1e6 + 1e-7, true},  // relative tolerance 1e-12 * 1e6
      {1e6, 1e6 + 1e-5, false},
      {-1.0, 1.0, false},
      {kNaN, kNaN, true},
      {kNaN, 0.0, false},
      {0.0, kNaN, false},
      {INFINITY, INFINITY, false},  // inf - inf is NaN, never within tolerance
  };
  for (const Case& c : cases) EXPECT_EQ(SameValueNaN(c.a, c.b), c.same) << c.a << " " << c.b;
}

// Singles are compared without a tolerance: nextafter(1.0f, 2.0f) is the very next float after 1
// and already differs. The comparison is still by value and not by bits, since -0.0f matches 0.0f,
// and two NaNs match although == would say no. For a point, one NaN coordinate is enough.
TEST(NamedValuesCompare, SameSingleNaNAndIsNanXYf) {
  EXPECT_TRUE(SameSingleNaN(kNaNf, kNaNf));
  EXPECT_FALSE(SameSingleNaN(kNaNf, 1.0f));
  EXPECT_FALSE(SameSingleNaN(1.0f, std::nextafter(1.0f, 2.0f)));
  EXPECT_TRUE(SameSingleNaN(-0.0f, 0.0f));
  EXPECT_TRUE(IsNanXYf(XYf{kNaNf, 0}));
  EXPECT_TRUE(IsNanXYf(XYf{0, kNaNf}));
  EXPECT_FALSE(IsNanXYf(XYf{0, 1}));
}

// ---- items -------------------------------------------------------------------------------

TEST(NamedValuesItem, CreatedEmpty) {
  TVectorDescriptor d(nullptr, "Tool");
  TVectorItem* it = d.InsertScalar(0, "Area", "Fläche", "mm²", 2);
  EXPECT_EQ(it->Owner(), &d);
  EXPECT_EQ(it->Value(), 0.0);
  // A value of 0.0 does not tell an untouched item from one that was given zero. The assigned flag
  // does, and it starts out false.
  EXPECT_FALSE(it->Assigned());
  EXPECT_EQ(it->Flags(), 0u);
  EXPECT_FALSE(it->OnChange);
  EXPECT_EQ(it->Caption(), "Fläche");
  EXPECT_EQ(it->MeasurementUnit(), "mm²");
  EXPECT_EQ(it->Precision(), 2);
}

// A watched item takes a new number only when it differs from the held one by more than the
// tolerance, so handlers are not called for rounding noise. The count runs: 1.0 fires, 1.0 + 1e-13
// is dropped, 1.0 again is silent, the first NaN fires, the second is silent, and 0.0 fires, three
// calls in all.
TEST(NamedValuesItem, SetValueWithChangeCallbackKeepsNearValues) {
  TVectorDescriptor d;
  TVectorItem* it = d.InsertScalarPlain(0, "v", "v");
  ChangeLog log;
  log.Watch(it);
  it->SetValue(1.0);
  it->SetValue(1.0 + 1e-13);
  EXPECT_EQ(it->Value(), 1.0);
  EXPECT_EQ(log.calls["v"], 1);
  EXPECT_TRUE(it->Assigned());

  it->SetAssigned(false);
  it->SetValue(1.0);  // same value: nothing changes but it is assigned again
  EXPECT_TRUE(it->Assigned());
  EXPECT_EQ(log.calls["v"], 1);

  it->SetValue(kNaN);
  it->SetValue(kNaN);
  EXPECT_TRUE(std::isnan(it->Value()));
  EXPECT_EQ(log.calls["v"], 2);
  it->SetValue(0.0);
  EXPECT_EQ(log.calls["v"], 3);
}

// With no handler set the write goes through without the comparison, so the item holds 1.0 + 1e-13
// and not the 1.0 a watched item would keep. The exact content of an item can thus depend on
// whether it had a handler when it was written.
TEST(NamedValuesItem, SetValueWithoutCallbackAlwaysStores) {
  TVectorDescriptor d;
  TVectorItem* it = d.InsertScalarPlain(0, "v", "v");
  it->SetValue(1.0);
  it->SetValue(1.0 + 1e-13);
  EXPECT_EQ(it->Value(), 1.0 + 1e-13);
}

// The owner's name and a dot go in front of both the name and the caption. A descriptor without a
// name adds nothing, not even the dot.
TEST(NamedValuesItem, FullNameAndCaption) {
  TVectorDescriptor named(nullptr, "Tool1");
  TVectorItem* a = named.InsertScalar(0, "Area", "Surface", "", 0);
  EXPECT_EQ(a->GetFullName(), "Tool1.Area");
  EXPECT_EQ(a->GetFullCaption(), "Tool1.Surface");
  TVectorDescriptor anonymous;
  TVectorItem* b = anonymous.InsertScalar(0, "Area", "Surface", "", 0);
  EXPECT_EQ(b->GetFullName(), "Area");
  EXPECT_EQ(b->GetFullCaption(), "Surface");
}

// Precision -1 gives a general form with up to 15 significant digits: 1/3 ends after fifteen
// threes, 0.1 shows no tail of binary rounding, and 1e20 switches to an exponent. From 0 upwards
// the precision is a fixed number of decimals, so -0.5 at 3 becomes -0.500.
TEST(NamedValuesItem, ScalarAsText) {
  TVectorDescriptor d;
  TVectorItem* it = d.InsertScalar(0, "v", "v", "", -1);
  struct Case {
    double v;
    int precision;
    const char* text;
  } cases[] = {
      {0.1, -1, "0.1"},
      {1.0 / 3.0, -1, "0.333333333333333"},
      {2.5, -1, "2.5"},
      {1e20, -1, "1e+20"},
      {3.14159, 2, "3.14"},
      {2.0, 0, "2"},
      {-0.5, 3, "-0.500"},
  };
  for (const Case& c : cases) {
    it->SetPrecision(c.precision);
    it->SetValue(c.v);
    EXPECT_EQ(it->GetAsText(), c.text);
  }
  // The item still holds -0.5 from the last row, so a long text could come only from the
  // precision. Taken literally, 1 << 30 would ask for about a billion decimals.
  it->SetPrecision(1 << 30);  // a wild precision gives a bounded text
  EXPECT_LT(it->GetAsText().size(), 64u);
}

// The C number functions follow the locale: under a decimal comma printf writes 3,14 and strtod
// stops at the point in 1.25. The item has to write a point whatever the locale is, and to read
// both signs.
TEST(NamedValuesItem, ScalarAsTextIsInvariantUnderACommaLocale) {
  test::TLocaleGuard g(test::kCommaLocale);
  // Without the locale the test would run with a decimal point and prove nothing, so it reports
  // itself as skipped and not as passed.
  if (!g.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  TVectorDescriptor d;
  TVectorItem* it = d.InsertScalar(0, "v", "v", "", 2);
  it->SetValue(3.14159);
  EXPECT_EQ(it->GetAsText(), "3.14");
  it->SetAsText("1.25");
  EXPECT_DOUBLE_EQ(it->Value(), 1.25);
  it->SetAsText("1,5");
  EXPECT_DOUBLE_EQ(it->Value(), 1.5);
}

TEST(NamedValuesItem, ScalarSetAsText) {
  TVectorDescriptor d;
  TVectorItem* it = d.InsertScalar(0, "v", "v", "", -1);
  // A comma is read as the decimal sign, so 2,5 is two and a half.
  it->SetAsText("2,5");
  EXPECT_DOUBLE_EQ(it->Value(), 2.5);
  it->SetAsText("-1.5e3");
  EXPECT_DOUBLE_EQ(it->Value(), -1500.0);
  // Each text starts from 7.0 and a cleared flag, so the 0.0 and the set flag afterwards must both
  // come from SetAsText. The text 1.2.3x shows that a readable beginning is not enough: the text
  // has to be a number to its end, or 0 is stored.
  for (const char* bad : {"abc", "", "1.2.3x"}) {
    it->SetValue(7.0);
    it->SetAssigned(false);
    it->SetAsText(bad);
    EXPECT_EQ(it->Value(), 0.0) << bad;
    EXPECT_TRUE(it->Assigned()) << bad;
  }
}

// The first write happens before the log is attached, so the log starts from a known "a".
// Repeating it is silent, while the change of case and the change to an empty text each fire,
// which makes two calls.
TEST(NamedValuesItem, TextFiresOnlyOnChange) {
  TVectorDescriptor d;
  TTextVectorItem* t = d.InsertText(0, "Status", "Status");
  EXPECT_EQ(t->Precision(), -1);
  EXPECT_EQ(t->MeasurementUnit(), "");
  t->SetAsText("a");  // no callback yet
  EXPECT_EQ(t->GetAsText(), "a");
  ChangeLog log;
  log.Watch(t);
  t->SetAsText("a");
  EXPECT_EQ(log.calls["Status"], 0);
  t->SetAsText("A");  // exact comparison
  t->SetAsText("");
  EXPECT_EQ(log.calls["Status"], 2);
  EXPECT_EQ(t->Text(), "");
  EXPECT_TRUE(t->Assigned());
}

// ---- array items -------------------------------------------------------------------------

TEST(NamedValuesArrayItem, ChangeDetection) {
  TVectorDescriptor d;
  // The list owns the items, and the returned pointers stay usable while more items are inserted.
  // The array tests below rely on this.
  auto* f = d.InsertFloatArray(0, "F", "F", "", 1);
  auto* p = d.InsertXYfArray(1, "P", "P", "", 1);
  auto* pp = d.InsertXYfArrArray(2, "PP", "PP", "", 1);
  EXPECT_TRUE(f->Values().empty());
  ChangeLog log;
  log.WatchAll(d);

  // The item starts empty, so the first write already is a change. Four of the six writes count:
  // {1, 2}, the longer {1, 2, 3}, the element that became 4, and the first NaN.
  f->SetValues({1, 2});
  f->SetValues({1, 2});       // same
  f->SetValues({1, 2, 3});    // length
  f->SetValues({1, 2, 4});    // element
  f->SetValues({1, 2, kNaNf});
  f->SetValues({1, 2, kNaNf});  // NaN equals NaN for floats
  EXPECT_EQ(log.calls["F"], 4);
  EXPECT_EQ(f->Values().size(), 3u);

  // Four of five writes count here, and only the repeated {1, 2} is silent. Writing a point with a
  // NaN again fires again, unlike the same case for the float array above.
  p->SetValues({{1, 2}});
  p->SetValues({{1, 2}});
  p->SetValues({{1, 3}});
  p->SetValues({{kNaNf, 3}});
  p->SetValues({{kNaNf, 3}});  // point coordinates compare exactly: NaN differs
  EXPECT_EQ(log.calls["P"], 4);

  // An empty inner array is an element of its own. The third write only puts one point into it,
  // and that alone is a change.
  pp->SetValues({{{1, 2}}, {}});
  pp->SetValues({{{1, 2}}, {}});
  pp->SetValues({{{1, 2}}, {{0, 0}}});  // inner length
  pp->SetValues({{{1, 2}}});             // outer length
  EXPECT_EQ(log.calls["PP"], 3);
  EXPECT_TRUE(pp->Assigned());
}

TEST(NamedValuesArrayItem, StoresWithoutCallbackAndMarksAssigned) {
  TVectorDescriptor d;
  auto* z = d.InsertXYZfArray(0, "Z", "Z", "", 1);
  z->SetValues({{1, 2, 3}});
  // SetValues sets the flag itself, so no call of SetAssigned is needed after it.
  EXPECT_TRUE(z->Assigned());
  ASSERT_EQ(z->Values().size(), 1u);
  EXPECT_EQ(z->Values()[0].z, 3.0f);
}

TEST(NamedValuesArrayItem, TupleTexts) {
  TVectorDescriptor d;
  auto* f = d.InsertFloatArray(0, "F", "F", "", 1);
  auto* p = d.InsertXYfArray(1, "P", "P", "", 1);
  auto* z = d.InsertXYZfArray(2, "Z", "Z", "", 0);
  auto* ff = d.InsertFloatArrArray(3, "FF", "FF", "", 0);
  auto* pp = d.InsertXYfArrArray(4, "PP", "PP", "", 0);
  auto* zz = d.InsertXYZfArrArray(5, "ZZ", "ZZ", "", 0);
  f->SetValues({1.5f, 2.5f});
  p->SetValues({{1, 2}, {3, 4}});
  z->SetValues({{1, 2, 3}});
  ff->SetValues({{1, 2}, {3}});
  pp->SetValues({{{1, 2}}, {{3, 4}, {5, 6}}});
  zz->SetValues({{{1, 2, 3}}});
  // A list writes a comma after each element, the last one included, while a point writes none
  // after its last coordinate. That tells (1,2,), a list of two numbers, from (1,2), a point.
  // Nesting repeats the rule: (((1,2,3),),) is a list of one list of one point. Precision applies
  // to each number, so 1 at precision 1 reads 1.0.
  EXPECT_EQ(f->GetAsText(), "(1.5,2.5,)");
  EXPECT_EQ(p->GetAsText(), "((1.0,2.0),(3.0,4.0),)");
  EXPECT_EQ(z->GetAsText(), "((1,2,3),)");
  EXPECT_EQ(ff->GetAsText(), "((1,2,),(3,),)");
  EXPECT_EQ(pp->GetAsText(), "(((1,2),),((3,4),(5,6),),)");
  EXPECT_EQ(zz->GetAsText(), "(((1,2,3),),)");
  bool assigned = false;
  std::string text;
  ASSERT_TRUE(d.GetText("P", text, assigned));  // array items read as text
  EXPECT_EQ(text, "((1.0,2.0),(3.0,4.0),)");
  EXPECT_TRUE(assigned);
}

// A decimal comma would spoil the tuple format itself, since the comma already separates the
// numbers: 1,5 inside a tuple could not be told from a 1 and a 5.
TEST(NamedValuesArrayItem, TupleTextsAreInvariantUnderCommaLocale) {
  test::TLocaleGuard g("de_DE.UTF-8");
  if (!g.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  TVectorDescriptor d;
  auto* p = d.InsertXYfArray(0, "P", "P", "", 1);
  p->SetAsText("((1.5,2.0),(3.0,4.5),)");
  ASSERT_EQ(p->Values().size(), 2u);
  EXPECT_EQ(p->Values()[1].y, 4.5f);
  EXPECT_EQ(p->GetAsText(), "((1.5,2.0),(3.0,4.5),)");
}

TEST(NamedValuesArrayItem, SetAsTextRoundTrips) {
  TVectorDescriptor d;
  auto* f = d.InsertFloatArray(0, "F", "F", "", 2);
  auto* p = d.InsertXYfArray(1, "P", "P", "", 2);
  auto* z = d.InsertXYZfArray(2, "Z", "Z", "", 2);
  auto* ff = d.InsertFloatArrArray(3, "FF", "FF", "", 2);
  auto* pp = d.InsertXYfArrArray(4, "PP", "PP", "", 2);
  auto* zz = d.InsertXYZfArrArray(5, "ZZ", "ZZ", "", 2);

  // The reader accepts more than the writer produces: blanks after the commas and a list without
  // its final comma are both fine.
  f->SetAsText("(1.5, 2.5)");  // as a script writes it
  EXPECT_EQ(f->Values(), (floatArr{1.5f, 2.5f}));
  p->SetAsText("((1.0, 2.0), (3.0, 4.0))");
  ASSERT_EQ(p->Values().size(), 2u);
  EXPECT_EQ(p->Values()[1].x, 3.0f);
  z->SetAsText("((1,2,3),(4,5,6),)");
  ASSERT_EQ(z->Values().size(), 2u);
  EXPECT_EQ(z->Values()[1].z, 6.0f);
  ff->SetAsText("((1,2,),(3,),)");
  EXPECT_EQ(ff->Values(), (floatArrArr{{1, 2}, {3}}));
  pp->SetAsText("(((1,2),(3,4),),)");
  ASSERT_EQ(pp->Values().size(), 1u);
  EXPECT_EQ(pp->Values()[0].size(), 2u);
  zz->SetAsText("(((1,2,3),),((4,5,6),(7,8,9),),)");
  ASSERT_EQ(zz->Values().size(), 2u);
  EXPECT_EQ(zz->Values()[1][1].z, 9.0f);

  // Each item reads back what it writes, the empty array included.
  TVectorItem* all[] = {f, p, z, ff, pp, zz};
  // Text is compared with text, because two decimals need not carry a stored number exactly.
  // ClearContent empties the array, "()" reads as an empty list, and blanks around or inside the
  // brackets make no difference.
  for (TVectorItem* it : all) {
    const std::string text = it->GetAsText();
    it->SetAsText(text);
    EXPECT_EQ(it->GetAsText(), text) << it->Name();
    it->ClearContent();
    EXPECT_EQ(it->GetAsText(), "()") << it->Name();
    it->SetAsText("()");
    EXPECT_EQ(it->GetAsText(), "()") << it->Name();
    it->SetAsText(" ( ) ");
    EXPECT_EQ(it->GetAsText(), "()") << it->Name();
  }
}

TEST(NamedValuesArrayItem, UnreadableTextNeverCrashes) {
  TVectorDescriptor d;
  auto* f = d.InsertFloatArray(0, "F", "F", "", 2);
  auto* pp = d.InsertXYfArrArray(1, "PP", "PP", "", 2);
  // The texts mix missing brackets, too many levels, brackets that do not pair up and separators
  // foreign to the format. The loop asks that SetAsText returns for each of them and that F counts
  // as assigned.
  for (const char* bad : {"garbage", "((((1))))", "(((", ")))", "(1,2", "[;;]"}) {
    f->SetAsText(bad);
    pp->SetAsText(bad);
    EXPECT_TRUE(f->Assigned());
  }
  // Four opening brackets are one level more than an array of point arrays has. The number is not
  // pressed into some inner array; the item ends up empty.
  pp->SetAsText("((((1))))");
  EXPECT_TRUE(pp->Values().empty());
}

// ---- descriptor: list and index --------------------------------------------------------------

// An item that counts its destructions.
struct CountedItem : TVectorItem {
  // The name doubles as the caption. The counter belongs to the test and has to outlive the item,
  // because the destructor writes to it.
  CountedItem(TVectorDescriptor* d, const std::string& n, int* deaths)
      : TVectorItem(d, n, n, "", 0), deaths_(deaths) {}
  // The list frees its items through TVectorItem pointers, and this destructor still runs because
  // the one in the base class is virtual.
  ~CountedItem() override { ++*deaths_; }
  int* deaths_;
};

TEST(NamedValuesDescriptor, ListFreesEachItemOnceAndHandsExtractedOnesOver) {
  // Declared outside the inner block, so that the items freed by the descriptor's own destructor
  // can be counted afterwards.
  int deaths = 0;
  {
    TVectorDescriptor d;
    d.Add(std::make_unique<CountedItem>(&d, "a", &deaths));
    d.Add(std::make_unique<CountedItem>(&d, "b", &deaths));
    d.Insert(0, std::make_unique<CountedItem>(&d, "c", &deaths));
    d.Add(std::make_unique<CountedItem>(&d, "d", &deaths));
    d.Move(3, 1);  // c d a b
    EXPECT_EQ(deaths, 0);
    d.Delete(2);
    EXPECT_EQ(deaths, 1);
    // Extract hands ownership to the caller. The count stays at 1 while x holds the item and rises
    // only when x is reset.
    std::unique_ptr<TVectorItem> x = d.Extract(0);
    EXPECT_EQ(x->Name(), "c");
    EXPECT_EQ(deaths, 1);
    x.reset();
    EXPECT_EQ(deaths, 2);
    // The list holds two items here, so position 5 does not exist. The new item is already in the
    // argument when the position is refused, and unwinding frees it.
    EXPECT_THROW(d.Insert(5, std::make_unique<CountedItem>(&d, "e", &deaths)), std::out_of_range);
    EXPECT_EQ(deaths, 3);  // the refused item is not leaked
    EXPECT_EQ(Names(d), (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(d.IndexOf("b"), 1);
  }
  // The items a, c and e were freed one by one inside the block; the destructor then frees the
  // remaining d and b, three plus two.
  EXPECT_EQ(deaths, 5);
}

// A descriptor keeps its items' values in an array of its own: each item's value, flags,
// assigned flag and change handler follow it through every change of the list, in and out.
TEST(NamedValuesDescriptor, AnItemKeepsItsValueThroughEveryChangeOfTheList) {
  TVectorDescriptor d;
  ChangeLog log;
  // Builds an item that already has its value, flags and perhaps a handler before it belongs to a
  // list. Joining the list must therefore carry that state over and not reset it.
  auto item = [&](const char* name, double v, bool watched) {
    auto it = std::make_unique<TVectorItem>(&d, name, name, "", 0);
    it->SetValue(v);
    // The flags are derived from the value, so items differ in both. A mix-up of two items' places
    // would show in either one.
    it->SetFlags(static_cast<uint32_t>(v));
    if (watched) log.Watch(it.get());  // set before the item joins the list
    return it;
  };
  d.Add(item("a", 1, true));
  d.Add(item("b", 2, false));
  // many in front: the array grows and every item moves in it
  for (int i = 0; i < 100; ++i) d.Insert(0, item(("f" + std::to_string(i)).c_str(), 10 + i, false));
  d.GetItem(d.IndexOf("f7"))->SetAssigned(false);
  // The item a travels from behind a hundred others to the front and then to the back, so the
  // items in between shift both ways.
  d.Move(d.IndexOf("a"), 0);
  d.Move(0, d.Count() - 1);
  // Compares what each item reports with what the descriptor's own array holds at that item's
  // position; a mismatch means the item reads a place that is not its own. The values are compared
  // with !=, which a NaN would fail even against itself, so the test keeps to ordinary numbers.
  const auto agree = [&](const TVectorDescriptor& x) {
    for (int i = 0; i < x.Count(); ++i) {
      const TVectorItem* it = x.GetItem(i);
      const TItemValue& v = x.ItemValueAt(i);
      if (v.value != it->Value() || v.assigned != it->Assigned() || v.flags != it->Flags()) return false;
    }
    return true;
  };
  EXPECT_TRUE(agree(d));
  EXPECT_EQ(d.GetValue("a"), 1);
  EXPECT_EQ(d.GetValue("b"), 2);
  // The loop gave f99 the value 10 + 99 = 109, and by the same rule f50 below has 60 as value and
  // as flags.
  EXPECT_EQ(d.GetValue("f99"), 109);
  EXPECT_FALSE(d.FindItem("f7")->Assigned());
  EXPECT_EQ(d.FindItem("f50")->Flags(), 60u);

  // The handler set before joining fires on writes through the list and on clearing.
  EXPECT_TRUE(d.SetScalar("a", 5, true));
  // This is the first call for a: the log was attached after the factory had written the 1, so
  // that write was not counted.
  EXPECT_EQ(log.calls["a"], 1);
  // One set while in the list, and one taken away again.
  log.Watch(d.FindItem("b"));
  log.Watch(d.FindItem("f3"));
  d.FindItem("f3")->OnChange = nullptr;
  d.ClearItems();
  EXPECT_EQ(log.calls["a"], 2);
  EXPECT_EQ(log.calls["b"], 1);
  EXPECT_EQ(log.calls["f3"], 0);
  EXPECT_TRUE(agree(d));
  EXPECT_FALSE(d.FindItem("f9")->Assigned());

  // Out of the list and into another: the value goes with the item.
  d.SetScalar("f9", 42, true);
  std::unique_ptr<TVectorItem> x = d.Extract(d.IndexOf("f9"));
  EXPECT_EQ(x->Value(), 42);
  EXPECT_TRUE(x->Assigned());
  // A write to an item outside a list stays with the item. The list it came from must still agree
  // with its own array.
  x->SetValue(43);
  EXPECT_TRUE(agree(d));
  TVectorDescriptor e;
  e.Add(item("g", 7, false));
  e.Insert(0, std::move(x));
  EXPECT_EQ(e.GetValue("f9"), 43);
  EXPECT_EQ(e.GetValue("g"), 7);
  EXPECT_TRUE(agree(e));
  // The watched item too, with its handler.
  std::unique_ptr<TVectorItem> a = d.Extract(d.IndexOf("a"));
  // ClearItems had left a at 0, so 9 is a change and the third call. Clearing e takes it back to 0
  // and makes the fourth.
  a->SetValue(9);
  EXPECT_EQ(log.calls["a"], 3);
  e.Add(std::move(a));
  e.ClearItems();
  EXPECT_EQ(log.calls["a"], 4);
  EXPECT_EQ(e.GetValue("a"), 0);
  EXPECT_TRUE(agree(d));
  EXPECT_TRUE(agree(e));
}

TEST(NamedValuesDescriptor, GetItemOutsideListRaises) {
  TVectorDescriptor d;
  d.InsertScalarPlain(0, "a", "a");
  EXPECT_NO_THROW(d.GetItem(0));
  EXPECT_THROW(d.GetItem(1), std::out_of_range);
  EXPECT_THROW(d.GetItem(-1), std::out_of_range);
  // A point needs two items. The position is refused before the first one goes in, so no lone P_x
  // stays behind and the count is still 1.
  EXPECT_THROW(d.InsertPoint(3, "P", "P", "", 0), std::out_of_range);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_THROW(d.Add(std::unique_ptr<TVectorItem>()), std::invalid_argument);
}

TEST(NamedValuesDescriptor, LookupsAreExactAndFirstOfEqualNamesWins) {
  TVectorDescriptor d;
  d.InsertScalarPlain(0, "Value", "c1");
  d.InsertScalarPlain(1, "value", "c2");
  d.InsertScalarPlain(2, "Value", "c3");
  d.InsertScalarPlain(3, "aB", "c4");
  d.InsertScalarPlain(4, "Ba", "c5");  // same bucket as "aB"
  EXPECT_EQ(d.IndexOf("Value"), 0);
  EXPECT_EQ(d.IndexOf("value"), 1);
  EXPECT_EQ(d.IndexOf("VALUE"), -1);
  EXPECT_EQ(d.IndexOf("Ba"), 4);
  EXPECT_EQ(d.IndexOf("aB"), 3);
  EXPECT_EQ(d.IndexOf(""), -1);
  EXPECT_EQ(d.FindItem("nothing"), nullptr);
  d.BeginUpdate();
  d.EndUpdate();  // rebuild
  EXPECT_EQ(d.IndexOf("Value"), 0);
  d.Delete(0);  // removal through the list: the index is rebuilt on the next lookup
  // After the delete the list reads value, Value, aB, Ba. The second "Value" is now the first of
  // its name, at 1, and the item with caption c5 is at 3.
  EXPECT_EQ(d.IndexOf("Value"), 1);
  EXPECT_EQ(d.FindByCaption("c5"), d.GetItem(3));
  EXPECT_EQ(d.FindByCaption("C5"), nullptr);
}

TEST(NamedValuesDescriptor, RenamesAndMovesKeepLookupsRight) {
  TVectorDescriptor d;
  for (const char* n : {"a", "b", "c", "d"}) d.Add(std::make_unique<TVectorItem>(&d, n, n, "", 0));
  EXPECT_EQ(d.IndexOf("c"), 2);

  // Rename outside an update: a stale hit is noticed and the index rebuilt.
  d.GetItem(2)->SetName("x");
  EXPECT_EQ(d.IndexOf("c"), -1);
  EXPECT_EQ(d.IndexOf("x"), 2);

  // Inside an update lookups search the list.
  d.BeginUpdate();
  d.GetItem(0)->SetName("y");
  d.Insert(0, std::make_unique<TVectorItem>(&d, "z", "z", "", 0));
  EXPECT_EQ(d.IndexOf("y"), 1);
  EXPECT_EQ(d.IndexOf("z"), 0);
  EXPECT_EQ(d.IndexOf("a"), -1);
  // The second argument is the position the item has after the move: z, y, b, x, d becomes y, b,
  // x, d, z.
  d.Move(0, 4);
  EXPECT_EQ(d.IndexOf("z"), 4);
  d.EndUpdate();
  EXPECT_EQ(d.UpdateCount(), 0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"y", "b", "x", "d", "z"}));
  for (int i = 0; i < d.Count(); ++i) EXPECT_EQ(d.IndexOf(d.GetItem(i)->Name()), i);

  d.Move(4, 0);
  EXPECT_EQ(d.IndexOf("z"), 0);
  EXPECT_EQ(d.IndexOf("d"), 4);
  d.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(d.UpdateCount(), 0);
}

TEST(NamedValuesDescriptor, ManyItemsFoundThroughTheIndex) {
  TVectorDescriptor d(nullptr, "T");
  // Putting the inserts into one update leaves the name index to be built by EndUpdate, once for
  // the whole batch.
  d.BeginUpdate();
  for (int i = 0; i < 2000; ++i)
    d.InsertPoint(d.Count(), "P" + std::to_string(i), "P", "px", 1);
  d.EndUpdate();
  for (int i = 0; i < 2000; ++i) {
    // A point takes two places, so point i starts at 2 * i: for P1999 the items are P1999_x at
    // 3998 and P1999_y at 3999.
    ASSERT_EQ(d.IndexOfKind("P" + std::to_string(i), vtPoint), 2 * i);
    ASSERT_EQ(d.IndexOf("P" + std::to_string(i) + "_y"), 2 * i + 1);
  }
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.IndexOf("P0_x"), -1);
}

// ---- kinds -------------------------------------------------------------------------------

TEST(NamedValuesKinds, PointAtPositionThree) {
  TVectorDescriptor d;
  d.InsertScalarPlain(0, "a", "a");
  d.InsertScalarPlain(1, "b", "b");
  d.InsertText(2, "t", "t");
  d.InsertPoint(3, "P", "Pt", "mm", 2);
  // One InsertPoint makes two scalar items. The component is joined with an underscore in the name
  // and with a dot in the caption, and both items get the same unit and precision.
  EXPECT_EQ(d.GetItem(3)->Name(), "P_x");
  EXPECT_EQ(d.GetItem(4)->Name(), "P_y");
  EXPECT_EQ(d.GetItem(3)->Caption(), "Pt.x");
  EXPECT_EQ(d.GetItem(4)->Caption(), "Pt.y");
  EXPECT_EQ(d.GetItem(4)->MeasurementUnit(), "mm");
  EXPECT_EQ(d.GetItem(4)->Precision(), 2);
  // The compound has no item of its own: P is found through its first component, P_x. As a scalar,
  // P does not exist but P_x does. A plain number such as a also answers to vtLogic.
  EXPECT_EQ(d.IndexOfKind("P", vtPoint), 3);
  EXPECT_EQ(d.IndexOfKind("P_x", vtScalar), 3);
  EXPECT_EQ(d.IndexOfKind("P", vtScalar), -1);
  EXPECT_EQ(d.IndexOfKind("p", vtPoint), -1);
  EXPECT_EQ(d.IndexOfKind("t", vtScalar), -1);
  EXPECT_EQ(d.IndexOfKind("t", vtText), 2);
  EXPECT_EQ(d.IndexOfKind("a", vtLogic), 0);
}

TEST(NamedValuesKinds, RunCutShortOrBrokenIsNotFound) {
  TVectorDescriptor d;
  d.InsertScalarPlain(0, "a", "a");
  d.InsertScalarPlain(1, "P_x", "P.x");  // last item: no "_y" follows
  EXPECT_EQ(d.IndexOfKind("P", vtPoint), -1);
  d.InsertScalarPlain(2, "Q_y", "Q.y");  // wrong name after the x component
  EXPECT_EQ(d.IndexOfKind("P", vtPoint), -1);
  // Inserted between P_x and Q_y, the new item completes the run, and the list reads a, P_x, P_y,
  // Q_y.
  d.InsertScalarPlain(2, "P_y", "P.y");
  EXPECT_EQ(d.IndexOfKind("P", vtPoint), 1);
  // "_x", "_y" of a point are not a circle without "_r".
  EXPECT_EQ(d.IndexOfKind("P", vtCircle), -1);
  d.InsertScalarPlain(3, "P_r", "P.r");
  EXPECT_EQ(d.IndexOfKind("P", vtCircle), 1);
  // The layout decides, not the call that made the items. With P_r behind them the first two items
  // are still found as a point, so one run can answer to more than one kind.
  EXPECT_EQ(d.IndexOfKind("P", vtPoint), 1);
}

TEST(NamedValuesKinds, EveryKindFoundByItsLayoutOnly) {
  TVectorDescriptor d(nullptr, "T");
  // The positions in the table follow from the size of each layout. A scalar takes one item, a
  // point two and a line four, so X lands at 1 + 2 + 4 = 7. The last line starts at 43 and takes
  // ten, which gives the total of 53.
  d.InsertScalar(d.Count(), "S", "S", "", 0);
  d.InsertPoint(d.Count(), "P", "P", "", 0);
  d.InsertLine(d.Count(), "L", "L", "", 0);
  d.InsertText(d.Count(), "X", "X");
  d.InsertPoint3D(d.Count(), "P3", "P3", "", 0);
  d.InsertLine3D(d.Count(), "L3", "L3", "", 0);
  d.InsertCircle(d.Count(), "C", "C", "", 0);
  d.InsertSphere(d.Count(), "Sp", "Sp", "", 0);
  d.InsertPlane(d.Count(), "Pl", "Pl", "", 0);
  d.InsertFloatArray(d.Count(), "F", "F", "", 0);
  d.InsertXYfArray(d.Count(), "A2", "A2", "", 0);
  d.InsertXYZfArray(d.Count(), "A3", "A3", "", 0);
  d.InsertFloatArrArray(d.Count(), "FF", "FF", "", 0);
  d.InsertXYfArrArray(d.Count(), "AA2", "AA2", "", 0);
  d.InsertXYZfArrArray(d.Count(), "AA3", "AA3", "", 0);
  d.InsertXYfCenterArray(d.Count(), "Cen", "Cen", "", 0);
  d.InsertLineEx(d.Count(), "LE", "LE", "", 0);
  d.InsertLine3DEx(d.Count(), "LE3", "LE3", "", 0);

  // A longer layout also answers to the shorter one it begins with: LE is found as a line at 35,
  // but not as a point, since there is no LE_x. Kind 3 finds array items as well as texts, as F
  // and AA2 show. Kinds 13 to 15 do not find the nested arrays, which have lookups of their own
  // below; 16 and -1 find nothing.
  struct Case {
    const char* name;
    int kind;
    int pos;
  } found[] = {
      {"S", 0, 0},     {"S", 4, 0},    {"P", 1, 1},    {"L", 2, 3},     {"X", 3, 7},
      {"P3", 5, 8},    {"L3", 6, 11},  {"C", 7, 17},   {"Sp", 8, 20},   {"Pl", 9, 24},
      {"F", 10, 28},   {"A2", 11, 29}, {"A3", 12, 30}, {"Cen", 11, 34}, {"F", 3, 28},
      {"AA2", 3, 32},  {"LE", 2, 35},  {"LE", 1, -1},  {"LE3", 6, 43},  {"L3", 5, -1},
      {"F", 0, -1},    {"X", 10, -1},  {"A2", 12, -1}, {"A3", 11, -1},  {"FF", 10, -1},
      {"FF", 13, -1},  {"AA2", 14, -1}, {"AA3", 15, -1}, {"S", 16, -1}, {"S", -1, -1},
      {"P_x", 0, 1},   {"C_r", 0, 19}, {"Pl_w", 4, 27}, {"L_v_y", 0, 6}, {"LE_Angle", 0, 42},
  };
  for (const Case& c : found)
    EXPECT_EQ(d.IndexOfKind(c.name, c.kind), c.pos) << c.name << " kind " << c.kind;

  EXPECT_EQ(d.IndexOfLineEx("LE"), 35);
  EXPECT_EQ(d.IndexOfLineEx("L"), -1);
  EXPECT_EQ(d.IndexOfLine3DEx("LE3"), 43);
  EXPECT_EQ(d.IndexOfFloatArrArr("FF"), 31);
  EXPECT_EQ(d.IndexOfXYfArrArr("AA2"), 32);
  EXPECT_EQ(d.IndexOfXYZfArrArr("AA3"), 33);
  EXPECT_EQ(d.IndexOfXYfArr("Cen"), 34);
  // A centre array is looked up like an ordinary array of points, yet the item must keep its own
  // class.
  EXPECT_NE(dynamic_cast<TXYfCenterArrVectorItem*>(d.GetItem(34)), nullptr);
  EXPECT_EQ(d.Count(), 53);
}

// A run lookup asked again gives the answer the list has now: after inserts, deletes,
// moves, renames (inside an update and outside), a cleared list and a new list at the same
// place.
TEST(NamedValuesKinds, RepeatedRunLookupsFollowEveryChange) {
  auto d = std::make_unique<TVectorDescriptor>();
  d->InsertLine3D(0, "Ax", "Ax", "", 0);
  d->InsertPoint3D(d->Count(), "P", "P", "", 0);
  // The questions are asked twice so that a remembered answer, the -1 for a missing name included,
  // is compared with the first one.
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(d->IndexOfLine3D("Ax"), 0);
    EXPECT_EQ(d->IndexOfPoint3D("P"), 6);
    EXPECT_EQ(d->IndexOfPoint3D("Q"), -1);
  }
  d->InsertScalar(0, "S", "S", "", 0);
  EXPECT_EQ(d->IndexOfLine3D("Ax"), 1);
  EXPECT_EQ(d->IndexOfPoint3D("P"), 7);
  d->InsertPoint3D(d->Count(), "Q", "Q", "", 0);
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 10);
  // With S moved to the back the others shift down by one: Ax takes 0 to 5, P 6 to 8, Q 9 to 11,
  // and S is at 12.
  d->Move(0, d->Count() - 1);
  EXPECT_EQ(d->IndexOfLine3D("Ax"), 0);
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 9);
  d->Delete(3);  // Ax_v_x: the line is no run any more
  EXPECT_EQ(d->IndexOfLine3D("Ax"), -1);
  EXPECT_EQ(d->IndexOfPoint3D("P"), 5);
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 8);
  // After the delete Q starts at 8, so position 9 is Q_y, the middle of the run.
  d->GetItem(9)->SetName("R_y");  // outside an update: the run of Q is broken
  EXPECT_EQ(d->IndexOfPoint3D("Q"), -1);
  d->BeginUpdate();
  d->GetItem(9)->SetName("Q_y");
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 8);
  d->EndUpdate();
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 8);
  // Position 5 is P_x. Added again at the end, it no longer comes directly before P_y and P_z, so
  // P stays unfound although its three names are all in the list.
  std::unique_ptr<TVectorItem> taken = d->Extract(5);
  EXPECT_EQ(d->IndexOfPoint3D("P"), -1);
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 7);
  d->Add(std::move(taken));
  EXPECT_EQ(d->IndexOfPoint3D("P"), -1);
  d->Clear();
  EXPECT_EQ(d->IndexOfPoint3D("Q"), -1);
  d->InsertPoint3D(0, "Q", "Q", "", 0);
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 0);
  // A new list where the old one was answers for itself.
  const TVectorDescriptor* old = d.get();
  // The old list is freed before the new one is made, which lets the allocator hand out the same
  // address again. An answer remembered by address alone would then be the old 0 instead of 1.
  d.reset();
  d = std::make_unique<TVectorDescriptor>();
  d->InsertScalar(0, "S", "S", "", 0);
  d->InsertPoint3D(1, "Q", "Q", "", 0);
  if (d.get() == old) SUCCEED() << "same address";
  EXPECT_EQ(d->IndexOfPoint3D("Q"), 1);
}

// The lookup key stays while every lookup would answer as before and changes with whatever
// may move an answer, in this descriptor or (a rename) in any other.
TEST(NamedValuesKinds, LookupKeyChangesWithEveryChangeOfTheAnswers) {
  TVectorDescriptor d, other;
  other.InsertScalar(0, "O", "O", "", 0);
  // The rows run in order on the same list, each starting from what the one before left. The last
  // row builds S and P anew, and the checks after the loop count on exactly these items.
  const struct {
    const char* what;
    std::function<void()> change;
    bool moves;
  } cases[] = {
      {"values written and cleared",
       [&] {
         d.SetPoint3D("P", {1, 2, 3}, true);
         d.SetValue("S", 4);
         d.ClearItems();
       },
       false},
      {"lookups", [&] { (void)d.IndexOfPoint3D("P"), (void)d.IndexOf("nothing"), (void)d.FindItem("S"); }, false},
      {"an insert", [&] { d.InsertScalar(0, "T", "T", "", 0); }, true},
      {"an append", [&] { d.InsertScalar(d.Count(), "U", "U", "", 0); }, true},
      {"a move", [&] { d.Move(0, d.Count() - 1); }, true},
      {"a delete", [&] { d.Delete(0); }, true},
      {"a rename here", [&] { d.GetItem(0)->SetName("V"); }, true},
      {"a rename elsewhere", [&] { other.GetItem(0)->SetName("W"); }, true},
      {"an update", [&] { d.BeginUpdate(), d.EndUpdate(); }, true},
      {"a clear", [&] { d.Clear(), d.InsertScalar(0, "S", "S", "", 0), d.InsertPoint3D(1, "P", "P", "", 0); }, true},
  };
  d.InsertScalar(0, "S", "S", "", 0);
  d.InsertPoint3D(1, "P", "P", "", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)d.IndexOf("S");  // an index rebuilt where one was due
    // The lookup just before lets a pending rebuild happen first. Without it the key could be
    // invalid after rows that change the list, and there would be nothing to compare.
    const TVectorDescriptor::TLookupKey before = d.LookupKey();
    ASSERT_TRUE(before.Valid());
    c.change();
    (void)d.IndexOf("S");
    // The key may change without need, as after an empty BeginUpdate and EndUpdate, where no
    // answer moved. The reverse must not happen, since a kept position would then be used for a
    // list that has changed.
    EXPECT_EQ(!(d.LookupKey() == before), c.moves);
  }
  // No key is valid inside an update, nor while the index waits for its rebuild.
  d.BeginUpdate();
  EXPECT_FALSE(d.LookupKey().Valid());
  d.EndUpdate();
  EXPECT_TRUE(d.LookupKey().Valid());
  // Extract takes S and leaves the index waiting. The next lookup rebuilds it, finds P at 0 and
  // makes the key valid again.
  std::unique_ptr<TVectorItem> taken = d.Extract(0);
  EXPECT_FALSE(d.LookupKey().Valid());
  EXPECT_EQ(d.IndexOfPoint3D("P"), 0);
  EXPECT_TRUE(d.LookupKey().Valid());
}

// After ClearItems every value is finite until a value that is not is given to an item, by
// any way of writing one, or the list of items changes; before any ClearItems nothing is known.
TEST(NamedValuesKinds, AllFiniteSinceClearHoldsUntilAValueNotFiniteOrAChangeOfTheList) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  TVectorDescriptor d;
  d.InsertScalar(0, "S", "S", "", 0);
  d.InsertPoint3D(1, "P", "P", "", 0);
  d.InsertText(d.Count(), "T", "T");
  EXPECT_FALSE(d.AllFiniteSinceClear());
  // The flag is about numbers, not texts: "nan" in the text item leaves it true. An insert or
  // delete turns it false even though no value that is not finite was involved.
  const struct {
    const char* what;
    std::function<void()> change;
    bool finite;
  } cases[] = {
      {"finite values", [&] { d.SetValue("S", 1e300), d.SetPoint3D("P", {1, -2, 3}, true), d.SetText("T", "nan", true); }, true},
      {"a NaN", [&] { d.SetValue("S", nan); }, false},
      {"an infinity in a run", [&] { d.SetPoint3D("P", {1, float(-inf), 3}, true); }, false},
      {"an infinity as text", [&] { d.GetItem(0)->SetAsText("inf"); }, false},
      {"a NaN through a change handler's item",
       [&] {
         TVectorItem* s = d.GetItem(0);
         // The empty handler sends the write down the watched path, where the new value is
         // compared with the old one first. It is removed afterwards so that later rows write to
         // an unwatched item.
         s->OnChange = [](TVectorItem*) {};
         s->SetValue(nan);
         s->OnChange = nullptr;
       },
       false},
      {"an insert", [&] { d.InsertScalar(d.Count(), "U", "U", "", 0); }, false},
      {"a delete", [&] { d.Delete(d.Count() - 1); }, false},
  };
  // Each row begins and ends with ClearItems, so no row sees values written by an earlier one.
  // Changes of the list do stay: the delete row removes the U that the insert row appended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    d.ClearItems();
    EXPECT_TRUE(d.AllFiniteSinceClear());
    c.change();
    EXPECT_EQ(d.AllFiniteSinceClear(), c.finite);
    // and a value not finite cleared away is finite again
    d.ClearItems();
    EXPECT_TRUE(d.AllFiniteSinceClear());
  }
}

TEST(NamedValuesKinds, ComponentNamesAndCaptions) {
  TVectorDescriptor d;
  d.InsertLineEx(0, "Edge", "Kante", "mm", 3);
  d.InsertLine3DEx(d.Count(), "Ax", "Achse", "mm", 2);
  d.InsertSphere(d.Count(), "Ball", "Kugel", "", 1);
  d.InsertPlane(d.Count(), "Pl", "Ebene", "", 1);
  // The order of the components is part of the layout: start, direction, end, then the length and,
  // for the 2D line, the angle. The 3D line has no angle, which makes ten items against the eight
  // of the 2D line.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Edge_p_x", "Kante.p.x"}, {"Edge_p_y", "Kante.p.y"}, {"Edge_v_x", "Kante.v.x"},
      {"Edge_v_y", "Kante.v.y"}, {"Edge_q_x", "Kante.q.x"}, {"Edge_q_y", "Kante.q.y"},
      {"Edge_Length", "Kante.Length"}, {"Edge_Angle", "Kante.Angle"},
      {"Ax_p_x", "Achse.p.x"}, {"Ax_p_y", "Achse.p.y"}, {"Ax_p_z", "Achse.p.z"},
      {"Ax_v_x", "Achse.v.x"}, {"Ax_v_y", "Achse.v.y"}, {"Ax_v_z", "Achse.v.z"},
      {"Ax_q_x", "Achse.q.x"}, {"Ax_q_y", "Achse.q.y"}, {"Ax_q_z", "Achse.q.z"},
      {"Ax_Length", "Achse.Length"},
      {"Ball_x", "Kugel.x"}, {"Ball_y", "Kugel.y"}, {"Ball_z", "Kugel.z"}, {"Ball_r", "Kugel.r"},
      {"Pl_x", "Ebene.x"}, {"Pl_y", "Ebene.y"}, {"Pl_z", "Ebene.z"}, {"Pl_w", "Ebene.w"},
  };
  ASSERT_EQ(d.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < d.Count(); ++i) {
    EXPECT_EQ(d.GetItem(i)->Name(), expected[i].first);
    EXPECT_EQ(d.GetItem(i)->Caption(), expected[i].second);
  }
  // Angle: precision 1 and no unit whatever was passed; Length keeps them.
  EXPECT_EQ(d.GetItem(7)->Precision(), 1);
  // Edge fills positions 0 to 7 and Ax 8 to 17, so 7 is the one Angle item, while 6 and 17 are the
  // two Length items.
  EXPECT_EQ(d.GetItem(7)->MeasurementUnit(), "");
  EXPECT_EQ(d.GetItem(6)->Precision(), 3);
  EXPECT_EQ(d.GetItem(6)->MeasurementUnit(), "mm");
  EXPECT_EQ(d.GetItem(17)->Precision(), 2);
  EXPECT_EQ(d.GetItem(17)->MeasurementUnit(), "mm");
  for (int i = 0; i < d.Count(); ++i) EXPECT_FALSE(d.GetItem(i)->Assigned());
  // Inserted in the middle: the index is right afterwards.
  d.InsertPoint(8, "Mid", "Mid", "", 0);
  // Mid takes places 8 and 9, between the two lines, and pushes Ax from 8 to 10.
  EXPECT_EQ(d.IndexOfKind("Ax", vtLine3D), 10);
  EXPECT_EQ(d.IndexOfKind("Mid", vtPoint), 8);
}

// ---- typed reads and writes --------------------------------------------------------------------

class NamedValuesTyped : public ::testing::Test {
 protected:
  // Runs before each test, so each one starts with a fresh list in which nothing is assigned. The
  // layouts lie next to each other with no gap, so a run has foreign items as neighbours. The last
  // item is an array, one place too near the end for a point, which the test of writes at
  // positions uses.
  void SetUp() override {
    d.InsertScalar(d.Count(), "S", "S", "", 2);
    d.InsertText(d.Count(), "T", "T");
    d.InsertPoint(d.Count(), "P", "P", "", 2);
    d.InsertPoint3D(d.Count(), "P3", "P3", "", 2);
    d.InsertPlane(d.Count(), "Pl", "Pl", "", 2);
    d.InsertCircle(d.Count(), "C", "C", "", 2);
    d.InsertSphere(d.Count(), "Sp", "Sp", "", 2);
    d.InsertLine(d.Count(), "L", "L", "", 2);
    d.InsertLine3D(d.Count(), "L3", "L3", "", 2);
    d.InsertLineEx(d.Count(), "LE", "LE", "", 2);
    d.InsertLine3DEx(d.Count(), "LE3", "LE3", "", 2);
    d.InsertFloatArray(d.Count(), "F", "F", "", 2);
    d.InsertXYfArray(d.Count(), "A2", "A2", "", 2);
    d.InsertXYfCenterArray(d.Count(), "Cen", "Cen", "", 2);
    d.InsertXYZfArray(d.Count(), "A3", "A3", "", 2);
    d.InsertFloatArrArray(d.Count(), "FF", "FF", "", 2);
    d.InsertXYfArrArray(d.Count(), "AA2", "AA2", "", 2);
    d.InsertXYZfArrArray(d.Count(), "AA3", "AA3", "", 2);
  }
  TVectorDescriptor d{nullptr, "Tool"};
};

TEST_F(NamedValuesTyped, CompoundRoundTripsAndComponentsByName) {
  bool a = false;
  ASSERT_TRUE(d.SetPoint("P", {1, 2}, true));
  XYf p{};
  ASSERT_TRUE(d.GetPoint("P", p, a));
  EXPECT_TRUE(a);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(d.GetValue("P_y"), 2.0);

  ASSERT_TRUE(d.SetPoint3D("P3", {1, 2, 3}, true));
  XYZf p3{};
  ASSERT_TRUE(d.GetPoint3D("P3", p3, a));
  EXPECT_EQ(p3.z, 3);
  EXPECT_EQ(d.GetValue("P3_z"), 3.0);

  ASSERT_TRUE(d.SetPlane("Pl", {0, 0, 1, -4}, true));
  XYZWf pl{};
  ASSERT_TRUE(d.GetPlane("Pl", pl, a));
  EXPECT_EQ(pl.w, -4);
  EXPECT_EQ(d.GetValue("Pl_w"), -4.0);

  ASSERT_TRUE(d.SetCircle("C", {5, 6, 7}, true));
  Cir2f c{};
  ASSERT_TRUE(d.GetCircle("C", c, a));
  EXPECT_EQ(c.r, 7);
  EXPECT_EQ(d.GetValue("C_r"), 7.0);

  ASSERT_TRUE(d.SetSphere("Sp", {1, 2, 3, 4}, true));
  Cir3f s{};
  ASSERT_TRUE(d.GetSphere("Sp", s, a));
  EXPECT_EQ(s.z, 3);
  EXPECT_EQ(s.r, 4);
  EXPECT_EQ(d.GetValue("Sp_r"), 4.0);

  ASSERT_TRUE(d.SetLine("L", {{1, 2}, {3, 4}}, true));
  Lin2f l{};
  ASSERT_TRUE(d.GetLine("L", l, a));
  EXPECT_EQ(l.p.y, 2);
  // The direction is the field d of the struct, but its items carry a v in their names: L_v_x and
  // L_v_y.
  EXPECT_EQ(l.d.x, 3);
  EXPECT_EQ(d.GetValue("L_v_y"), 4.0);
  EXPECT_EQ(d.GetValue("L_p_x"), 1.0);

  ASSERT_TRUE(d.SetLine3D("L3", {{1, 2, 3}, {4, 5, 6}}, true));
  Lin3f l3{};
  ASSERT_TRUE(d.GetLine3D("L3", l3, a));
  EXPECT_EQ(l3.p.z, 3);
  EXPECT_EQ(l3.d.z, 6);
  EXPECT_EQ(d.GetValue("L3_v_z"), 6.0);

  // A component written by its own name is read back through the compound.
  d.SetValue("P_x", 9.5);
  // The compound keeps no copy of its own. It is put together from the component items on each
  // read, so a write to one component shows at once.
  ASSERT_TRUE(d.GetPoint("P", p, a));
  EXPECT_EQ(p.x, 9.5f);
  // Doubles become singles on reading.
  d.SetValue("C_x", 0.1);
  ASSERT_TRUE(d.GetCircle("C", c, a));
  EXPECT_EQ(c.x, 0.1f);
}

// A write at the position of a value stores what the write by name stores; a position outside
// the list, a run that would leave it, or an array item of another kind stores nothing.
TEST_F(NamedValuesTyped, WritesAtAPositionAreTheWritesByName) {
  // Puts name, text and assigned mark of each item into one string, so a single comparison covers
  // the content and the flags of the whole list.
  auto texts = [](const TVectorDescriptor& x) {
    std::string s;
    for (int i = 0; i < x.Count(); ++i) s += x.GetItem(i)->Name() + "=" + x.GetItem(i)->GetAsText() + (x.GetItem(i)->Assigned() ? "+;" : "-;");
    return s;
  };
  const Lin2f l{{1, 2}, {3, -4}};
  const Lin3f l3{{1, 2, 3}, {-4, 5, 6}};
  // With valid false the same values are stored but the marks stay at minus, so the flag is
  // checked apart from the content.
  for (const bool valid : {true, false}) {
    EXPECT_TRUE(d.SetScalarAt(d.IndexOfScalar("S"), 2.5, valid));
    EXPECT_TRUE(d.SetTextAt(d.IndexOfText("T"), "text", valid));
    EXPECT_TRUE(d.SetPointAt(d.IndexOfPoint("P"), {1, 2}, valid));
    EXPECT_TRUE(d.SetPoint3DAt(d.IndexOfPoint3D("P3"), {1, 2, 3}, valid));
    EXPECT_TRUE(d.SetPlaneAt(d.IndexOfPlane("Pl"), {0, 0, 1, -4}, valid));
    EXPECT_TRUE(d.SetCircleAt(d.IndexOfCircle("C"), {5, 6, 7}, valid));
    EXPECT_TRUE(d.SetSphereAt(d.IndexOfSphere("Sp"), {1, 2, 3, 4}, valid));
    EXPECT_TRUE(d.SetLineAt(d.IndexOfLine("L"), l, valid));
    EXPECT_TRUE(d.SetLine3DAt(d.IndexOfLine3D("L3"), l3, valid));
    EXPECT_TRUE(d.SetLineExAt(d.IndexOfLineEx("LE"), l, valid));
    EXPECT_TRUE(d.SetLine3DExAt(d.IndexOfLine3DEx("LE3"), l3, valid));
    EXPECT_TRUE(d.SetFloatArrAt(d.IndexOfFloatArr("F"), {1, 2}, valid));
    EXPECT_TRUE(d.SetXYfArrAt(d.IndexOfXYfArr("A2"), {{1, 2}}, valid));
    EXPECT_TRUE(d.SetXYZfArrAt(d.IndexOfXYZfArr("A3"), {{1, 2, 3}}, valid));
    EXPECT_TRUE(d.SetFloatArrArrAt(d.IndexOfFloatArrArr("FF"), {{1}, {2, 3}}, valid));
    EXPECT_TRUE(d.SetXYfArrArrAt(d.IndexOfXYfArrArr("AA2"), {{{1, 2}}}, valid));
    EXPECT_TRUE(d.SetXYZfArrArrAt(d.IndexOfXYZfArrArr("AA3"), {{{1, 2, 3}}}, valid));
    const std::string atPosition = texts(d);
    // Clearing in between makes the second half prove itself. Without it, a write by name that did
    // nothing would still show the texts left by the first half.
    d.ClearItems();
    EXPECT_TRUE(d.SetScalar("S", 2.5, valid));
    EXPECT_TRUE(d.SetText("T", "text", valid));
    EXPECT_TRUE(d.SetPoint("P", {1, 2}, valid));
    EXPECT_TRUE(d.SetPoint3D("P3", {1, 2, 3}, valid));
    EXPECT_TRUE(d.SetPlane("Pl", {0, 0, 1, -4}, valid));
    EXPECT_TRUE(d.SetCircle("C", {5, 6, 7}, valid));
    EXPECT_TRUE(d.SetSphere("Sp", {1, 2, 3, 4}, valid));
    EXPECT_TRUE(d.SetLine("L", l, valid));
    EXPECT_TRUE(d.SetLine3D("L3", l3, valid));
    EXPECT_TRUE(d.SetLineEx("LE", l, valid));
    EXPECT_TRUE(d.SetLine3DEx("LE3", l3, valid));
    EXPECT_TRUE(d.SetFloatArr("F", {1, 2}, valid));
    EXPECT_TRUE(d.SetXYfArr("A2", {{1, 2}}, valid));
    EXPECT_TRUE(d.SetXYZfArr("A3", {{1, 2, 3}}, valid));
    EXPECT_TRUE(d.SetFloatArrArr("FF", {{1}, {2, 3}}, valid));
    EXPECT_TRUE(d.SetXYfArrArr("AA2", {{{1, 2}}}, valid));
    EXPECT_TRUE(d.SetXYZfArrArr("AA3", {{{1, 2, 3}}}, valid));
    EXPECT_EQ(atPosition, texts(d)) << valid;
    d.ClearItems();
  }
  const std::string before = texts(d);
  const int last = d.Count() - 1;
  EXPECT_FALSE(d.SetScalarAt(-1, 1, true));
  EXPECT_FALSE(d.SetScalarAt(d.Count(), 1, true));
  EXPECT_FALSE(d.SetTextAt(d.Count(), "x", true));
  EXPECT_FALSE(d.SetPointAt(last, {1, 2}, true));             // the run would leave the list
  // This layout needs ten places, and from Count() - 9 there are only nine to the end of the list.
  EXPECT_FALSE(d.SetLine3DExAt(d.Count() - 9, l3, true));
  EXPECT_FALSE(d.SetXYfArrAt(d.IndexOfScalar("S"), {{1, 2}}, true));  // not an array item
  EXPECT_FALSE(d.SetFloatArrAt(d.IndexOfXYfArr("A2"), {1}, true));    // another array kind
  EXPECT_FALSE(d.SetXYZfArrArrAt(-3, {}, true));
  // A refused write leaves no trace, not even in the first components, which would still have
  // fitted into the list.
  EXPECT_EQ(before, texts(d));
  // the unchecked accessor is the checked one inside the list
  for (int i = 0; i < d.Count(); ++i) EXPECT_EQ(d.ItemAt(i), d.GetItem(i));
}

TEST_F(NamedValuesTyped, AssignedFlagFollowsEveryComponent) {
  bool a = true;
  XYf p{};
  // The return value and the flag say different things. True means that the list has a point of
  // this name; the flag says whether its items were written as valid.
  ASSERT_TRUE(d.GetPoint("P", p, a));
  EXPECT_FALSE(a);  // defined, never written

  // Passing false still stores the coordinates, and it clears the flag of each component. A reader
  // gets the numbers together with the news that they do not count.
  ASSERT_TRUE(d.SetPoint("P", {3, 4}, false));
  ASSERT_TRUE(d.GetPoint("P", p, a));
  EXPECT_FALSE(a);
  EXPECT_EQ(p.x, 3);
  EXPECT_FALSE(d.FindItem("P_x")->Assigned());
  EXPECT_FALSE(d.FindItem("P_y")->Assigned());

  ASSERT_TRUE(d.SetPoint("P", {3, 4}, true));
  // One unassigned component is enough to make the whole point unassigned.
  d.FindItem("P_y")->SetAssigned(false);
  ASSERT_TRUE(d.GetPoint("P", p, a));
  EXPECT_FALSE(a);

  ASSERT_TRUE(d.SetScalar("S", 2, false));
  double v = 0;
  ASSERT_TRUE(d.GetScalar("S", v, a));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(a);
}

TEST_F(NamedValuesTyped, LineExDerivesEndLengthAndAngle) {
  // The end is the start plus the direction, the length is that of the direction, and the angle is
  // in degrees from the x axis. A direction of {3, 4} from the origin gives the end {3, 4}, length
  // 5 and about 53.13 degrees. Downwards is -90 and backwards 180, and a zero direction gives 0
  // for length and angle, not NaN.
  struct Case {
    Lin2f line;
    XYf end;
    float length, angle;
  } cases[] = {
      {{{1, 1}, {0, 1}}, {1, 2}, 1, 90},
      {{{0, 0}, {3, 4}}, {3, 4}, 5, 53.130102f},
      {{{2, 0}, {-1, 0}}, {1, 0}, 1, 180},
      {{{0, 0}, {0, -2}}, {0, -2}, 2, -90},
      {{{0, 0}, {0, 0}}, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(d.SetLineEx("LE", c.line, true));
    Lin2f l{};
    XYf q{};
    // No row expects -1 for the length or the angle, so an output that was not filled in would
    // show.
    double len = -1, ang = -1;
    bool a = false;
    ASSERT_TRUE(d.GetLineEx("LE", l, q, len, ang, a));
    EXPECT_TRUE(a);
    EXPECT_EQ(l.d.x, c.line.d.x);
    EXPECT_EQ(q.x, c.end.x);
    EXPECT_EQ(q.y, c.end.y);
    EXPECT_FLOAT_EQ(static_cast<float>(len), c.length);
    EXPECT_NEAR(ang, c.angle, 1e-4);
    EXPECT_EQ(d.GetValue("LE_Length"), len);
  }
  ASSERT_TRUE(d.SetLineEx("LE", {{0, 0}, {1, 1}}, false));
  EXPECT_FALSE(d.AllAssigned(d.IndexOfLineEx("LE"), 1));
  EXPECT_FALSE(d.FindItem("LE_Angle")->Assigned());
  // The plain line view of the same items.
  Lin2f l{};
  bool a = true;
  EXPECT_TRUE(d.GetLine("LE", l, a));
  EXPECT_FALSE(a);

  ASSERT_TRUE(d.SetLine3DEx("LE3", {{1, 2, 3}, {2, 3, 6}}, true));
  // The end is {1 + 2, 2 + 3, 3 + 6}, which is {3, 5, 9}, and the length is the root of 4 + 9 + 36
  // = 49, exactly 7.
  EXPECT_EQ(d.GetValue("LE3_q_x"), 3.0);
  EXPECT_EQ(d.GetValue("LE3_q_z"), 9.0);
  EXPECT_EQ(d.GetValue("LE3_Length"), 7.0);
  Lin3f l3{};
  EXPECT_TRUE(d.GetLine3D("LE3", l3, a));
  EXPECT_TRUE(a);
  EXPECT_FALSE(d.SetLineEx("L", {{0, 0}, {1, 1}}, true));  // a plain line has no end items
  EXPECT_FALSE(d.SetLine3DEx("L3", {{0, 0, 0}, {1, 1, 1}}, true));
}

TEST_F(NamedValuesTyped, WritesFireEachComponentsCallback) {
  ChangeLog log;
  log.WatchAll(d);
  ASSERT_TRUE(d.SetCircle("C", {1, 0, 2}, true));  // y stays 0: no change
  EXPECT_EQ(log.calls["C_x"], 1);
  EXPECT_EQ(log.calls["C_y"], 0);
  EXPECT_EQ(log.calls["C_r"], 1);
  ASSERT_TRUE(d.SetCircle("C", {1, 0, 2}, true));
  // The two calls are x going from 0 to 1 and r from 0 to 2. Writing the identical circle again
  // adds none.
  EXPECT_EQ(log.Total(), 2);
}

TEST_F(NamedValuesTyped, ScalarsBoolsAndTexts) {
  bool a = false;
  ASSERT_TRUE(d.SetBool("S", true, true));
  bool b = false;
  ASSERT_TRUE(d.GetBool("S", b, a));
  EXPECT_TRUE(b);
  EXPECT_EQ(d.GetValue("S"), 1.0);
  // Reading as a bool compares with zero and must not go through an integer, where -0.5 would be
  // cut to 0 and come out false.
  d.SetValue("S", -0.5);
  ASSERT_TRUE(d.GetBool("S", b, a));
  EXPECT_TRUE(b);
  ASSERT_TRUE(d.SetBool("S", false, true));
  ASSERT_TRUE(d.GetBool("S", b, a));
  EXPECT_FALSE(b);

  ASSERT_TRUE(d.SetText("T", "hello", true));
  std::string t;
  ASSERT_TRUE(d.GetText("T", t, a));
  EXPECT_EQ(t, "hello");
  EXPECT_TRUE(a);
  ASSERT_TRUE(d.SetText("T", "again", false));
  ASSERT_TRUE(d.GetText("T", t, a));
  EXPECT_EQ(t, "again");
  EXPECT_FALSE(a);

  // SetScalar takes any item class: the number of a text item is stored.
  ASSERT_TRUE(d.SetScalar("T", 4, true));
  // A text item has a number besides its text, and GetValue reads it whatever the class of the
  // item is. GetScalar is stricter and refuses a text item.
  EXPECT_EQ(d.GetValue("T"), 4.0);
  // SetText takes array items too, through their tuple text.
  ASSERT_TRUE(d.SetText("A2", "((1,2),)", true));
  bool found = false;
  XYfArr arr;
  found = d.GetXYfArr("A2", arr, a);
  ASSERT_TRUE(found);
  ASSERT_EQ(arr.size(), 1u);
  EXPECT_EQ(arr[0].y, 2);
}

TEST_F(NamedValuesTyped, ArrayWritesByClass) {
  bool a = false;
  XYfArr arr;
  ASSERT_TRUE(d.SetXYfArr("Cen", {{1, 2}, {3, 4}}, true));  // centre variant
  ASSERT_TRUE(d.GetXYfArr("Cen", arr, a));
  EXPECT_EQ(arr.size(), 2u);
  EXPECT_TRUE(a);
  ASSERT_TRUE(d.SetXYfArr("A2", {{5, 6}}, false));
  ASSERT_TRUE(d.GetXYfArr("A2", arr, a));
  EXPECT_EQ(arr[0].x, 5);
  EXPECT_FALSE(a);
  EXPECT_TRUE(d.SetFloatArr("F", {1, 2, 3}, true));
  EXPECT_TRUE(d.SetXYZfArr("A3", {{1, 2, 3}}, true));
  EXPECT_TRUE(d.SetFloatArrArr("FF", {{1}, {2, 3}}, true));
  EXPECT_TRUE(d.SetXYfArrArr("AA2", {{{1, 2}}}, true));
  EXPECT_TRUE(d.SetXYZfArrArr("AA3", {{{1, 2, 3}}}, true));
  // The casts rest on the successful writes above, since a typed write accepts a name only where
  // the item is of the matching class.
  EXPECT_EQ(static_cast<TFloatArrVectorItem*>(d.FindItem("F"))->Values().size(), 3u);
  EXPECT_EQ(static_cast<TXYfArrArrVectorItem*>(d.FindItem("AA2"))->Values().size(), 1u);
}

TEST_F(NamedValuesTyped, UnknownNamesAndWrongKindsChangeNothing) {
  ChangeLog log;
  log.WatchAll(d);
  bool a = true;
  double v = 5;
  XYf p{7, 7};
  XYfArr arr;
  std::string t = "keep";
  // Reads of missing or wrong kinds: not found, assigned false.
  EXPECT_FALSE(d.GetScalar("missing", v, a));
  EXPECT_FALSE(a);
  // Set back to true, so that the false after the next read must come from that read.
  a = true;
  EXPECT_FALSE(d.GetScalar("T", v, a));  // a text is no scalar
  EXPECT_FALSE(a);
  EXPECT_FALSE(d.GetScalar("F", v, a));  // nor is an array
  EXPECT_FALSE(d.GetText("S", t, a));
  EXPECT_EQ(t, "keep");
  EXPECT_FALSE(d.GetPoint("S", p, a));
  // P_x is itself one component. Read as a point it would need an item P_x_x, so the read fails
  // and p keeps its 7.
  EXPECT_FALSE(d.GetPoint("P_x", p, a));
  EXPECT_EQ(p.x, 7);
  EXPECT_FALSE(d.GetXYfArr("F", arr, a));
  EXPECT_FALSE(d.GetXYfArr("A3", arr, a));
  Cir2f c{};
  EXPECT_FALSE(d.GetCircle("Sp", c, a));  // "_z" follows "_y": no circle
  EXPECT_EQ(d.GetValue("missing"), 0.0);

  // Writes of missing or wrong kinds: false.
  EXPECT_FALSE(d.SetScalar("missing", 1, true));
  EXPECT_FALSE(d.SetText("S", "x", true));
  EXPECT_FALSE(d.SetText("missing", "x", true));
  EXPECT_FALSE(d.SetPoint("missing", {1, 1}, true));
  EXPECT_FALSE(d.SetPoint("S", {1, 1}, true));
  EXPECT_FALSE(d.SetCircle("P", {1, 1, 1}, true));
  // A sphere and a plane are both four items that begin with x, y and z. Only the last name, _r
  // against _w, tells them apart.
  EXPECT_FALSE(d.SetPlane("Sp", {1, 1, 1, 1}, true));
  EXPECT_FALSE(d.SetFloatArr("A2", {1}, true));
  EXPECT_FALSE(d.SetXYfArr("F", {{1, 1}}, true));
  EXPECT_FALSE(d.SetXYfArr("A3", {{1, 1}}, true));
  EXPECT_FALSE(d.SetXYZfArr("A2", {{1, 1, 1}}, true));
  EXPECT_FALSE(d.SetXYfArrArr("FF", {}, true));
  EXPECT_FALSE(d.SetFloatArrArr("F", {}, true));
  EXPECT_FALSE(d.SetXYZfArrArr("AA2", {}, true));
  d.SetValue("missing", 3);
  EXPECT_EQ(log.Total(), 0);
  for (int i = 0; i < d.Count(); ++i) EXPECT_FALSE(d.GetItem(i)->Assigned()) << i;
}

TEST_F(NamedValuesTyped, AllAssignedAndSetAssignedRanges) {
  const int n = d.Count();
  // The inside column is the expected answer of both calls. An empty range is accepted at an
  // existing position, and AllAssigned is then true because nothing speaks against it. At n even
  // an empty range is refused, and so is a negative count.
  struct Case {
    int pos, count;
    bool inside;
  } cases[] = {{0, 0, true},     {n - 1, 0, true},  {n, 0, false},     {-1, 1, false},
               {0, n, true},     {n - 1, 1, true},  {n - 1, 2, false}, {0, -1, false},
               {2, 3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(d.SetAssigned(c.pos, c.count, true), c.inside) << c.pos << "," << c.count;
    EXPECT_EQ(d.AllAssigned(c.pos, c.count), c.inside) << c.pos << "," << c.count;
    // Undone after each row, so that flags set by one row do not answer for the next.
    d.SetAssigned(0, n, false);
  }
  EXPECT_FALSE(d.AllAssigned(0, 1));
  EXPECT_TRUE(d.SetAssigned(0, 2, true));
  EXPECT_TRUE(d.AllAssigned(0, 2));
  EXPECT_FALSE(d.AllAssigned(0, 3));
}

TEST_F(NamedValuesTyped, ClearItemsEmptiesEverything) {
  d.SetScalar("S", 3, true);
  d.SetText("T", "text", true);
  d.SetPoint("P", {0, 5}, true);
  d.SetFloatArr("F", {1, 2}, true);
  d.SetXYfArrArr("AA2", {{{1, 2}}}, true);
  d.SetScalar("F", 8, true);  // the number of an array item
  // Attached after the writes above, so the log shows what the clearing does and nothing else.
  ChangeLog log;
  log.WatchAll(d);
  d.ClearItems();
  EXPECT_EQ(log.calls["S"], 1);
  EXPECT_EQ(log.calls["P_x"], 0);
  EXPECT_EQ(log.calls["P_y"], 1);
  EXPECT_EQ(log.calls["T"], 1);
  EXPECT_EQ(log.calls["F"], 1);   // its number went to 0; emptying the array is silent
  EXPECT_EQ(log.calls["AA2"], 0);
  // The four calls come from S, P_y, T and F. P_x held 0 already, so clearing it is no change.
  EXPECT_EQ(log.Total(), 4);
  for (int i = 0; i < d.Count(); ++i) {
    EXPECT_FALSE(d.GetItem(i)->Assigned()) << i;
    EXPECT_EQ(d.GetItem(i)->Value(), 0.0) << i;
  }
  EXPECT_EQ(static_cast<TTextVectorItem*>(d.FindItem("T"))->Text(), "");
  EXPECT_TRUE(static_cast<TFloatArrVectorItem*>(d.FindItem("F"))->Values().empty());
  EXPECT_TRUE(static_cast<TXYfArrArrVectorItem*>(d.FindItem("AA2"))->Values().empty());
}

// ---- display settings ----------------------------------------------------------------------

// A configuration store in memory, enough for the display settings.
class MemIni : public IXInifile {
 public:
  // Section and key together form the map key. Integers are stored as their decimal text, so both
  // kinds of value share one form.
  std::map<std::pair<std::string, std::string>, std::string> values;
  // Counts stored strings and integers, and also the defaults that a read of a missing key writes
  // back. That is how a test can notice such a read.
  int writes = 0;
  std::string At(const std::string& s, const std::string& k) const {
    auto it = values.find({s, k});
    return it == values.end() ? "<none>" : it->second;
  }

  void ReadSections(std::string_view, std::vector<std::string>& l) override { l.clear(); }
  void EraseSection(std::string_view) override {}
  void ReadSection(std::string_view, std::vector<std::string>& l) override { l.clear(); }
  void DeleteKey(std::string_view s, std::string_view k) override { values.erase(Key(s, k)); }
  bool ValueExists(std::string_view s, std::string_view k) override {
    return values.count(Key(s, k)) != 0;
  }
  bool SectionExists(std::string_view) override { return false; }
  std::string ReadString(std::string_view s, std::string_view k, std::string_view def) override {
    auto it = values.find(Key(s, k));
    if (it == values.end()) {
      WriteString(s, k, def);  // a missing key is written back
      return std::string(def);
    }
    return it->second;
  }
  int32_t ReadInteger(std::string_view s, std::string_view k, int32_t def) override {
    auto it = values.find(Key(s, k));
    if (it == values.end()) {
      WriteInteger(s, k, def);
      return def;
    }
    // WriteInteger stores the output of std::to_string, which stoi reads back. A stored text that
    // does not begin with a number would make stoi throw.
    return std::stoi(it->second);
  }
  // Unlike ReadString and ReadInteger, this read and the ones below that return a value hand back
  // the default without storing it.
  bool ReadBool(std::string_view, std::string_view, bool def) override { return def; }
  TDateTime ReadDate(std::string_view, std::string_view, TDateTime def) override { return def; }
  TDateTime ReadDateTime(std::string_view, std::string_view, TDateTime def) override {
    return def;
  }
  double ReadFloat(std::string_view, std::string_view, double def) override { return def; }
  TDateTime ReadTime(std::string_view, std::string_view, TDateTime def) override { return def; }
  void WriteString(std::string_view s, std::string_view k, std::string_view v) override {
    values[Key(s, k)] = std::string(v);
    ++writes;
  }
  void WriteInteger(std::string_view s, std::string_view k, int32_t v) override {
    values[Key(s, k)] = std::to_string(v);
    ++writes;
  }
  void WriteBool(std::string_view, std::string_view, bool) override {}
  void WriteDate(std::string_view, std::string_view, TDateTime) override {}
  void WriteDateTime(std::string_view, std::string_view, TDateTime) override {}
  void WriteTime(std::string_view, std::string_view, TDateTime) override {}
  void WriteFloat(std::string_view, std::string_view, double) override {}
  std::string GetName() override { return "mem"; }
  TXVrk2* GetObject() override { return nullptr; }
  TPoint ReadPoint(std::string_view, std::string_view, TPoint def) override { return def; }
  TRect ReadRect(std::string_view, std::string_view, TRect def) override { return def; }
  void ReadBounds(std::string_view, std::string_view, TRect, int32_t&, int32_t&, int32_t&,
                  int32_t&) override {}
  void WritePoint(std::string_view, std::string_view, TPoint) override {}
  void WriteRect(std::string_view, std::string_view, TRect) override {}
  void WriteBounds(std::string_view, std::string_view, int32_t, int32_t, int32_t,
                   int32_t) override {}

 private:
  // Copies both views into strings, because the map may keep its keys longer than the caller's
  // text lives.
  static std::pair<std::string, std::string> Key(std::string_view s, std::string_view k) {
    return {std::string(s), std::string(k)};
  }
};

TEST(NamedValuesParameters, SparseSaveWritesOnlyNonDefaults) {
  TVectorDescriptor d(nullptr, "Tool");
  d.InsertScalar(0, "A", "A", "mm", 2);
  d.InsertScalar(1, "B", "B", "", 0);
  d.InsertText(2, "T", "T");
  MemIni ini;
  d.SaveParameters(ini, "Tools.Tool1");
  // A gives its precision 2 and its unit, T gives -1, and B with precision 0 and no unit gives
  // nothing, which makes three entries. The default left out is thus 0; the -1 of a text item
  // counts as a setting of its own.
  EXPECT_EQ(ini.values.size(), 3u);
  EXPECT_EQ(ini.At("Tools.Tool1.Parameters.A", "Precision"), "2");
  EXPECT_EQ(ini.At("Tools.Tool1.Parameters.A", "MeasurementUnit"), "mm");
  EXPECT_EQ(ini.At("Tools.Tool1.Parameters.T", "Precision"), "-1");
  EXPECT_FALSE(ini.ValueExists("Tools.Tool1.Parameters.B", "Precision"));

  MemIni full;
  d.SparseParameters = false;
  d.SaveParameters(full, "");  // empty base: paths start at "Parameters"
  // Without sparse saving each item writes both keys, three items times two.
  EXPECT_EQ(full.values.size(), 6u);
  EXPECT_EQ(full.At("Parameters.B", "Precision"), "0");
  EXPECT_EQ(full.At("Parameters.B", "MeasurementUnit"), "");
}

TEST(NamedValuesParameters, LoadReadsBackAndSparseSkipsMissingKeys) {
  TVectorDescriptor src(nullptr, "Tool");
  src.InsertScalar(0, "A", "A", "mm", 2);
  src.InsertScalar(1, "B", "B", "px", 0);
  MemIni ini;
  // This stores the precision and unit of A and the unit of B. The precision 0 of B is left out,
  // which matters for the check of B below.
  src.SaveParameters(ini, "base");

  TVectorDescriptor dst(nullptr, "Tool");
  dst.InsertScalar(0, "A", "A", "", 5);
  dst.InsertScalar(1, "B", "B", "", 7);
  dst.InsertScalar(2, "C", "C", "cm", 3);
  // MemIni writes a default back whenever a missing key is read, so a counter that stays the same
  // shows that no missing key was read.
  const int writesBefore = ini.writes;
  dst.LoadParameters(ini, "base");
  EXPECT_EQ(dst.GetItem(0)->Precision(), 2);
  EXPECT_EQ(dst.GetItem(0)->MeasurementUnit(), "mm");
  EXPECT_EQ(dst.GetItem(1)->Precision(), 7);  // 0 was not stored: kept
  EXPECT_EQ(dst.GetItem(1)->MeasurementUnit(), "px");
  EXPECT_EQ(dst.GetItem(2)->Precision(), 3);
  EXPECT_EQ(dst.GetItem(2)->MeasurementUnit(), "cm");
  EXPECT_EQ(ini.writes, writesBefore);  // sparse reads touch only existing keys

  // Now each key is read, with the item's present setting as the default. C therefore keeps its
  // precision of 3, and its two missing keys come into being in the store.
  dst.SparseParameters = false;
  dst.LoadParameters(ini, "base");  // every key read: missing ones written back
  EXPECT_EQ(dst.GetItem(2)->Precision(), 3);
  EXPECT_TRUE(ini.ValueExists("base.Parameters.C", "Precision"));
  EXPECT_TRUE(ini.ValueExists("base.Parameters.C", "MeasurementUnit"));
}

}  // namespace
}  // namespace zyl
