/*
 * Checks the form helpers on real widgets: number edits, check controls, enabling of siblings,
 * names and paths, tab pages, column widths and window placement. Each test builds its widgets on
 * the stack and hands the ones made with new to a parent, which deletes them, so no test depends
 * on widgets of another. What the tests do share is the numeric locale of the process, which
 * TNumericLocale changes and puts back. None of them calls show(), so the expected states come
 * from properties and geometry, not from what is visible.
 */
#include "foundation/ui/FormUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <clocale>

#include "foundation/PositionManager.h"

using namespace zyl;

namespace {

// Sets LC_NUMERIC for the scope.
class TNumericLocale {
 public:
  // A null name only queries the locale. The result is copied into a string because the next
  // setlocale call may overwrite the buffer it points to.
  explicit TNumericLocale(const char* name) : old_(std::setlocale(LC_NUMERIC, nullptr)) {
    // A null result means the locale is not installed; the one in force then stays as it was.
    ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  // LC_NUMERIC belongs to the whole process, so it must go back even when the scope is left by a
  // skip or an exception.
  ~TNumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
  bool Ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_;
};

}  // namespace

// Ties go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2. A negative
// count rounds left of the decimal point, and trailing zeros are not padded, so 0.5 with three
// decimals stays "0.5".
TEST(FormUtils, RoundingForDisplay) {
  struct {
    double x;
    int n;
    const char* text;
  } const cases[] = {
      {1.23456, 2, "1.23"}, {2.5, 0, "2"}, {3.5, 0, "4"}, {0.5, 3, "0.5"}, {1234.0, -2, "1200"},
      {-2.5, 0, "-2"},      {1e-7, 9, "1e-07"},
  };
  QLineEdit e;
  for (const auto& c : cases) {
    SetEditSingle(&e, static_cast<float>(c.x), c.n);
    EXPECT_EQ(e.text(), c.text) << c.x << " with " << c.n;
    SetEditDouble(&e, c.x, c.n);
    EXPECT_EQ(e.text(), c.text) << c.x << " with " << c.n;
  }
  // 1250 is 12.5 hundreds, a tie that goes to the even 12, hence 1200 and not 1300.
  EXPECT_DOUBLE_EQ(RoundToDecimals(1250, -2), 1200);
}

TEST(FormUtils, EditNumbersFollowTheLocaleAndRaise) {
  QLineEdit e;
  e.setText("1,5");
  EXPECT_THROW(GetEditSingle(&e), EConvertError);
  e.setText(" 1.5 ");
  EXPECT_FLOAT_EQ(GetEditSingle(&e), 1.5f);
  {
    TNumericLocale de("de_DE.UTF-8");
    // GTEST_SKIP returns from the whole test, not just from this block; the destructor of de still
    // runs on the way out.
    if (!de.Ok()) GTEST_SKIP() << "no German locale";
    e.setText("1,5");
    EXPECT_FLOAT_EQ(GetEditSingle(&e), 1.5f);
    e.setText("1.5");
    EXPECT_THROW(GetEditDouble(&e), EConvertError);
    SetEditDouble(&e, 2.25, 2);
    EXPECT_EQ(e.text(), "2,25");
  }
  // Empty text raises instead of counting as 0, and 2147483648, one above the largest 32-bit
  // integer, raises instead of wrapping.
  for (const char* bad : {"", "12a", "1e", "--1", "2147483648"}) {
    e.setText(bad);
    EXPECT_THROW(GetEditInteger(&e), EConvertError) << bad;
  }
  e.setText("abc");
  try {
    GetEditInteger(&e);
  } catch (const EConvertError& err) {
    EXPECT_STREQ(err.what(), "'abc' is not a valid integer value");
  }
  e.setText("-12");
  EXPECT_EQ(GetEditInteger(&e), -12);
  // The cardinal reading of -12 wraps modulo 2^32: 4294967296 - 12 = 4294967284.
  EXPECT_EQ(GetEditCardinal(&e), 4294967284u);
  SetEditCardinal(&e, 4294967295u);
  EXPECT_EQ(e.text(), "4294967295");
  SetEditInteger(&e, -7);
  EXPECT_EQ(GetEditText(&e), "-7");
  QLabel notAnEdit;
  EXPECT_THROW(GetEditText(&notAnEdit), EInvalidCast);
  EXPECT_THROW(SetEditInteger(&notAnEdit, 1), EInvalidCast);
}

TEST(FormUtils, ChecksRadiosAndCombos) {
  QWidget box;
  auto* r1 = new QRadioButton(&box);
  auto* r2 = new QRadioButton(&box);
  auto* cb = new QCheckBox(&box);
  auto* combo = new QComboBox(&box);
  combo->addItems({"a", "b", "c"});
  SetControlTag(r1, 10);
  SetControlTag(r2, 20);
  // With no radio checked the result is -1, so a radio tagged -1 could not be told from none.
  EXPECT_EQ(GetCheckedRadioTag(&box), -1);
  CheckRadioByTag(&box, 20);
  EXPECT_TRUE(r2->isChecked());
  int tag = 0;
  GetRadioTag(&box, tag);
  EXPECT_EQ(tag, 20);
  bool flag = true;
  EXPECT_FALSE(GetChecked(cb, flag));
  EXPECT_FALSE(flag);
  SetChecked(cb, true);
  EXPECT_TRUE(GetChecked(cb, flag));
  // Set to true beforehand, so that an untouched flag differs from one overwritten with false.
  flag = true;
  EXPECT_FALSE(GetChecked(combo, flag));  // not a check control: untouched
  EXPECT_TRUE(flag);
  SetChecked(combo, false);  // ignored
  SetComboItemIndex(combo, 2);
  // -5 is neither a valid index nor the -1 a combo box uses for no selection, so any write would
  // show.
  int index = -5;
  EXPECT_TRUE(GetComboItemIndex(combo, index));
  EXPECT_EQ(index, 2);
  index = -5;
  EXPECT_FALSE(GetComboItemIndex(cb, index));
  EXPECT_EQ(index, -5);
}

TEST(FormUtils, EnableGroupsOfControls) {
  QWidget panel;
  auto* box = new QCheckBox("Enable", &panel);
  auto* edit = new QLineEdit(&panel);
  auto* label = new QLabel("Width", &panel);
  auto* button = new QPushButton("...", &panel);
  auto* other = new QCheckBox(&panel);
  auto* combo = new QComboBox(&panel);
  auto* radio = new QRadioButton(&panel);
  // This narrower call reaches edits, labels, buttons and other check boxes but passes over combos
  // and radios. The sibling call further down takes the combo too. Both leave the box itself
  // enabled, or the user could not switch the group on again.
  EnableCheckBoxGroup(box, false);
  EXPECT_TRUE(box->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{edit, label, button, other}) EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(radio->isEnabled());
  EnableSiblingControls(box, false);
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_TRUE(box->isEnabled());
  EnableChildControls(&panel, true);
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(edit->isEnabled());
}

TEST(FormUtils, OwnersNamesAndPaths) {
  QDialog form;
  form.setObjectName("Form1");
  auto* panel = new QGroupBox(&form);
  panel->setObjectName("Panel1");
  auto* edit = new QLineEdit(panel);
  edit->setObjectName("ebWidth");
  new QLabel(&form);
  // It is the only label so far, so front() can be no other.
  form.findChildren<QLabel*>().front()->setObjectName("Label1");
  (new QLabel(&form))->setObjectName("label2");
  // Names are compared without regard to case: Label1 and label2 are both taken, which leaves
  // Label3.
  EXPECT_EQ(UniqueComponentName(&form, "Label"), "Label3");
  // The base is the class name without its leading Q, and 1 is the first free number.
  EXPECT_EQ(UniqueNameForComponent(edit), "LineEdit1");
  // A path starts below the form, whose own name is not part of it, and finds its parts whatever
  // their case.
  EXPECT_EQ(FindControlByPath(&form, "panel1.ebWidth"), edit);
  EXPECT_EQ(FindControlByPath(&form, "Panel1.nothing"), nullptr);
  EXPECT_EQ(GetControlPath(edit), "Panel1.ebWidth");
  EXPECT_EQ(GetControlPath(panel), "Panel1");
  // The number says how many forms to climb to: 1 gives the nearest, 0 gives none.
  EXPECT_EQ(FindOwnerForm(edit, 1), &form);
  EXPECT_EQ(FindOwnerForm(edit, 0), nullptr);
  EXPECT_EQ(FindOwnerForm(edit, 5), &form);  // fewer forms: the last met
  EXPECT_EQ(OutermostOwnerForm(edit), &form);
  EXPECT_EQ(CountComponentsOfClass(&form, "QLabel"), 2);
  // The three are the group box and both labels. Derived classes count, but the edit does not, as
  // it belongs to the panel and not directly to the form.
  EXPECT_EQ(CountComponentsOfClass(&form, "QWidget"), 3);
  EXPECT_EQ(FindComponentOfClass(&form, "QLabel", 1)->objectName(), "label2");
  EXPECT_EQ(FindComponentOfClass(&form, "QLabel", 2), nullptr);
  EXPECT_EQ(JoinSectionPath({"Tools", "", "Blob1"}), "Tools.Blob1");
}

TEST(FormUtils, TabPages) {
  QTabWidget tabs;
  auto* p1 = new QWidget;
  p1->setObjectName("tsGeneral");
  auto* p2 = new QWidget;
  p2->setObjectName("tsImage");
  auto* inner = new QLineEdit(p2);
  tabs.addTab(p1, "General");
  tabs.addTab(p2, "Image");
  int changes = 0;
  // Connected after the pages are added, because the first addTab makes its page current and would
  // be counted as a change.
  QObject::connect(&tabs, &QTabWidget::currentChanged, [&] { ++changes; });
  EXPECT_TRUE(ActivatePage(&tabs, "General"));  // already active
  EXPECT_EQ(changes, 0);
  // The edit sits on the second page while the first is current. The answer rests on the chosen
  // page, since the tab widget itself is not on screen.
  EXPECT_FALSE(IsShownInActivePages(inner));
  EXPECT_TRUE(ActivatePage(&tabs, "TSIMAGE"));  // by name, case ignored
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tabs.currentWidget(), p2);
  EXPECT_TRUE(IsShownInActivePages(inner));
  EXPECT_FALSE(ActivatePage(&tabs, "Missing"));
  EXPECT_EQ(FindPage(&tabs, "image", false), nullptr);  // captions compare exactly
  EXPECT_EQ(UniquePageName(&tabs, "tsImage"), "tsImage1");
  tabs.setCurrentIndex(0);
  // Showing a control brings the page that holds it to the front.
  ShowControl(inner, false);
  EXPECT_EQ(tabs.currentWidget(), p2);
}

