// Alarm pop-ups against a real main window: the pass that queues them, the window's place, strip, look,
// timers and sound, and the detail boxes of the alarm label.
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "alarms/alarm_notifier.h"
#include "alarms/alarm_popup.h"
#include "alarms/alert_sound.h"
#include "app_fixture.h"
#include "fake_service/fake_service.h"
#include "prefs/preferences.h"
#include "ui/widgets.h"

namespace nubivex::testing {
namespace {

using alarms::AlarmBookkeeping;
using alarms::AlarmNotifier;
using alarms::AlarmPopup;
using alarms::PopupOptions;
using alarms::PopupPlace;

// Turns the UTF-8 literals of the alarm rows into QString, so the rows compare directly with
// pop-up titles and captions.
QString Q(const char* s) { return QString::fromUtf8(s); }

class AlarmsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Every sound request only bumps sounds_, so the tests can count plays without any audio
    // output.
    alarms::SetAlertSoundPlayer([this] { ++sounds_; });
  }
  // The notifier goes before the preferences, because its options callback reads preferences_.
  // Pop-ups that already closed themselves leave a null QPointer, and deleting that does nothing.
  // The real sound player is restored before the base teardown.
  void TearDown() override {
    notifier_.reset();
    preferences_.reset();
    for (const QPointer<AlarmPopup>& p : loose_) delete p.data();
    alarms::SetAlertSoundPlayer(nullptr);
    AppTest::TearDown();
  }

  // The main window with its settings page and a notifier that takes its pop-up options from the preferences
  // the page sets, the settings file in the temporary folder, no refresh running.
  void OpenWindow() {
    window_ = std::make_unique<MainWindow>();
    preferences_ = std::make_unique<prefs::Preferences>(*window_, window_->Controls().Close,
                                                        window_->About().ReleaseLink, SettingsFile(SettingsPath()),
                                                        prefs::Actions{});
    // As the program does when the page is built (here at once, by asking for it).
    preferences_->AttachPage(window_->Settings());
    // The options are fetched through a callback each time, so a switch turned after the notifier
    // is built still counts for the next pop-up.
    notifier_ = std::make_unique<AlarmNotifier>(*window_, [this] { return preferences_->PopupOptions(); });
    // Records the titles in the order the pop-ups appear. Several tests compare this list whole.
    QObject::connect(notifier_.get(), &AlarmNotifier::popupShown, [this](AlarmPopup* p) {
      shown_.push_back(p->windowTitle());
    });
  }

  // A pop-up made by the test, deleted at the end if it is still there.
  AlarmPopup* NewPopup(const QString& title, const QString& detail, PopupOptions options = {}) {
    // Owned by no parent. loose_ holds a guarded pointer, so TearDown deletes it only if it still
    // exists.
    auto* p = new AlarmPopup(title, detail, std::move(options));
    loose_.push_back(p);
    return p;
  }

  void SetAlarms(const std::vector<std::array<const char*, 4>>& rows) {
    AlarmTable t;
    // Each row is in Append's order: detail, title, level, kind.
    for (const auto& r : rows) t.Append(r[0], r[1], r[2], r[3]);
    table_ = t;
  }
  PopupOptions OptionsFromThePage() const { return preferences_->PopupOptions(); }
  // A switch of the settings page as the user turns it.
  void TurnSwitch(const char* name, bool on) {
    auto* sw = Control<ui::SlideSwitch>(name);
    // A click happens only when the state differs, so turning the switch goes through the same
    // path a user's click does.
    if (sw->Checked() != on) sw->click();
    ASSERT_EQ(sw->Checked(), on);
  }
  AlarmBookkeeping& Book() { return notifier_->Bookkeeping(); }

  // Closes the pop-up shown now and waits until the next one is up (or none is left).
  void CloseCurrent() {
    // A guarded pointer, because closing deletes the pop-up. The wait below can then watch it turn
    // null.
    QPointer<AlarmPopup> p = notifier_->CurrentPopup();
    ASSERT_FALSE(p.isNull());
    p->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 10000));
    // After one pop-up goes, the notifier either shows the next or becomes idle. Both outcomes end
    // the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier_->CurrentPopup() != nullptr || notifier_->Idle(); }, 10000));
  }

  // Closes every pop-up in turn until the queue is empty.
  void CloseAll() {
    while (notifier_->CurrentPopup() != nullptr) CloseCurrent();
    EXPECT_TRUE(notifier_->Idle());
  }

  static int VisiblePopups() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<AlarmPopup*>(w) && w->isVisible()) ++n;
    }
    return n;
  }

  std::unique_ptr<prefs::Preferences> preferences_;
  std::unique_ptr<AlarmNotifier> notifier_;
  AlarmTable table_;  // the current alarms, as the program's last refresh would have them
  std::vector<QString> shown_;
  std::vector<QPointer<AlarmPopup>> loose_;
  int sounds_ = 0;
};

