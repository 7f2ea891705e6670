// The main window's form: every control by its form name, on its page, at its place and size, with its first
// text; and the page navigation with the marker glide.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <memory>
#include <set>
#include <vector>

#include "app/main_window.h"
#include "app/trend_chart.h"
#include "qt_env.h"
#include "ui/artwork.h"
#include "ui/glide.h"
#include "ui/theme.h"

using namespace nubivex;
using namespace nubivex::ui;
using nubivex::test::WaitFor;

namespace {

// Pins the main window to its form. kControls lists each control with its form name, widget class,
// page or group, geometry and first text, and the table test looks each one up by object name and
// compares every field. MainWindowTest gives each test a shown window and, on teardown, waits for
// running marker glides to finish before destroying it. The remaining tests cover lazy page
// building, the timing of the first-paint icon, palette and fonts on a dark desktop, accessible
// names, and sidebar navigation. A click there switches the page at once while the marker glides
// to the clicked button's top.
enum class Kind { Label, Button, Picture, Panel, Switch, Radio, Group, Edit, List, Pages };

// Where a control sits: -1 on the window, 0..7 on that page, or inside a group box (by name).
struct Control {
  const char* name;
  Kind kind;
  int page;
  // Relative to the parent widget: the window's content widget for page -1, otherwise the page, or
  // the group box when group is set.
  QRect geometry;
  const char* text;  // nullptr: no text to check
  // Object name of the enclosing group box; when set, page still names the page that holds that
  // group.
  const char* group = nullptr;
};

// The window's entries come first, then one section per page; page 4 has no entries because it
// holds no controls.
const Control kControls[] = {
    // Window.
    {"图片框EX1", Kind::Picture, -1, {51, 38, 80, 80}, nullptr},
    {"标签EX1", Kind::Label, -1, {51, 118, 80, 26}, "Nubivex"},
    {"画板EX1", Kind::Panel, -1, {43, 148, 96, 1}, nullptr},
    {"按钮EX1", Kind::Button, -1, {43, 168, 96, 26}, "主页"},
    {"按钮EX3", Kind::Button, -1, {43, 208, 96, 26}, "设置"},
    {"按钮EX4", Kind::Button, -1, {43, 248, 96, 26}, "关于"},
    {"画板EX5", Kind::Panel, -1, {43, 296, 96, 1}, nullptr},
    {"按钮EX6", Kind::Button, -1, {43, 320, 96, 26}, "自定义"},
    {"画板EX_选择标识", Kind::Panel, -1, {144, 168, 2, 26}, nullptr},
    {"标签EX_提示标签", Kind::Label, -1, {31, 376, 120, 26}, nullptr},
    {"图片框EX_背景装饰", Kind::Picture, -1, {161, 8, 613, 414}, nullptr},
    {"图片框_天气状态标识1", Kind::Picture, -1, {187, 17, 23, 23}, nullptr},
    {"标签EX_tips", Kind::Label, -1, {224, 16, 504, 26}, nullptr},
    {"按钮EX2", Kind::Button, -1, {732, 16, 24, 24}, "×"},
    {"选择夹EX1", Kind::Pages, -1, {177, 48, 591, 376}, nullptr},
    // Page 0, loading.
    {"图片框EX2", Kind::Picture, 0, {231, 104, 128, 104}, nullptr},
    {"标签EX2", Kind::Label, 0, {215, 216, 160, 26}, "数据加载中，请耐心等待..."},
    // Page 1, main.
    {"图片框_天气状态标识", Kind::Picture, 1, {59, 41, 88, 88}, nullptr},
    {"标签EX_城市名称", Kind::Label, 1, {67, 134, 72, 26}, "Unknown"},
    {"标签EX_城市代码", Kind::Label, 1, {60, 161, 87, 26}, "Unknown"},
    {"标签EX_今日日落", Kind::Label, 1, {29, 192, 149, 26}, "今日落：Unknown"},
    {"标签EX_明日日出", Kind::Label, 1, {29, 216, 149, 26}, "明日出：Unknown"},
    {"超级按钮EX1", Kind::Button, 1, {29, 248, 149, 32}, "7日天气"},
    {"超级按钮EX3", Kind::Button, 1, {29, 288, 149, 32}, "8-15日天气"},
    {"标签EX_更新时间", Kind::Label, 1, {16, 328, 176, 24}, nullptr},
    {"画板EX3", Kind::Panel, 1, {199, 32, 1, 320}, nullptr},
    {"标签EX_天气状态", Kind::Label, 1, {216, 41, 87, 26}, "Null"},
    {"标签EX_天气状态_eng", Kind::Label, 1, {304, 41, 247, 26}, "Null"},
    {"标签EX_天气温度", Kind::Label, 1, {216, 80, 87, 26}, "Null"},
    {"标签EX_天气温度_f", Kind::Label, 1, {304, 80, 247, 26}, "Null"},
    {"画板EX4", Kind::Panel, 1, {224, 123, 329, 1}, nullptr},
    {"标签EX_天气湿度", Kind::Label, 1, {228, 144, 87, 26}, "Null"},
    {"标签EX_天气湿度_no", Kind::Label, 1, {228, 176, 87, 26}, "湿度"},
    {"标签EX_能见度", Kind::Label, 1, {340, 144, 95, 26}, "Null"},
    {"标签EX_能见度_no", Kind::Label, 1, {340, 176, 95, 26}, "能见度"},
    {"标签EX_天气气压", Kind::Label, 1, {452, 144, 95, 26}, "Null"},
    {"标签EX_天气气压_no", Kind::Label, 1, {452, 176, 95, 26}, "相对气压"},
    {"标签EX_天气风向", Kind::Label, 1, {228, 216, 95, 26}, "Null"},
    {"标签EX_天气风向_no", Kind::Label, 1, {228, 248, 95, 26}, "风向"},
    {"标签EX_风速", Kind::Label, 1, {340, 216, 95, 26}, "Null"},
    {"标签EX_风速_no2", Kind::Label, 1, {340, 248, 95, 26}, "风速"},
    {"标签EX_风级", Kind::Label, 1, {452, 216, 95, 26}, "Null"},
    {"标签EX_风级_no", Kind::Label, 1, {452, 248, 95, 26}, "风级"},
    {"标签EX_气象预警", Kind::Label, 1, {224, 288, 329, 72}, nullptr},
    // Page 2, seven days.
    {"超级列表框EX_七日", Kind::List, 2, {8, 5, 578, 288}, nullptr},  // where the days 8-15 list is
    {"标签EX3", Kind::Label, 2, {12, 296, 67, 26}, "7日数据"},
    {"按钮EX5", Kind::Button, 2, {493, 296, 88, 26}, "返回主页"},
    // Page 3, days 8 to 15.
    {"超级列表框EX_十五日", Kind::List, 3, {8, 5, 578, 288}, nullptr},
    {"标签EX7", Kind::Label, 3, {13, 296, 98, 26}, "8-15日数据"},
    {"按钮EX8", Kind::Button, 3, {493, 296, 88, 26}, "返回主页"},
    // Page 5, settings.
    {"滑动按钮EX_开机自动运行", Kind::Switch, 5, {7, 0, 56, 26}, nullptr},
    {"标签EX8", Kind::Label, 5, {71, 0, 104, 26}, "开机自动启动"},
    {"滑动按钮EX_自动隐藏", Kind::Switch, 5, {8, 32, 56, 26}, nullptr},
    {"标签EX9", Kind::Label, 5, {72, 32, 104, 26}, "启动时自动隐藏"},
    {"滑动按钮EX_不使用托盘图标", Kind::Switch, 5, {8, 64, 56, 26}, nullptr},
    {"标签EX12", Kind::Label, 5, {72, 64, 104, 26}, "不使用托盘图标"},
    {"滑动按钮EX_托盘图标显温度", Kind::Switch, 5, {8, 96, 56, 26}, nullptr},
    {"标签EX13", Kind::Label, 5, {72, 96, 104, 26}, "托盘图标显温度"},
    {"滑动按钮EX_有预警时自动通知", Kind::Switch, 5, {176, 0, 56, 26}, nullptr},
    {"标签EX10", Kind::Label, 5, {240, 0, 104, 26}, "有预警时自动通知"},
    {"滑动按钮EX_预警窗口永远置顶", Kind::Switch, 5, {176, 32, 56, 26}, nullptr},
    {"标签EX11", Kind::Label, 5, {240, 32, 104, 26}, "预警窗口永远置顶"},
    {"滑动按钮EX_预警窗口浅色模式", Kind::Switch, 5, {176, 64, 56, 26}, nullptr},
    {"标签EX15", Kind::Label, 5, {240, 64, 104, 26}, "预警窗口浅色模式"},
    {"滑动按钮EX_预警窗口放提示音", Kind::Switch, 5, {176, 96, 56, 26}, nullptr},
    {"标签EX16", Kind::Label, 5, {240, 96, 104, 26}, "预警窗口放提示音"},
    {"分组框EX2", Kind::Group, 5, {8, 248, 255, 54}, "数据刷新设置"},
    {"标签EX14", Kind::Label, 5, {4, 24, 99, 18}, "间隔（分钟）：", "分组框EX2"},
    {"编辑框EX3", Kind::Edit, 5, {109, 20, 74, 26}, "", "分组框EX2"},
    {"按钮EX9", Kind::Button, 5, {192, 20, 51, 26}, "保存", "分组框EX2"},
    {"分组框EX1", Kind::Group, 5, {8, 312, 255, 54}, "软件退出设置"},
    {"单选框EX_退出_直接退出", Kind::Radio, 5, {9, 20, 79, 26}, "直接退出", "分组框EX1"},
    {"单选框EX_退出_隐藏托盘", Kind::Radio, 5, {96, 20, 94, 26}, "隐藏到托盘", "分组框EX1"},
    {"单选框EX_退出_询问", Kind::Radio, 5, {192, 20, 55, 26}, "询问", "分组框EX1"},
    {"分组框EX3", Kind::Group, 5, {288, 312, 295, 54}, "预警窗口弹出位置"},
    {"单选框EX_预警弹出窗口_居中", Kind::Radio, 5, {8, 20, 55, 26}, "居中", "分组框EX3"},
    {"单选框EX_预警弹出窗口_左上", Kind::Radio, 5, {64, 20, 55, 26}, "左上", "分组框EX3"},
    {"单选框EX_预警弹出窗口_左下", Kind::Radio, 5, {120, 20, 55, 26}, "左下", "分组框EX3"},
    {"单选框EX_预警弹出窗口_右上", Kind::Radio, 5, {176, 20, 55, 26}, "右上", "分组框EX3"},
    {"单选框EX_预警弹出窗口_右下", Kind::Radio, 5, {232, 20, 55, 26}, "右下", "分组框EX3"},
    // Page 6, about.
    {"标签EX4", Kind::Label, 6, {23, 16, 152, 26}, "Nubivex v1.0.0.0"},
    {"标签EX17", Kind::Label, 6, {455, 16, 112, 26}, "检查更新"},
    {"画板EX2", Kind::Panel, 6, {23, 48, 544, 2}, nullptr},
    {"标签EX5", Kind::Label, 6, {24, 56, 544, 304}, nullptr},
    // Page 7, city code.
    {"编辑框EX1", Kind::Edit, 7, {39, 8, 465, 40}, "在此处输入您所在的城市或地区名称"},
    {"超级按钮EX2", Kind::Button, 7, {511, 8, 40, 40}, nullptr},
    {"超级列表框EX_城市搜索", Kind::List, 7, {39, 56, 512, 278}, nullptr},  // in line with the search box
    {"标签EX6", Kind::Label, 7, {39, 336, 314, 24}, "（双击选择）已经选择的城市代码，也可以自定义输入："},
    {"编辑框EX2", Kind::Edit, 7, {354, 336, 105, 24}, ""},
    {"按钮EX7", Kind::Button, 7, {463, 336, 88, 24}, "确认选择"},
};

// Searches all descendants by object name and returns nullptr when there is no match.
QWidget* Find(MainWindow& w, const char* name) { return w.findChild<QWidget*>(QString::fromUtf8(name)); }

// qobject_cast yields nullptr for any other class, which converts to false; the final return is
// reached only for a value outside the enum.
bool IsKind(QWidget* widget, Kind kind) {
  switch (kind) {
    case Kind::Label: return qobject_cast<Label*>(widget);
    case Kind::Button: return qobject_cast<Button*>(widget);
    case Kind::Picture: return qobject_cast<PictureBox*>(widget);
    case Kind::Panel: return qobject_cast<Panel*>(widget);
    case Kind::Switch: return qobject_cast<SlideSwitch*>(widget);
    case Kind::Radio: return qobject_cast<RadioButton*>(widget);
    case Kind::Group: return qobject_cast<GroupBox*>(widget);
    case Kind::Edit: return qobject_cast<EditBox*>(widget);
    case Kind::List: return qobject_cast<SuperList*>(widget);
    case Kind::Pages: return qobject_cast<PageControl*>(widget);
  }
  return false;
}

// Each class reads its visible text through its own accessor; any other kind gives an empty
// string, so the table gives those kinds no text to check.
QString TextOf(QWidget* widget) {
  if (auto* l = qobject_cast<Label*>(widget)) return l->Caption();
  if (auto* b = qobject_cast<Button*>(widget)) return b->text();
  if (auto* r = qobject_cast<RadioButton*>(widget)) return r->text();
  if (auto* g = qobject_cast<GroupBox*>(widget)) return g->title();
  if (auto* e = qobject_cast<EditBox*>(widget)) return e->Text();
  return {};
}

class MainWindowTest : public ::testing::Test {
 protected:
  // The window is shown and the test waits until it is exposed, so clicks, visibility checks and
  // paints act on a window that is really on screen.
  void SetUp() override {
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // Let glides started by a test run out before the window goes.
    WaitFor([] { return RunningSlowMotionTasks() == 0; });
    window.reset();
  }
  // The forecast pages, the settings page and the city code page are built on first use; tests of the whole
  // form build them first.
  void BuildLazyPages() {
    window->SevenDay();
    window->FifteenDay();
    window->Settings();
    window->City();
  }
  // Returns nullptr when no descendant has that name or the match is not a Button.
  Button* button(const char* name) { return window->findChild<Button*>(QString::fromUtf8(name)); }
  Panel* marker() { return window->Marker(); }
  int page() { return window->Pages()->CurrentPage(); }
  // True once no task runs; false if WaitFor gives up first.
  bool GlidesDone() { return WaitFor([] { return RunningSlowMotionTasks() == 0; }); }