TEST(FormUtils, ColumnWidths) {
  QTreeWidget view;
  view.setColumnCount(3);
  // Two widths for three columns are refused. In the next call 30 is the least width, so the 20 is
  // raised to it.
  EXPECT_FALSE(SetColumnWidths(&view, {100, 20}, 30));
  EXPECT_TRUE(SetColumnWidths(&view, {100, 20, 60}, 30));
  EXPECT_EQ(GetColumnWidths(&view)[0], 100);
  EXPECT_EQ(GetColumnWidths(&view)[1], 30);
}

TEST(FormUtils, KeepAndFitFormsOnScreen) {
  QWidget form;
  form.resize(300, 200);
  const QRect screen = ScreenRectOf(&form);
  const int sb = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  form.move(screen.x() + screen.width() + 500, screen.y() - 50);
  KeepFormOnScreen(&form);
  // A strip of eight scroll bar widths stays on screen: with a 16 pixel bar that is 128 pixels.
  // Off to the left, the same strip is left at the form's right edge, hence 8 * sb - 300 below.
  EXPECT_EQ(form.x(), screen.x() + screen.width() - 8 * sb);
  EXPECT_EQ(form.y(), screen.y());
  form.move(screen.x() - 1000, screen.y() + 10);
  KeepFormOnScreen(&form);
  EXPECT_EQ(form.x(), screen.x() + 8 * sb - 300);
  form.move(screen.x() + screen.width() - 100, screen.y() + screen.height() - 50);
  // Unlike KeepFormOnScreen, this moves the form until all of it fits, so its right and bottom
  // edges meet the screen's.
  FitFormOnScreen(&form);
  EXPECT_EQ(form.x(), screen.x() + screen.width() - 300);
  EXPECT_EQ(form.y(), screen.y() + screen.height() - 200);
  EXPECT_EQ(InclusiveWidth(FormRect(&form)), 300);
}