// Rows in AlarmTable::Append order: detail, title, level, kind.
const std::array<const char*, 4> kWind = {"北京市气象台发布大风蓝色预警信号：今天白天有5级左右偏北风。", "北京市发布大风蓝色预警",
                                          "蓝色", "大风"};
const std::array<const char*, 4> kRain = {"广州市气象台发布暴雨黄色预警信号：过去3小时已出现50毫米降雨。",
                                          "广州市发布暴雨黄色预警", "黄色", "暴雨"};
const std::array<const char*, 4> kThunder = {"广州市气象台发布雷电黄色预警信号：6小时内可能发生雷电活动。",
                                             "广州市发布雷电黄色预警", "黄色", "雷电"};
const std::array<const char*, 4> kHeat = {"上海市气象台发布高温橙色预警信号：今天最高气温将达37℃。", "上海市发布高温橙色预警",
                                          "橙色", "高温"};

TEST_F(AlarmsTest, ThreeAlarmsPopUpInTableOrderEachAfterThePreviousIsGone) {
  OpenWindow();
  SetAlarms({kWind, kRain, kThunder});
  // The pass reports 3 again on the unchanged table at the end while showing nothing, so its
  // result follows the table, not what was queued.
  EXPECT_EQ(notifier_->AlarmPass(table_), 3);

  const char* const titles[] = {kWind[1], kRain[1], kThunder[1]};
  const char* const details[] = {kWind[0], kRain[0], kThunder[0]};
  for (int i = 0; i < 3; ++i) {
    AlarmPopup* p = notifier_->CurrentPopup();
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->windowTitle(), Q(titles[i]));
    EXPECT_EQ(p->Text()->Caption(), Q(details[i]));
    EXPECT_EQ(Book().PopupTitle, titles[i]);
    EXPECT_EQ(Book().PopupDetail, details[i]);
    EXPECT_EQ(VisiblePopups(), 1) << "one pop-up at a time";
    // After pop-up i is up, the remaining 2 - i alarms wait in the queue.
    EXPECT_EQ(notifier_->Waiting(), 2 - i);
    EXPECT_EQ(Book().NotifiedAlarmCount, 0) << "counted when the pass is done";
    CloseCurrent();
  }
  EXPECT_EQ(notifier_->CurrentPopup(), nullptr);
  EXPECT_EQ(Book().NotifiedAlarmCount, 3);
  // Details are appended in the order the pop-ups were shown.
  EXPECT_EQ(Book().NotifiedAlarmDetails, std::string(kWind[0]) + kRain[0] + kThunder[0]);
  EXPECT_EQ(shown_, (std::vector<QString>{Q(titles[0]), Q(titles[1]), Q(titles[2])}));

  // The same table again: nothing new, nothing shown, nothing counted.
  EXPECT_EQ(notifier_->AlarmPass(table_), 3);
  EXPECT_EQ(notifier_->CurrentPopup(), nullptr);
  EXPECT_EQ(shown_.size(), 3u);
}

TEST_F(AlarmsTest, AnAlarmWhoseDetailIsPartOfAnEarlierOneIsNeverShown) {
  OpenWindow();
  // This row's detail appears inside kRain's detail. The row is skipped, yet it still counts
  // toward the three in NotifiedAlarmCount.
  const std::array<const char*, 4> part = {"暴雨黄色预警信号", "部分", "黄色", "暴雨"};
  SetAlarms({kRain, part, kThunder});
  notifier_->AlarmPass(table_);
  CloseAll();
  EXPECT_EQ(shown_, (std::vector<QString>{Q(kRain[1]), Q(kThunder[1])}));
  EXPECT_EQ(Book().NotifiedAlarmCount, 3);

  // Alone in a later table it is still known as shown.
  SetAlarms({part});
  // The stored details still contain the text, so the row stays skipped even when it arrives
  // alone.
  notifier_->AlarmPass(table_);
  EXPECT_EQ(notifier_->CurrentPopup(), nullptr);
  EXPECT_EQ(shown_.size(), 2u);
}