  std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowTest, EveryControlIsFoundByItsFormNameOnItsPageWithPlaceSizeAndText) {
  BuildLazyPages();
  PageControl* pages = window->Pages();
  std::set<QString> seen;
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    QWidget* w = Find(*window, c.name);
    ASSERT_NE(w, nullptr);
    // Catches a name listed twice in the table itself.
    EXPECT_TRUE(seen.insert(QString::fromUtf8(c.name)).second) << "listed twice";
    EXPECT_TRUE(IsKind(w, c.kind));
    // Uniqueness across the whole window ensures Find is not picking one of several widgets with
    // the same name.
    EXPECT_EQ(window->findChildren<QWidget*>(QString::fromUtf8(c.name)).size(), 1) << "the name is unique";
    EXPECT_EQ(w->geometry(), c.geometry);
    // The expected parent is chosen in this order: the named group box, else the page widget, else
    // the content widget for page -1.
    QWidget* expectedParent = c.group ? Find(*window, c.group) : c.page >= 0 ? pages->Page(c.page) : window->Content();
    EXPECT_EQ(w->parentWidget(), expectedParent);
    if (c.group) {
      // A group box must itself sit directly on the page given for its controls.
      EXPECT_EQ(expectedParent->parentWidget(), pages->Page(c.page));
    }
    if (c.text) {
      EXPECT_EQ(TextOf(w), QString::fromUtf8(c.text));
    }
    // The form name is also exposed as the accessible description.
    EXPECT_EQ(w->accessibleDescription(), QString::fromUtf8(c.name)) << "assistive technology sees the form name";
  }
}