TEST(FormUtils, WindowPositionsPerResolution) {
  QWidget form;
  form.resize(320, 240);
  const QRect screen = ScreenRectOf(&form);
  TPositionManager m;
  EXPECT_FALSE(RestoreFormPosition(m, &form));  // nothing stored: left alone
  m.Store("1x1", 5, 5, 0, 0);
  EXPECT_FALSE(RestoreFormPosition(m, &form));  // another resolution only
  m.Store(CurrentResolutionKey(&form), screen.x() + 40, screen.y() + 30, 400, 300);
  EXPECT_TRUE(RestoreFormPosition(m, &form));
  EXPECT_EQ(form.pos(), QPoint(screen.x() + 40, screen.y() + 30));
  EXPECT_EQ(form.size(), QSize(400, 300));

  // Stored off every screen: moved back onto this one.
  m.Store(CurrentResolutionKey(&form), screen.x() + 50000, screen.y() + 40000, 400, 300);
  EXPECT_TRUE(RestoreFormPosition(m, &form));
  EXPECT_TRUE(screen.intersects(form.geometry()));

  QDialog fixed;
  (new QHBoxLayout(&fixed))->addWidget(new QLabel("fixed"));
  // With this constraint the layout dictates the size, so only the position is stored and width
  // and height are 0.
  fixed.layout()->setSizeConstraint(QLayout::SetFixedSize);
  fixed.move(screen.x() + 11, screen.y() + 12);
  TPositionManager f;
  StoreFormPosition(f, &fixed);
  ASSERT_EQ(f.Count(), 1);
  EXPECT_EQ(f.Item(0).Left, screen.x() + 11);
  EXPECT_EQ(f.Item(0).Width, 0);
  EXPECT_EQ(f.Item(0).Height, 0);
  // A second store at the same resolution replaces the entry instead of adding one.
  StoreFormPosition(f, &fixed);
  EXPECT_EQ(f.Count(), 1);
}