TEST_F(AlarmsTest, AnAlarmWithAnEmptyDetailPopsUpOncePerRun) {
  // Each case is a run: its refreshes in order, every pop-up closed before the next, and the titles that
  // popped up in the whole run.
  const std::array<const char*, 4> bare = {"", "北京市发布大雾黄色预警", "黄色", "大雾"};
  const std::array<const char*, 4> bare2 = {"", "北京市发布道路结冰橙色预警", "橙色", "道路结冰"};
  using Table = std::vector<std::array<const char*, 4>>;
  struct Case {
    const char* name;
    std::vector<Table> refreshes;
    std::vector<const char*> popped;
  };
  // An empty detail cannot be matched by its text, so each case checks that the title alone keeps
  // such an alarm to one pop-up per run.
  const Case cases[] = {
      {"alone, three refreshes", {{bare}, {bare}, {bare}}, {bare[1]}},
      {"after an alarm with a detail was shown", {{kWind}, {kWind, bare}, {kWind, bare}}, {kWind[1], bare[1]}},
      {"beside one with a detail in one table", {{bare, kWind}, {bare, kWind}}, {bare[1], kWind[1]}},
      {"two without detail: each by its title", {{bare, bare2}, {bare2, bare}}, {bare[1], bare2[1]}},
      {"the same one twice in one table", {{bare, bare}, {bare}}, {bare[1]}},
      {"gone and back", {{bare}, {kWind}, {bare}}, {bare[1], kWind[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window and notifier per case, so each run starts with empty bookkeeping. shown_
    // belongs to the fixture and is cleared by hand.
    OpenWindow();
    shown_.clear();
    for (const Table& t : c.refreshes) {
      SetAlarms(t);
      notifier_->AlarmPass(table_);
      CloseAll();
    }
    std::vector<QString> expected;
    for (const char* title : c.popped) expected.push_back(Q(title));
    EXPECT_EQ(shown_, expected);
    std::size_t most = 0;
    for (const Table& t : c.refreshes) most = std::max(most, t.size());
    // Example: the second case has tables of 1, 2 and 2 rows, so the count ends at 2.
    EXPECT_EQ(Book().NotifiedAlarmCount, static_cast<std::int32_t>(most)) << "the largest table of the run";
  }
}

TEST_F(AlarmsTest, ANewAlarmPopsUpEvenWhenTheCountDidNotGrow) {
  OpenWindow();
  SetAlarms({kWind, kRain, kThunder});
  notifier_->AlarmPass(table_);
  CloseAll();
  ASSERT_EQ(Book().NotifiedAlarmCount, 3);

  SetAlarms({kRain, kThunder});  // one ended
  notifier_->AlarmPass(table_);
  EXPECT_EQ(notifier_->CurrentPopup(), nullptr);
  EXPECT_EQ(Book().NotifiedAlarmCount, 3) << "the count never falls";

  // Heat's detail was never shown, so it pops up even though the table size equals the stored
  // count of 3.
  SetAlarms({kRain, kThunder, kHeat});  // a new one: the count is back at 3, but this warning was never shown
  notifier_->AlarmPass(table_);
  ASSERT_NE(notifier_->CurrentPopup(), nullptr);
  EXPECT_EQ(notifier_->CurrentPopup()->windowTitle(), Q(kHeat[1]));
  EXPECT_EQ(notifier_->Waiting(), 0);
  CloseAll();
  EXPECT_EQ(shown_.size(), 4u);
  EXPECT_EQ(Book().NotifiedAlarmCount, 3);
}

TEST_F(AlarmsTest, ACountReadFromTheFileDoesNotHideUnseenAlarms) {
  OpenWindow();
  // A preloaded count above the table size neither hides the two alarms nor gets lowered.
  Book().NotifiedAlarmCount = 5;  // AlaR left over from a run that did not quit normally
  SetAlarms({kWind, kRain});
  notifier_->AlarmPass(table_);
  CloseAll();
  EXPECT_EQ(shown_, (std::vector<QString>{Q(kWind[1]), Q(kRain[1])}));
  EXPECT_EQ(Book().NotifiedAlarmCount, 5);
}

TEST_F(AlarmsTest, APassWhilePopUpsWaitQueuesOnlyTheNewAlarms) {
  OpenWindow();
  SetAlarms({kWind, kRain});
  notifier_->AlarmPass(table_);
  ASSERT_NE(notifier_->CurrentPopup(), nullptr);

  // The next refresh lists the same two and one more while the first pop-up is still open.
  SetAlarms({kWind, kRain, kThunder});
  notifier_->AlarmPass(table_);
  EXPECT_EQ(VisiblePopups(), 1);
  // Wind is already showing and rain is still queued, so only thunder is new: two wait behind the
  // open pop-up.
  EXPECT_EQ(notifier_->Waiting(), 2);
  CloseAll();
  EXPECT_EQ(shown_, (std::vector<QString>{Q(kWind[1]), Q(kRain[1]), Q(kThunder[1])}));
  EXPECT_EQ(Book().NotifiedAlarmCount, 3);
}

TEST_F(AlarmsTest, TheQueueCopiesTheTableAndSurvivesARefreshThatEmptiesIt) {
  OpenWindow();
  SetAlarms({kWind, kRain});
  notifier_->AlarmPass(table_);
  // The fixture's table is emptied right after the pass. The queued pop-ups still appear, so the
  // notifier holds its own copy of the rows.
  table_.Clear();
  CloseAll();
  EXPECT_EQ(shown_, (std::vector<QString>{Q(kWind[1]), Q(kRain[1])}));
}

TEST_F(AlarmsTest, ClosingTheProgramWithPopUpsOpenOrWaitingIsClean) {
  OpenWindow();
  SetAlarms({kWind, kRain, kThunder});
  notifier_->AlarmPass(table_);
  QPointer<AlarmPopup> p = notifier_->CurrentPopup();
  ASSERT_FALSE(p.isNull());
  notifier_.reset();
  // The pointer is null straight after the reset, without running the event loop, so the notifier
  // deletes its open pop-up at once.
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(VisiblePopups(), 0);
}

TEST_F(AlarmsTest, TheStripShowsTheLastLevelNamedInTheText) {
  struct Case {
    const char* text;
    QColor color;
  } const cases[] = {
      {"大风蓝色预警", QColor(0x00, 0x88, 0xFF)},
      {"暴雨黄色预警", QColor(0xFF, 0xFF, 0x00)},
      {"高温橙色预警", QColor(0xFF, 0x80, 0x00)},
      {"暴雨红色预警", QColor(0xFF, 0x00, 0x00)},
      {"黄色预警升级前曾为蓝色预警", QColor(0xFF, 0xFF, 0x00)},  // tested blue then yellow: yellow stays
      {"红色与橙色", QColor(0xFF, 0x00, 0x00)},
      {"道路结冰预警", QColor(0x60, 0x60, 0x60)},
      {"", QColor(0x60, 0x60, 0x60)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alarms::LevelColor(Q(c.text)), c.color) << c.text;
    AlarmPopup* p = NewPopup(Q("预警"), Q(c.text));
    EXPECT_EQ(p->Strip()->Color(), c.color) << c.text;
    p->close();
  }
}

TEST_F(AlarmsTest, TheFormHasItsSizeControlsAndTimers) {
  AlarmPopup* p = NewPopup(Q(kWind[1]), Q(kWind[0]));
  // The fixed client size of the form. Pop-up placement works on the larger frame size.
  EXPECT_EQ(p->size(), QSize(332, 358));
  EXPECT_EQ(p->windowTitle(), Q(kWind[1]));
  const Qt::WindowFlags f = p->windowFlags();
  EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  // Staying on top is decided by the one-second timer, not at construction.
  EXPECT_FALSE(f & Qt::WindowStaysOnTopHint) << "on top only from the first tick";
  EXPECT_TRUE(p->testAttribute(Qt::WA_DeleteOnClose));

  auto* text = p->findChild<ui::Label*>(Q("透明标签1"));
  ASSERT_EQ(text, p->Text());
  EXPECT_EQ(text->geometry(), QRect(10, 6, 306, 290));
  EXPECT_EQ(text->font().pixelSize(), 16);
  EXPECT_TRUE(text->wordWrap());
  EXPECT_EQ(text->Caption(), Q(kWind[0]));
  auto* strip = p->findChild<ui::Panel*>(Q("图片框1"));
  ASSERT_EQ(strip, p->Strip());
  EXPECT_EQ(strip->geometry(), QRect(10, 304, 306, 16));

  // The timers are found by object name and run from construction: 60 s to close, 1 s for the
  // on-top check.
  auto* close = p->findChild<QTimer*>(Q("时钟1"));
  auto* top = p->findChild<QTimer*>(Q("时钟2"));
  ASSERT_EQ(close, p->CloseTimer());
  ASSERT_EQ(top, p->TopTimer());
  EXPECT_EQ(close->interval(), 60000);
  EXPECT_TRUE(close->isActive());
  EXPECT_EQ(top->interval(), 1000);
  EXPECT_TRUE(top->isActive());
}

// A pop-up is shown without being activated (the offscreen platform activates every window it shows, so the
// end-to-end test checks the focus itself), and closes by its own button or by Esc once it has the focus.
TEST_F(AlarmsTest, APopUpOpensWithoutTheFocusAndClosesByItsButtonOrEsc) {
  OpenWindow();
  window_->show();
  window_->activateWindow();
  // The main window must hold the focus before each pop-up opens, to show that pop-ups do not take
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  struct Case {
    const char* name;
    bool light;
    bool byEsc;  // else by the button
  };
  const Case cases[] = {{"dark, Esc", false, true}, {"dark, button", false, false}, {"light, button", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupOptions options;
    options.Light = c.light;
    QPointer<AlarmPopup> p = NewPopup(Q(kWind[1]), Q(kWind[0]), options);
    EXPECT_TRUE(p->testAttribute(Qt::WA_ShowWithoutActivating));
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.data()));

    ui::Button* close = p->CloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close, p->findChild<ui::Button*>(Q("按钮_关闭")));
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->accessibleName(), Q("关闭"));
    // The close button must lie inside the window and clear of both the text and the strip, so
    // clicking it cannot hit them.
    EXPECT_TRUE(p->rect().contains(close->geometry())) << "wholly inside the window";
    EXPECT_FALSE(close->geometry().intersects(p->Text()->geometry()));
    EXPECT_FALSE(close->geometry().intersects(p->Strip()->geometry()));

    if (c.byEsc) {
      // Esc reaches the pop-up only once it has the focus, which it does not take when shown.
      p->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(p.data()));
      QTest::keyClick(p.data(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(close, Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 10000));
    // Focus goes back to the main window, so the next case again starts with the pop-up unfocused.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  // Other keys leave it open.
  QPointer<AlarmPopup> p = NewPopup(Q(kWind[1]), Q(kWind[0]));
  p->show();
  QTest::keyClick(p.data(), Qt::Key_A);
  // Lets any deferred close or deletion run before checking that the pop-up survived.
  QCoreApplication::processEvents();
  EXPECT_FALSE(p.isNull());
}

TEST_F(AlarmsTest, TheCloseTimerDestroysThePopUp) {
  AlarmPopup* raw = NewPopup(Q("标题"), Q("内容"));
  raw->show();
  QPointer<AlarmPopup> p = raw;
  ASSERT_EQ(p->CloseTimer()->interval(), 60000);
  // Emits the timeout signal directly instead of waiting the full minute. The deletion follows
  // through the event loop, hence the wait.
  QMetaObject::invokeMethod(p->CloseTimer(), "timeout");  // the minute is up
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 10000));
}