TEST_F(MainWindowTest, ForecastAndCityPagesAreBuiltOnceWhenFirstShownOrUsed) {
  PageControl* pages = window->Pages();
  // Counts direct children only, so controls inside group boxes do not add to the count.
  const auto controls = [&](Page page) {
    return pages->Page(static_cast<int>(page))->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
  };
  std::vector<Page> built;
  // Records every pageBuilt signal; the list is compared at the end to prove each page was built
  // once.
  QObject::connect(window.get(), &MainWindow::pageBuilt, window.get(), [&](Page p) { built.push_back(p); });
  for (Page p : {Page::SevenDay, Page::FifteenDay, Page::Settings, Page::CityCode}) {
    // Before first use, each lazy page is empty and reports itself as not built.
    EXPECT_EQ(controls(p), 0);
    EXPECT_FALSE(window->Built(p));
  }
  // The main page is built with the window.
  EXPECT_TRUE(window->Built(Page::Main));

  // Shown by the program: built, and every control visible although the window was already on screen.
  window->ShowPage(Page::SevenDay);
  EXPECT_EQ(page(), 2);
  ASSERT_EQ(controls(Page::SevenDay), 6);  // list, label, back button, chart, chart button, fortnight button
  // The chart and the fortnight button wait for their turn; everything else shows.
  const ForecastPage& sevenControls = window->SevenDay();
  // Iterates the page's direct children and compares each one with the two controls that start
  // hidden.
  for (QWidget* w : pages->Page(2)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool waits = w == sevenControls.Chart || w == sevenControls.Fortnight;
    EXPECT_EQ(w->isVisible(), !waits) << w->objectName().toStdString();
  }
  EXPECT_EQ(controls(Page::FifteenDay), 0);
  // A copy of the returned struct, kept to compare its list pointer after other pages are built.
  const ForecastPage seven = window->SevenDay();
  EXPECT_EQ(seven.List, window->findChild<SuperList*>(QStringLiteral("超级列表框EX_七日")));

  // Asked for (to be filled) before it is shown: built hidden, once.
  SuperList* fifteen = window->FifteenDay().List;
  ASSERT_NE(fifteen, nullptr);
  EXPECT_FALSE(fifteen->isVisible());
  // Asking a second time returns the same list, with no rebuild.
  EXPECT_EQ(window->FifteenDay().List, fifteen);
  window->ShowPage(Page::FifteenDay);
  EXPECT_TRUE(fifteen->isVisible());
  EXPECT_EQ(controls(Page::FifteenDay), 6);
  // Building the fifteen-day page neither rebuilds nor duplicates the seven-day list.
  EXPECT_EQ(window->SevenDay().List, seven.List);
  EXPECT_EQ(window->findChildren<SuperList*>(QStringLiteral("超级列表框EX_七日")).size(), 1);

  // Its back button works as the form's does.
  button("按钮EX8")->click();
  // Back to the main page, index 1, as the form's back buttons do.
  EXPECT_EQ(page(), 1);

  // The city code page, from its page button.
  button("按钮EX6")->click();
  EXPECT_EQ(page(), 7);
  EXPECT_EQ(controls(Page::CityCode), 6);
  EXPECT_EQ(window->City().Words, window->findChild<EditBox*>(QStringLiteral("编辑框EX1")));
  EXPECT_TRUE(window->City().Results->isVisible());

  // The settings page, from its page button: built styled, its controls shown, those in its groups too.
  button("按钮EX3")->click();
  EXPECT_EQ(page(), 5);
  EXPECT_TRUE(window->Built(Page::Settings));
  QWidget* settings = pages->Page(static_cast<int>(Page::Settings));
  // The style sheet sits on the settings page, so the window's own style sheet stays empty.
  EXPECT_FALSE(settings->styleSheet().isEmpty()) << "its style sheet, scoped to the page";
  EXPECT_TRUE(window->styleSheet().isEmpty());
  EXPECT_TRUE(window->Settings().ExitAsk->isVisible());
  EXPECT_TRUE(window->Settings().Autostart->isVisible());
  EXPECT_EQ(window->Settings().Interval, window->findChild<EditBox*>(QStringLiteral("编辑框EX3")));
  // All descendants are counted, including those inside groups; leaving and returning must not add
  // any.
  const int settingsControls = settings->findChildren<QWidget*>().size();
  button("按钮EX1")->click();
  button("按钮EX3")->click();
  EXPECT_EQ(settings->findChildren<QWidget*>().size(), settingsControls);
  // The order follows when each page was first reached in this test: seven days and fifteen days
  // through their accessors, then city and settings through their buttons.
  EXPECT_EQ(built, (std::vector<Page>{Page::SevenDay, Page::FifteenDay, Page::CityCode, Page::Settings}))
      << "each once";
}