TEST_F(AlarmsTest, ClickingTheTextKeepsThePopUpOpenAndShowsTheDetail) {
  OpenWindow();
  SetAlarms({kHeat});
  notifier_->AlarmPass(table_);
  QPointer<AlarmPopup> p = notifier_->CurrentPopup();
  ASSERT_FALSE(p.isNull());

  // A left click inside the text stops the close timer and opens one box with the detail as its
  // text and the title as its caption.
  QTest::mouseClick(p->Text(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(p->CloseTimer()->isActive()) << "no longer closes by itself";
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Q(kHeat[0]));
  EXPECT_EQ(boxes_[0].style, 48);
  EXPECT_EQ(boxes_[0].title, Q(kHeat[1]));

  // A right click does nothing.
  QTest::mouseClick(p->Text(), Qt::RightButton, {}, QPoint(20, 20));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(p.isNull());
  CloseAll();
}

TEST_F(AlarmsTest, PlacesFollowThePositionButtonsOfTheSettingsPage) {
  OpenWindow();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Case {
    const char* radio;
    PopupPlace place;
  } const cases[] = {
      {"单选框EX_预警弹出窗口_居中", PopupPlace::Centre},      {"单选框EX_预警弹出窗口_左上", PopupPlace::TopLeft},
      {"单选框EX_预警弹出窗口_左下", PopupPlace::BottomLeft},  {"单选框EX_预警弹出窗口_右上", PopupPlace::TopRight},
      {"单选框EX_预警弹出窗口_右下", PopupPlace::BottomRight},
  };
  for (const Case& c : cases) {
    Control<ui::RadioButton>(c.radio)->click();
    // The settings file says otherwise: the button chosen counts, not the file.
    WriteSettings("[set]\nAlaDin=1\n");
    const PopupOptions o = OptionsFromThePage();
    EXPECT_EQ(o.Place, c.place) << c.radio;

    AlarmPopup* p = NewPopup(Q("标题"), Q("内容"), o);
    p->show();
    const QSize frame = p->frameGeometry().size();
    QPoint expected;
    switch (c.place) {
      case PopupPlace::TopLeft: expected = {screen.x() + 10, screen.y() + 10}; break;
      // Side margins are 10 pixels and the bottom margin is 50. screen.bottom() + 1 is the first
      // row below the screen.
      case PopupPlace::BottomLeft: expected = {screen.x() + 10, screen.bottom() + 1 - (frame.height() + 50)}; break;
      case PopupPlace::TopRight: expected = {screen.right() + 1 - (frame.width() + 10), screen.y() + 10}; break;
      case PopupPlace::BottomRight:
        expected = {screen.right() + 1 - (frame.width() + 10), screen.bottom() + 1 - (frame.height() + 50)};
        break;
      case PopupPlace::Centre:
        expected = {screen.x() + (screen.width() - frame.width()) / 2, screen.y() + (screen.height() - frame.height()) / 2};
        break;
    }
    EXPECT_EQ(p->frameGeometry().topLeft(), expected) << c.radio;
    EXPECT_TRUE(screen.contains(p->frameGeometry())) << c.radio;
    p->close();
  }
  // None checked (an unknown AlaDin at start-up): centred.
  WriteSettings("[set]\nAlaDin=9\n");
  preferences_->Load();
  for (const Case& other : cases) EXPECT_FALSE(Control<ui::RadioButton>(other.radio)->Checked());
  EXPECT_EQ(OptionsFromThePage().Place, PopupPlace::Centre);
}

TEST_F(AlarmsTest, PlacesOnAFullHdScreenWithAWindowFrame) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize frame(334, 388);  // the form's size with a border and a title bar
  struct Case {
    PopupPlace place;
    QPoint at;
  } const cases[] = {
      {PopupPlace::TopLeft, {10, 10}},
      {PopupPlace::BottomLeft, {10, 1080 - 438}},
      {PopupPlace::TopRight, {1920 - 344, 10}},
      {PopupPlace::BottomRight, {1920 - 344, 1080 - 438}},
      {PopupPlace::Centre, {793, 346}},
  };
  for (const Case& c : cases) EXPECT_EQ(alarms::PopupPosition(c.place, frame, screen), c.at);
  // A second screen left of the primary one moves the origin.
  EXPECT_EQ(alarms::PopupPosition(PopupPlace::TopLeft, frame, QRect(-1280, 0, 1280, 1024)), QPoint(-1270, 10));
}

TEST_F(AlarmsTest, LightModeComesFromTheSettingsFileNotTheSwitch) {
  OpenWindow();
  struct Case {
    const char* file;
    bool switchOn;
    bool light;
  } const cases[] = {
      {"[set]\nLightAla=1\n", false, true},
      {"[set]\nLightAla=0\n", true, false},
      {"[set]\n", true, false},
      {"[set]\nLightAla=yes\n", false, false},
  };
  for (const Case& c : cases) {
    // The switch first: turning it writes its key, which the file then overrides.
    TurnSwitch("滑动按钮EX_预警窗口浅色模式", c.switchOn);
    WriteSettings(c.file);
    AlarmPopup* p = NewPopup(Q("标题"), Q("暴雨黄色预警"), OptionsFromThePage());
    EXPECT_EQ(p->Light(), c.light) << c.file;
    const QColor text = p->Text()->palette().color(QPalette::WindowText);
    auto* halo = qobject_cast<QGraphicsDropShadowEffect*>(p->Text()->graphicsEffect());
    if (c.light) {
      EXPECT_EQ(p->BackgroundColor(), QColor(Qt::white));
      ASSERT_NE(halo, nullptr);
      EXPECT_EQ(halo->color(), QColor(0xC0, 0xC0, 0xC0));
    } else {
      EXPECT_EQ(p->BackgroundColor().lightness(), QColor(0x10, 0x16, 0x1e).lightness());
      EXPECT_LT(p->BackgroundColor().lightness(), 40);
      EXPECT_EQ(text, QColor(Qt::white));
      EXPECT_EQ(halo, nullptr);
    }
    // Readable either way: the text is far from its background.
    EXPECT_GT(std::abs(text.lightness() - p->BackgroundColor().lightness()), 150) << c.file;
    EXPECT_EQ(p->Strip()->Color(), QColor(0xFF, 0xFF, 0x00)) << "the strip keeps the level colour";
    p->close();
  }
}