TEST_F(MainWindowTest, WindowTitleSizePagesAndStartState) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Nubivex - by: tolmar"));
  EXPECT_EQ(window->Content()->size(), QSize(777, 430));
  // Content plus a shadow margin on each side; for example, a margin of 10 gives 797 by 450.
  EXPECT_EQ(window->size(), QSize(777 + 2 * window->ShadowMargin(), 430 + 2 * window->ShadowMargin()));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

  PageControl* pages = window->Pages();
  ASSERT_EQ(pages->count(), 8);
  EXPECT_EQ(pages->CurrentPage(), 0);
  const char* titles[] = {"主页", "主页保留1", "7日", "8-15日", "雷达图", "设置", "关于", "城市代码获取"};
  // Each page's accessible name is its title from the form, in page order.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pages->Page(i)->accessibleName(), QString::fromUtf8(titles[i]));
  EXPECT_TRUE(pages->Page(4)->findChildren<QWidget*>().isEmpty()) << "page 4 has no controls";
  // The marker starts level with the top of the home button, 按钮EX1, at 168.
  EXPECT_EQ(marker()->Top(), 168);

  auto* timer = window->findChild<QTimer*>(QStringLiteral("时钟_刷新数据"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1000);
  // The refresh timer is configured but left stopped until the program starts it.
  EXPECT_FALSE(timer->isActive()) << "the program starts it";

  auto* skin = window->findChild<SkinComponent*>(QStringLiteral("窗口EX1"));
  ASSERT_NE(skin, nullptr);
  // The skin's shown state follows the window's visibility in both directions.
  EXPECT_TRUE(skin->SkinShown());
  window->hide();
  EXPECT_FALSE(skin->SkinShown());
  skin->SetSkinShown(false);
  // Clearing the skin state on a hidden window must not show the window again.
  EXPECT_FALSE(window->isVisible()) << "the skin never shows the window by itself";
  window->show();
  EXPECT_TRUE(skin->SkinShown());
}

// The window's icon waits for the first paint, so drawing it does not hold that paint up; a window that is
// never painted gets it all the same, a moment after it is shown.
TEST(MainWindowFirstPaint, TheIconComesOnceTheWindowIsPaintedOrAfterAWait) {
  // Runs once with painting enabled and once with updates disabled, which prevents any paint and
  // forces the timed path.
  for (const bool paints : {true, false}) {
    SCOPED_TRACE(paints ? "painted" : "never painted");
    MainWindow window;
    QSignalSpy painted(&window, &MainWindow::firstPainted);
    window.setUpdatesEnabled(paints);
    EXPECT_TRUE(window.windowIcon().isNull());
    window.show();
    // The bound is the timed wait plus 4000 ms of slack for a slow test machine.
    ASSERT_TRUE(painted.wait(MainWindow::kFirstPaintWaitMs + 4000));
    EXPECT_FALSE(window.windowIcon().isNull());
    // A later paint, and for the painted case also the pending timeout, must not emit the signal a
    // second time.
    window.repaint();
    QTest::qWait(paints ? MainWindow::kFirstPaintWaitMs + 200 : 50);
    EXPECT_EQ(painted.count(), 1) << "said once";
  }
}

TEST_F(MainWindowTest, PicturesListsAndHintStartAsInTheForm) {
  BuildLazyPages();
  // Both weather pictures start as the sunny picture until data arrives.
  EXPECT_EQ(window->findChild<PictureBox*>(QStringLiteral("图片框_天气状态标识"))->Picture(), SunnyPicture());
  EXPECT_EQ(window->findChild<PictureBox*>(QStringLiteral("图片框_天气状态标识1"))->Picture(), SunnyPicture());
  // The loading page is current at start, so its animation runs.
  EXPECT_TRUE(window->findChild<PictureBox*>(QStringLiteral("图片框EX2"))->Animating()) << "loading page shown";

  auto* hint = window->findChild<EditBox*>(QStringLiteral("编辑框EX1"));
  // The search box shows its hint text in the hint colour, while the code box starts in the normal
  // colour.
  EXPECT_EQ(hint->TextColor(), EditBox::kHintColor);
  EXPECT_EQ(window->findChild<EditBox*>(QStringLiteral("编辑框EX2"))->TextColor(), EditBox::kNormalColor);

  struct ListCase {
    const char* name;
    QStringList titles;
  };
  const QStringList forecast = {QStringLiteral("图标"), QStringLiteral("状况"), QStringLiteral("日期"),
                                QStringLiteral("最低/高温度"), QStringLiteral("风")};
  const ListCase lists[] = {{"超级列表框EX_七日", forecast},
                            {"超级列表框EX_十五日", forecast},
                            {"超级列表框EX_城市搜索", {QStringLiteral("城市/地区"), QStringLiteral("代码")}}};
  for (const ListCase& l : lists) {
    auto* list = window->findChild<SuperList*>(QString::fromUtf8(l.name));
    ASSERT_NE(list, nullptr) << l.name;
    ASSERT_EQ(list->columnCount(), l.titles.size());
    // Header titles are compared column by column after the count matches.
    for (int c = 0; c < l.titles.size(); ++c) EXPECT_EQ(list->horizontalHeaderItem(c)->text(), l.titles[c]);
    EXPECT_EQ(list->rowCount(), 0);
  }
  auto* city = window->findChild<SuperList*>(QStringLiteral("超级列表框EX_城市搜索"));
  // The first column of the city results gets a fixed width of 400.
  EXPECT_EQ(city->columnWidth(0), 400);

  // Lines up: the two forecast lists stand at one place; the results run from the search box's left edge to the
  // search button's right edge, as the code row below does.
  const auto geometry = [&](const char* name) { return window->findChild<QWidget*>(QString::fromUtf8(name))->geometry(); };
  EXPECT_EQ(geometry("超级列表框EX_七日"), geometry("超级列表框EX_十五日"));
  EXPECT_EQ(city->geometry().left(), geometry("编辑框EX1").left());
  EXPECT_EQ(city->geometry().right(), geometry("超级按钮EX2").right());
  EXPECT_EQ(city->geometry().left(), geometry("标签EX6").left());
  EXPECT_EQ(city->geometry().right(), geometry("按钮EX7").right());

  const QString about = window->findChild<Label*>(QStringLiteral("标签EX5"))->Caption();
  // Paragraphs are separated by a blank line in CRLF form.
  const QStringList paragraphs = about.split(QStringLiteral("\r\n\r\n"));
  ASSERT_EQ(paragraphs.size(), 5);
  EXPECT_EQ(paragraphs[0], QStringLiteral("Nubivex 是一款天气软件"));
  EXPECT_EQ(paragraphs[1], QStringLiteral("本软件安全无毒，若被杀软报毒请考虑放行或添加进杀软白名单，介意请另选"));
  // The fourth paragraph starts as a dash list.
  EXPECT_TRUE(paragraphs[3].startsWith(QStringLiteral("- ")));
  EXPECT_EQ(paragraphs[4], QStringLiteral("by: tolmar"));

  // The warning label and the update label react to clicks.
  EXPECT_TRUE(window->findChild<Label*>(QStringLiteral("标签EX_气象预警"))->Clickable());
  EXPECT_TRUE(window->findChild<Label*>(QStringLiteral("标签EX17"))->Clickable());
}