TEST_F(AlarmsTest, AlwaysOnTopFromTheFirstTickAfterTheSwitchIsOnAndForGood) {
  OpenWindow();
  TurnSwitch("滑动按钮EX_预警窗口永远置顶", false);
  AlarmPopup* p = NewPopup(Q("标题"), Q("内容"), OptionsFromThePage());
  p->show();
  // Emits the on-top timer's signal directly, standing in for one second passing.
  auto tick = [p] { QMetaObject::invokeMethod(p->TopTimer(), "timeout"); };

  tick();
  EXPECT_FALSE(p->KeptOnTop());
  EXPECT_FALSE(p->windowFlags() & Qt::WindowStaysOnTopHint);

  TurnSwitch("滑动按钮EX_预警窗口永远置顶", true);
  tick();
  EXPECT_TRUE(p->KeptOnTop());
  EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
  ASSERT_NE(p->windowHandle(), nullptr);
  EXPECT_TRUE(p->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(p->isVisible()) << "made top-most without being hidden";

  TurnSwitch("滑动按钮EX_预警窗口永远置顶", false);
  tick();
  // Once set, the on-top flag stays even after the switch is turned off and another tick runs.
  EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint) << "nothing sets it back";
  p->close();
}

TEST_F(AlarmsTest, TheSoundPlaysOncePerPopUpWhenItsSwitchIsOn) {
  OpenWindow();
  TurnSwitch("滑动按钮EX_预警窗口放提示音", false);
  SetAlarms({kWind, kRain});
  notifier_->AlarmPass(table_);
  EXPECT_EQ(sounds_, 0);
  // The first pop-up already opened silently. The switch counts for the second pop-up only, and
  // closing the last one adds no play.
  TurnSwitch("滑动按钮EX_预警窗口放提示音", true);  // read when the next pop-up opens
  CloseCurrent();
  ASSERT_NE(notifier_->CurrentPopup(), nullptr);
  EXPECT_EQ(sounds_, 1);
  CloseAll();
  EXPECT_EQ(sounds_, 1);
}