TEST_F(MainWindowTest, LoadingAnimationRunsOnlyWhileItsPageIsSeen) {
  auto* loading = window->findChild<PictureBox*>(QStringLiteral("图片框EX2"));
  ASSERT_TRUE(loading->Animating());
  window->Pages()->SetCurrentPage(1);
  // Moving to another page stops the animation's timer.
  EXPECT_FALSE(loading->Animating()) << "no timer work behind another page";
  window->Pages()->SetCurrentPage(0);
  EXPECT_TRUE(loading->Animating());
  window->hide();
  // Hiding the window also stops it, and showing it again restarts it.
  EXPECT_FALSE(loading->Animating()) << "nor while the window is hidden in the tray";
  window->show();
  EXPECT_TRUE(loading->Animating());
}

TEST_F(MainWindowTest, TextUsesTheFormFontWithACjkFallback) {
  for (Label* label : window->findChildren<Label*>()) {
    // Every label's family list starts with the form font and includes a CJK fallback further on,
    // so Chinese captions still render when the first font is missing.
    const QStringList families = label->font().families();
    ASSERT_FALSE(families.isEmpty()) << label->objectName().toStdString();
    EXPECT_EQ(families.first(), QStringLiteral("Microsoft YaHei")) << label->objectName().toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei")));
  }
}

TEST(MainWindowLook, ColoursStayTheKitsOnADarkDesktop) {
  const QPalette desktop = QApplication::palette();
  QPalette dark = desktop;
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) dark.setColor(role, QColor(0x20, 0x20, 0x20));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) dark.setColor(role, Qt::white);
  // An application-wide dark palette, restored at the end; the inner scope destroys the window
  // before that restore.
  QApplication::setPalette(dark);
  {
    MainWindow window;
    window.show();
    // The city page is built only after the window is shown, so the fixed colours must reach
    // widgets created later too.
    window.City();  // the city code page, built after the window is shown as in use
    auto* value = window.findChild<Label*>(QStringLiteral("标签EX_天气湿度"));
    auto* edit = window.findChild<EditBox*>(QStringLiteral("编辑框EX2"));
    // Polishing applies style and palette before the colours are read.
    value->ensurePolished();
    edit->ensurePolished();
    EXPECT_EQ(value->palette().color(QPalette::WindowText), theme::kText) << "dark text on the light card";
    EXPECT_EQ(edit->palette().color(QPalette::Text), theme::kText);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    auto* name = window.findChild<Label*>(QStringLiteral("标签EX1"));
    // The name label on the dark sidebar column keeps its light sidebar text colour.
    EXPECT_EQ(name->palette().color(QPalette::WindowText), theme::kSidebarText) << "light text on the dark column";
  }
  QApplication::setPalette(desktop);
}

TEST_F(MainWindowTest, ReadableControlsHaveAccessibleNames) {
  BuildLazyPages();
  for (Label* label : window->findChildren<Label*>()) {
    // A label's accessible name follows its displayed text.
    EXPECT_EQ(label->accessibleName(), label->text()) << label->objectName().toStdString();
  }
  for (auto* sw : window->findChildren<SlideSwitch*>()) {
    EXPECT_FALSE(sw->accessibleName().isEmpty()) << sw->objectName().toStdString();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(sw);
    ASSERT_NE(iface, nullptr);
    // Switches are reported to assistive technology with the checkbox role.
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
  }
  EXPECT_EQ(window->findChild<SlideSwitch*>(QStringLiteral("滑动按钮EX_自动隐藏"))->accessibleName(),
            QStringLiteral("启动时自动隐藏"));
  // Controls with no readable text of their own must still carry an accessible name.
  for (const char* name : {"按钮EX2", "超级按钮EX2", "编辑框EX1", "编辑框EX2", "编辑框EX3", "超级列表框EX_七日",
                           "图片框_天气状态标识"}) {
    EXPECT_FALSE(Find(*window, name)->accessibleName().isEmpty()) << name;
  }
  auto* status = window->findChild<Label*>(QStringLiteral("标签EX_提示标签"));
  // A caption changed at run time updates the accessible name along with it.
  status->SetCaption(QStringLiteral("299 秒后刷新"));
  EXPECT_EQ(status->accessibleName(), QStringLiteral("299 秒后刷新"));
}

TEST_F(MainWindowTest, PageButtonsShowTheirPageAtOnceAndTheMarkerGlidesToThem) {
  struct Case {
    const char* button;
    int page;
    int top;
  };
  // Repeated 按钮EX6 entries click the button whose top the marker already holds.
  const Case cases[] = {{"按钮EX3", 5, 208}, {"按钮EX4", 6, 248}, {"按钮EX6", 7, 320},
                        {"按钮EX1", 1, 168}, {"按钮EX6", 7, 320}, {"按钮EX6", 7, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const int before = marker()->Top();
    QTest::mouseClick(button(c.button), Qt::LeftButton);
    EXPECT_EQ(page(), c.page) << "the page does not wait for the glide";
    // When the marker already sits at the target the task count is not checked here;
    // SameButtonAgainStillRunsAGlideInPlace covers that case.
    if (before != c.top) {
      EXPECT_EQ(RunningSlowMotionTasks(), 1);
    }
    EXPECT_TRUE(WaitFor([&] { return marker()->Top() == c.top; }));
    ASSERT_TRUE(GlidesDone());
    // Only the top moves; the x position, width and height stay as in the form.
    EXPECT_EQ(marker()->geometry(), QRect(144, c.top, 2, 26)) << "only the marker's top changes";
  }
}

TEST_F(MainWindowTest, TheGlideGoesToTheButtonsTopAtTheMomentOfTheClick) {
  Button* about = button("按钮EX4");
  // The button is moved before the click, so the glide target must be read from where the button
  // is at click time.
  about->move(about->x(), 262);
  QTest::mouseClick(about, Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return marker()->Top() == 262; }));
  ASSERT_TRUE(GlidesDone());
  EXPECT_EQ(marker()->Top(), 262);
}

TEST_F(MainWindowTest, ASecondClickMidGlideStartsFromTheMarkersCurrentPlace) {
  QTest::mouseClick(button("按钮EX6"), Qt::LeftButton);  // 168 -> 320
  // Waits up to 2000 ms to catch the marker between 230 and the target of 320.
  ASSERT_TRUE(WaitFor([&] { return marker()->Top() >= 230 && marker()->Top() < 320; }, 2000))
      << "caught the marker mid-way";
  const int midway = marker()->Top();

  // Record every place the marker takes from now on.
  std::vector<int> tops;
  // Records the marker's y on every Move event; returning false lets each event still reach the
  // marker.
  struct Recorder : QObject {
    std::vector<int>* tops;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Move) tops->push_back(static_cast<QWidget*>(o)->y());
      return false;
    }
  } recorder;
  recorder.tops = &tops;
  marker()->installEventFilter(&recorder);

  QTest::mouseClick(button("按钮EX3"), Qt::LeftButton);  // from the mid-way place -> 208
  EXPECT_EQ(page(), 5);
  // The second click adds a glide alongside the first instead of replacing it.
  EXPECT_EQ(RunningSlowMotionTasks(), 2) << "the first glide is not stopped";
  ASSERT_TRUE(GlidesDone());
  marker()->removeEventFilter(&recorder);

  EXPECT_EQ(marker()->Top(), 208) << "the later glide ends last";
  // Had the second glide started from the form's 168 or from the first's target, the marker would have
  // passed below 208 or jumped; it only moves between 208 and the glides' own range.
  for (int t : tops) {
    EXPECT_GE(t, 208);
    EXPECT_LE(t, 320);
  }
  // Confirms the second click really happened mid-way and not before the marker had moved.
  EXPECT_GE(midway, 230);
}

TEST_F(MainWindowTest, SameButtonAgainStillRunsAGlideInPlace) {
  QTest::mouseClick(button("按钮EX1"), Qt::LeftButton);
  EXPECT_EQ(page(), 1);
  // Even a zero-distance glide is started and counted as running.
  EXPECT_EQ(RunningSlowMotionTasks(), 1) << "a glide from 168 to 168";
  ASSERT_TRUE(GlidesDone());
  EXPECT_EQ(marker()->Top(), 168);
}