TEST_F(AlarmsTest, TheRealSoundNeitherBlocksNorFailsWithoutAnAudioDevice) {
  alarms::SetAlertSoundPlayer(nullptr);
  PopupOptions o;
  o.Sound = true;
  QPointer<AlarmPopup> p = NewPopup(Q("标题"), Q("内容"), o);
  p->show();
  // Uses the real player, since the one installed in SetUp was removed above. The test passes if
  // neither request blocks nor crashes before the pop-up closes.
  alarms::PlayAlertSound();  // a second request while the first may still be loading
  QTest::qWait(0);
  p->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 10000));
}

TEST_F(AlarmsTest, TheAlarmDetailsAreOneBoxPerAlarm) {
  OpenWindow();
  // The program answers a click on the alarm label 标签EX_气象预警 with this (ProgramAlarmsTest clicks it).
  auto click = [&] { notifier_->ShowAlarmDetails(table_); };

  // Before the first refresh the table holds one empty alarm.
  table_ = InitialAlarmTable();
  click();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QString());
  EXPECT_EQ(boxes_[0].style, 48);
  EXPECT_EQ(boxes_[0].title, Q("【】"));

  boxes_.clear();
  SetAlarms({kRain, kThunder});
  click();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, Q(kRain[0]));
  EXPECT_EQ(boxes_[0].title, Q("【黄色】暴雨"));
  EXPECT_EQ(boxes_[1].text, Q(kThunder[0]));
  EXPECT_EQ(boxes_[1].title, Q("【黄色】雷电"));
  for (const Shown& s : boxes_) EXPECT_EQ(s.style, 48);

  boxes_.clear();
  // An empty table opens no box at all.
  table_.Clear();
  click();
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace nubivex::testing

// ---------------------------------------------------------------- through the program's refresh

namespace nubivex::testing {
namespace {

// The icon's activated() signal as the tray sends it, and the queued handling it starts.
void Activate(QSystemTrayIcon* icon, QSystemTrayIcon::ActivationReason reason) {
  emit icon->activated(reason);
  // Delivers the queued calls the signal posted, so the tray's handling has run before the checks
  // that follow.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

class ProgramAlarmsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    alarms::SetAlertSoundPlayer([] {});
    ASSERT_TRUE(service_.Start(0));
  }
  void TearDown() override {
    // The program is shut down first, while the fake service still answers, and only then is the
    // service stopped.
    AppTest::TearDown();
    alarms::SetAlertSoundPlayer(nullptr);
    service_.Stop();
  }
  void StartWith(const std::string& settings) {
    WriteSettings(settings);
    // All three service addresses point at the same fake, so each kind of request is answered from
    // the fixtures.
    Start({service_.Address(), service_.Address(), service_.Address()});
    ASSERT_TRUE(WaitForRefresh());
  }
  static AlarmPopup* ShownPopup() {
    AlarmPopup* found = nullptr;
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* p = qobject_cast<AlarmPopup*>(w); p && p->isVisible()) {
        found = p;
        ++n;
      }
    }
    // Besides finding the pop-up, every call checks that no more than one is visible.
    EXPECT_LE(n, 1) << "one pop-up at a time";
    return found;
  }

  FakeService service_{NUBIVEX_FIXTURES "/service"};
};

TEST_F(ProgramAlarmsTest, GuangzhouAlarmsPopUpOneAfterAnotherWhenNotificationIsOn) {
  // AutoAla=1 is what the off case in the next test leaves out. AlaDin=1 gives the top-left place
  // checked below at (10, 10).
  StartWith("[set]\nCode=101280101\nAutoAla=1\nAlaDin=1\n");
  struct Expect {
    const char* title;
    QColor strip;
  } const expected[] = {
      {"广州市气象台发布暴雨黄色预警[III级/较重]", QColor(0xFF, 0xFF, 0x00)},
      {"广州市气象台发布暴雨橙色预警[II级/严重]", QColor(0xFF, 0x80, 0x00)},  // names yellow, then orange
      {"广州市气象台发布雷电黄色预警[III级/较重]", QColor(0xFF, 0xFF, 0x00)},
  };
  for (const Expect& e : expected) {
    QPointer<AlarmPopup> p = ShownPopup();
    ASSERT_FALSE(p.isNull()) << e.title;
    EXPECT_EQ(p->windowTitle(), Q(e.title));
    EXPECT_EQ(p->Strip()->Color(), e.strip) << e.title;
    EXPECT_EQ(p->frameGeometry().topLeft(), QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(10, 10));
    p->close();
    // Waits until this pop-up is gone and then either the next one is up or, after the last, the
    // count has reached 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.isNull() && (ShownPopup() != nullptr || program_->Alarms().Bookkeeping().NotifiedAlarmCount == 3); }, 10000));
  }
  EXPECT_EQ(ShownPopup(), nullptr);
  EXPECT_EQ(program_->Alarms().Bookkeeping().NotifiedAlarmCount, 3);

  // The next refresh lists the same alarms: nothing pops up again.
  program_->StartRefresh(RefreshKind::Timer);
  ASSERT_TRUE(WaitForRefresh());
  EXPECT_EQ(ShownPopup(), nullptr);
}

TEST_F(ProgramAlarmsTest, NothingPopsUpWithNotificationOff) {
  StartWith("[set]\nCode=101280101\n");
  EXPECT_EQ(ShownPopup(), nullptr);
  EXPECT_EQ(program_->Alarms().Bookkeeping().NotifiedAlarmCount, 0);
  EXPECT_TRUE(program_->Alarms().Bookkeeping().NotifiedAlarmDetails.empty());
}

TEST_F(ProgramAlarmsTest, TheAlarmLabelShowsTheRefreshedAlarms) {
  StartWith("[set]\nCode=101280101\n");
  // Clicking the alarm label opens one box per refreshed alarm, in service order.
  QTest::mouseClick(Control<ui::Label>("标签EX_气象预警"), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[0].title, Q("【黄色】暴雨"));
  EXPECT_EQ(boxes_[1].title, Q("【橙色】暴雨"));
  EXPECT_EQ(boxes_[2].title, Q("【黄色】雷电"));
  EXPECT_TRUE(boxes_[1].text.startsWith(Q("广州市气象台12日13时将暴雨黄色预警信号升级为橙色")));
}

TEST_F(ProgramAlarmsTest, QuittingFromTheTrayRunsTheExitRoutine) {
  StartWith("[set]\nCode=101280101\nAlaR=2\n");
  ASSERT_NE(program_->TrayIcon(), nullptr);
  // The first answer leaves the program running. Only the second runs the exit routine, which
  // removes the tray icon and writes AlaR as 0 over the 2 it started with.
  answer_ = 6;
  Activate(program_->TrayIcon(), QSystemTrayIcon::Context);
  EXPECT_EQ(quits_, 0);
  answer_ = 5;
  Activate(program_->TrayIcon(), QSystemTrayIcon::Context);
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(program_->TrayIcon(), nullptr);
  std::string alaR;
  for (const auto& [key, value] : SectionLines("set")) {
    if (key == "AlaR") alaR = value;
  }
  EXPECT_EQ(alaR, "0");
}

}  // namespace
}  // namespace nubivex::testing