TEST_F(MainWindowTest, BackButtonsShowTheMainPageAndLeaveTheMarker) {
  QTest::mouseClick(button("按钮EX4"), Qt::LeftButton);
  ASSERT_TRUE(GlidesDone());
  ASSERT_EQ(marker()->Top(), 248);
  for (auto [back, from] : {std::pair{"按钮EX5", 2}, std::pair{"按钮EX8", 3}}) {
    // The forecast page is shown first so its back button is visible when clicked.
    window->ShowPage(static_cast<Page>(from));
    QTest::mouseClick(button(back), Qt::LeftButton);
    EXPECT_EQ(page(), 1) << back;
    // Back buttons change the page without starting a glide, so the marker stays at the about
    // button's 248.
    EXPECT_EQ(RunningSlowMotionTasks(), 0) << back;
    EXPECT_EQ(marker()->Top(), 248) << back;
  }
}

TEST_F(MainWindowTest, NoButtonLeadsToPageFour) {
  BuildLazyPages();
  std::set<int> shown;
  QObject::connect(window->Pages(), &QStackedWidget::currentChanged, window.get(), [&](int p) { shown.insert(p); });
  const QList<Button*> buttons = window->findChildren<Button*>();
  // A floor on the button count, so a lookup that finds few buttons cannot make the test pass
  // trivially.
  ASSERT_GE(buttons.size(), 12);
  // Two rounds, so each button is also pressed from the pages that earlier buttons led to.
  for (int round = 0; round < 2; ++round) {
    for (Button* b : buttons) {
      // Every page's buttons are pressed while their page is shown.
      for (int p = 0; p < 8; ++p) {
        if (p == 4) continue;
        if (window->Pages()->Page(p)->isAncestorOf(b)) window->Pages()->SetCurrentPage(p);
      }
      b->click();
    }
  }
  ASSERT_TRUE(GlidesDone());
  // No button click, on any page, ever made page 4 current.
  EXPECT_EQ(shown.count(4), 0u);
  EXPECT_NE(page(), 4);
}

TEST_F(MainWindowTest, SwitchesAndRadiosOfTheSettingsPageBehave) {
  QTest::mouseClick(button("按钮EX3"), Qt::LeftButton);
  auto* sw = window->findChild<SlideSwitch*>(QStringLiteral("滑动按钮EX_托盘图标显温度"));
  QSignalSpy changed(sw, &SlideSwitch::changed);
  sw->SetChecked(true);
  // Setting the state from code emits no changed signal; only a user click does.
  EXPECT_EQ(changed.count(), 0);
  QTest::mouseClick(sw, Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  // The click turned the switch off, and the signal carries the new state, 0.
  EXPECT_EQ(changed.at(0).at(0).toInt(), 0);

  // The two groups are independent; within a group the options exclude each other.
  auto radio = [&](const char* name) { return window->findChild<RadioButton*>(QString::fromUtf8(name)); };
  QTest::mouseClick(radio("单选框EX_退出_询问"), Qt::LeftButton);
  QTest::mouseClick(radio("单选框EX_预警弹出窗口_右下"), Qt::LeftButton);
  QTest::mouseClick(radio("单选框EX_预警弹出窗口_左上"), Qt::LeftButton);
  EXPECT_TRUE(radio("单选框EX_退出_询问")->Checked());
  EXPECT_TRUE(radio("单选框EX_预警弹出窗口_左上")->Checked());
  EXPECT_FALSE(radio("单选框EX_预警弹出窗口_右下")->Checked());
  // Clearing a radio from code leaves its group with no option selected.
  radio("单选框EX_退出_询问")->SetChecked(false);
  EXPECT_FALSE(radio("单选框EX_退出_询问")->Checked());
  EXPECT_FALSE(radio("单选框EX_退出_直接退出")->Checked());
  EXPECT_FALSE(radio("单选框EX_退出_隐藏托盘")->Checked());
}

TEST_F(MainWindowTest, ADesktopCloseRequestActsAsTheCloseButton) {
  // A close request from the window system (Alt+F4, WM_DELETE_WINDOW) arrives as a spontaneous close event;
  // notify() delivers it as such, where sendEvent() would clear the flag.
  QSignalSpy clicked(button("按钮EX2"), &Button::clicked);
  QCloseEvent event;
  // Marked spontaneous, as a window-system close request would be.
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(window.get(), &event);
  // The event is ignored, so the close is refused and the close button's click fires once instead.
  EXPECT_FALSE(event.isAccepted()) << "the close is refused";
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_TRUE(window->isVisible()) << "the close button's handler decides";

  // A close() call from the program is not spontaneous: it is accepted and does not click the
  // button again.
  EXPECT_TRUE(window->close()) << "the program itself can still close the window";
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, CloseButtonOnlyEmitsClicked) {
  QSignalSpy clicked(button("按钮EX2"), &Button::clicked);
  QTest::mouseClick(button("按钮EX2"), Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
  // Clicking the close button only emits clicked; the window stays on screen.
  EXPECT_TRUE(window->isVisible()) << "what closing does is the program's business";
}
