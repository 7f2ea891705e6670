// The city code page against the fake weather service: the search box's grey hint, the search and its list,
// the row double-click and the saved code.
#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/city_search_page.h"
#include "app_fixture.h"
#include "weather/presentation.h"
#include "fake_service/fake_service.h"
#include "settings/settings.h"

namespace nubivex::testing {
namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// tests/fixtures/service/search/北京.txt, read by eye: last field - field 4 - field 2, then field 0; 故宫
// (its last field says 景点) is left out.
const Rows kBeijingRows = {
    {QStringLiteral("北京-北京-北京"), QStringLiteral("101010100")},
    {QStringLiteral("北京-北京-海淀"), QStringLiteral("101010200")},
    {QStringLiteral("北京-北京-朝阳"), QStringLiteral("101010300")},
    {QStringLiteral("北京-北京-大兴"), QStringLiteral("101011100")},
};
const Rows kGuangzhouRows = {
    {QStringLiteral("广东-广州-广州"), QStringLiteral("101280101")},
    {QStringLiteral("广东-广州-番禺"), QStringLiteral("101280102")},
};

class CitySearchTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(service_.Start(0));
    WriteSettings("[set]\nCode=101010100\n");
    Start({service_.Address(), service_.Address(), service_.Address()});
    ASSERT_TRUE(WaitForRefresh());
    boxes_.clear();
    page_ = &program_->CitySearch();
    window_->ShowPage(Page::CityCode);  // built when first shown
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    service_.ClearRequests();
  }
  void TearDown() override {
    AppTest::TearDown();
    service_.Stop();
  }

  ui::PageControl* Pages() const { return Control<ui::PageControl>("选择夹EX1"); }
  ui::EditBox* Words() const { return Control<ui::EditBox>("编辑框EX1"); }
  ui::EditBox* CodeBox() const { return Control<ui::EditBox>("编辑框EX2"); }
  ui::SuperList* Results() const { return Control<ui::SuperList>("超级列表框EX_城市搜索"); }
  ui::Button* SearchButton() const { return Control<ui::Button>("超级按钮EX2"); }

  Rows ResultRows() const {
    Rows rows;
    for (int r = 0; r < ui::GetItemCount_SuperListboxEx(Results()); ++r) {
      rows.emplace_back(ui::GetItemTitle_SuperListboxEx(Results(), r, 0), ui::GetItemTitle_SuperListboxEx(Results(), r, 1));
    }
    return rows;
  }

  bool InHint() const {
    return Words()->Text() == QStringLiteral("在此处输入您所在的城市或地区名称") &&
           Words()->TextColor() == 0xFFC0C0C0u;
  }

  // Gives the search box the keyboard focus the way a click does, and types `words` into it.
  void TypeWords(const QString& words) {
    Words()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(Words()->hasFocus());
    Words()->selectAll();
    QTest::keyClick(Words(), Qt::Key_Backspace);
    // Chinese arrives from the input method as committed text.
    QInputMethodEvent commit;
    commit.setCommitString(words);
    QApplication::sendEvent(Words(), &commit);
  }

  // Clicks the search button and waits for the result list; false when no result came in time.
  bool ClickSearch() {
    QSignalSpy shown(page_, &CitySearchPage::searchShown);
    QTest::mouseClick(SearchButton(), Qt::LeftButton);
    return shown.wait(20000);
  }

  // The cityname of the last search request, as sent.
  std::string LastCityname() const {
    const auto requests = service_.Requests();
    if (requests.empty()) return "<none>";
    const std::string& q = requests.back().query;
    const auto start = q.find("cityname=");
    const auto end = q.find('&', start);
    return start == std::string::npos ? "<none>" : q.substr(start + 9, end - start - 9);
  }

  FakeService service_{NUBIVEX_FIXTURES "/service"};
  CitySearchPage* page_ = nullptr;
};

TEST_F(CitySearchTest, SearchListsThePlacesButNotScenicSpots) {
  ASSERT_TRUE(InHint()) << "the box starts with the grey hint";
  TypeWords(QStringLiteral("北京"));
  EXPECT_EQ(Words()->Text(), QStringLiteral("北京"));
  EXPECT_EQ(Words()->TextColor(), 0xFE000000u);

  QSignalSpy shown(page_, &CitySearchPage::searchShown);
  QTest::mouseClick(SearchButton(), Qt::LeftButton);
  EXPECT_EQ(Pages()->CurrentPage(), 0) << "the loading page while the search runs";
  EXPECT_TRUE(page_->SearchRunning());
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_EQ(shown.at(0).at(0).toInt(), 4);
  EXPECT_FALSE(page_->SearchRunning());
  EXPECT_EQ(ResultRows(), kBeijingRows);
  EXPECT_EQ(Pages()->CurrentPage(), 7);
  EXPECT_TRUE(boxes_.empty()) << "a search never shows a message";
  ASSERT_EQ(service_.RequestCount(), 1u);
  EXPECT_EQ(service_.Requests()[0].path, "/search");
  EXPECT_EQ(LastCityname(), "%E5%8C%97%E4%BA%AC");

  // Enter in the box searches too, and the new rows replace the old ones.
  TypeWords(QStringLiteral("广州"));
  QSignalSpy again(page_, &CitySearchPage::searchShown);
  QTest::keyClick(Words(), Qt::Key_Return);
  EXPECT_EQ(Pages()->CurrentPage(), 0);
  ASSERT_TRUE(again.wait(20000));
  EXPECT_EQ(ResultRows(), kGuangzhouRows);
  EXPECT_EQ(Pages()->CurrentPage(), 7);
}

TEST_F(CitySearchTest, WordsAreSentExactlyAsTyped) {
  // Surrounding spaces stay. The fake service has no answer for these words (a 404 page), which is a failed
  // search, said in a box; "New York" without the spaces is a place it does not know: an empty list, no box.
  TypeWords(QStringLiteral(" New York "));
  ASSERT_TRUE(ClickSearch());
  EXPECT_EQ(LastCityname(), "%20New%20York%20");
  EXPECT_TRUE(ResultRows().empty());
  EXPECT_EQ(Pages()->CurrentPage(), 7);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("搜索失败：天气服务返回错误 (HTTP 404)"));
  boxes_.clear();
  TypeWords(QStringLiteral("New York"));
  ASSERT_TRUE(ClickSearch());
  EXPECT_EQ(LastCityname(), "New%20York");
  EXPECT_TRUE(ResultRows().empty());
  EXPECT_TRUE(boxes_.empty());
}

// "No place found" is an empty list and no message; a search the service could not answer says so and keeps
// the rows it had, so the two can never be taken for each other.
TEST_F(CitySearchTest, AFailedSearchIsNotNoPlaceFound) {
  TypeWords(QStringLiteral("北京"));
  ASSERT_TRUE(ClickSearch());
  const auto rows = ResultRows();
  ASSERT_FALSE(rows.empty());

  struct Failure {
    const char* mode;
    const char* message;
  };
  const Failure failures[] = {
      {"status:503", "搜索失败：天气服务返回错误 (HTTP 503)"},
      {"html", "搜索失败：天气服务的回答无法使用"},
      {"close", "搜索失败：天气服务的回答无法读取"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.mode);
    boxes_.clear();
    ASSERT_TRUE(service_.Misbehave("/search", f.mode));
    TypeWords(QStringLiteral("广州"));
    ASSERT_TRUE(ClickSearch());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QString::fromUtf8(f.message));
    EXPECT_EQ(ResultRows(), rows) << "no answer is not an empty answer";
    EXPECT_EQ(Pages()->CurrentPage(), 7);
  }
  // And no service at all.
  boxes_.clear();
  service_.Stop();
  ASSERT_TRUE(ClickSearch());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("搜索失败：无法连接天气服务"));
  EXPECT_FALSE(page_->SearchRunning());
}

TEST_F(CitySearchTest, TheGreyHintNeverSearches) {
  // Nothing happens with the hint shown: no page change, no request.
  ASSERT_TRUE(InHint());
  QTest::mouseClick(SearchButton(), Qt::LeftButton);
  page_->OnSearchBoxKey(Qt::Key_Return);
  EXPECT_EQ(Pages()->CurrentPage(), 7);
  EXPECT_FALSE(page_->SearchRunning());
  EXPECT_EQ(service_.RequestCount(), 0u);

  // The hint's own words typed in the normal colour are a search like any other.
  Words()->SetText(QStringLiteral("在此处输入您所在的城市或地区名称"));
  Words()->SetTextColor(0xFE000000u);
  ASSERT_TRUE(ClickSearch());
  EXPECT_EQ(service_.RequestCount(), 1u);
  EXPECT_EQ(Pages()->CurrentPage(), 7);

  // Grey colour with other words is no hint either.
  Words()->SetText(QStringLiteral("北京"));
  Words()->SetTextColor(0xFFC0C0C0u);
  ASSERT_TRUE(ClickSearch());
  EXPECT_EQ(ResultRows(), kBeijingRows);
}

TEST_F(CitySearchTest, AnEmptiedBoxStillFocusedSearchesForNothing) {
  TypeWords(QString());
  ASSERT_TRUE(Words()->hasFocus());
  ASSERT_EQ(Words()->Text(), QString());
  ASSERT_TRUE(ClickSearch());
  ASSERT_EQ(service_.RequestCount(), 1u);
  EXPECT_EQ(LastCityname(), "");
  EXPECT_TRUE(ResultRows().empty());
  EXPECT_EQ(Pages()->CurrentPage(), 7);
}

// The focus rules of the search box, through real focus changes.
TEST_F(CitySearchTest, FocusBringsTheHintBackOnlyToABlankBox) {
  struct Case {
    const char* typed;  // after the hint was cleared by the focus
    bool hintBack;      // after the focus left
  };
  const Case cases[] = {
      {"", true},
      {"   ", true},
      {"\u3000 \u3000", true},  // full-width spaces count as spaces
      {"\t", false},            // a tab does not
      {" 北 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Words()->SetText(QStringLiteral("在此处输入您所在的城市或地区名称"));
    Words()->SetTextColor(0xFFC0C0C0u);
    Words()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(Words()->hasFocus());
    EXPECT_EQ(Words()->Text(), QString()) << "gaining the focus clears the hint";
    EXPECT_EQ(Words()->TextColor(), 0xFE000000u);
    Words()->insert(QString::fromUtf8(c.typed));
    CodeBox()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(CodeBox()->hasFocus());
    EXPECT_EQ(InHint(), c.hintBack);
    if (!c.hintBack) {
      EXPECT_EQ(Words()->Text(), QString::fromUtf8(c.typed));
    }
  }

  // Words that only look like the hint, in the normal colour, are kept on focus; grey non-hint words too.
  const std::pair<QString, quint32> kept[] = {
      {QStringLiteral("在此处输入您所在的城市或地区名称"), 0xFE000000u},
      {QStringLiteral("北京"), 0xFFC0C0C0u},
  };
  for (const auto& [text, colour] : kept) {
    Words()->SetText(text);
    Words()->SetTextColor(colour);
    Words()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Words()->Text(), text);
    EXPECT_EQ(Words()->TextColor(), colour);
    CodeBox()->setFocus(Qt::MouseFocusReason);
  }
  // A blank box in a colour other than the normal one is left alone when the focus goes.
  Words()->setFocus(Qt::MouseFocusReason);
  Words()->SetText(QStringLiteral("  "));
  Words()->SetTextColor(0xFF0000FFu);
  CodeBox()->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(Words()->Text(), QStringLiteral("  "));
}

// Once a failed search emptied the list without a word, exactly like "no place found"; now it says why and the
// list keeps its rows.
TEST_F(CitySearchTest, FailedSearchSaysWhyAndKeepsTheList) {
  TypeWords(QStringLiteral("北京"));
  ASSERT_TRUE(ClickSearch());
  ASSERT_EQ(ResultRows().size(), 4u);
  for (const char* mode : {"status:500", "empty", "html", "truncate", "close"}) {
    SCOPED_TRACE(mode);
    boxes_.clear();
    ASSERT_TRUE(service_.Misbehave("/search", mode));
    ASSERT_TRUE(ClickSearch());
    EXPECT_EQ(ResultRows(), kBeijingRows);
    EXPECT_EQ(Pages()->CurrentPage(), 7);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral("搜索失败："))) << boxes_[0].text.toStdString();
    boxes_.clear();
    service_.ClearMisbehaviour();
    ASSERT_TRUE(ClickSearch());
    ASSERT_EQ(ResultRows(), kBeijingRows);
  }
}

TEST_F(CitySearchTest, ASearchWhileOneRunsIsIgnored) {
  ASSERT_TRUE(service_.Misbehave("/search", "delay:1500"));
  TypeWords(QStringLiteral("北京"));
  QSignalSpy shown(page_, &CitySearchPage::searchShown);
  QTest::mouseClick(SearchButton(), Qt::LeftButton);
  ASSERT_TRUE(page_->SearchRunning());
  // The page buttons stay usable meanwhile: back on the city page, Enter and the button are ignored.
  Pages()->SetCurrentPage(7);
  TypeWords(QStringLiteral("广州"));
  QTest::keyClick(Words(), Qt::Key_Return);
  QTest::mouseClick(SearchButton(), Qt::LeftButton);
  EXPECT_EQ(Pages()->CurrentPage(), 7) << "an ignored search changes no page";
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_EQ(ResultRows(), kBeijingRows);
  EXPECT_EQ(service_.RequestCount(), 1u);

  service_.ClearMisbehaviour();
  ASSERT_TRUE(ClickSearch());
  EXPECT_EQ(ResultRows(), kGuangzhouRows);
  EXPECT_EQ(service_.RequestCount(), 2u);
  EXPECT_EQ(shown.count(), 2) << "the ignored searches never produced a result";
}

TEST_F(CitySearchTest, DoubleClickCopiesTheCodeNotTheName) {
  TypeWords(QStringLiteral("北京"));
  ASSERT_TRUE(ClickSearch());
  Results()->scrollToTop();
  const QRect cell = Results()->visualRect(Results()->model()->index(1, 0));  // the name column of 海淀
  ASSERT_TRUE(cell.isValid());
  QTest::mouseClick(Results()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(Results()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101010200"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(program_->Settings().ReadSetting(SettingKey::Code), "101010100") << "copying is not saving";
}

// Opening the page shows the chosen city code in the code box; a search coming back to the page leaves the
// box as the user left it; after a confirmed code, the next opening shows that one.
TEST_F(CitySearchTest, TheCodeBoxShowsTheChosenCodeWhenThePageOpens) {
  auto* custom = Control<ui::Button>("按钮EX6");  // 自定义
  auto* home = Control<ui::Button>("按钮EX1");
  home->click();
  CodeBox()->SetText(QString());
  custom->click();
  ASSERT_EQ(Pages()->CurrentPage(), 7);
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101010100"));

  // Picked from the results and not confirmed yet: a second search keeps it.
  TypeWords(QStringLiteral("广州"));
  ASSERT_TRUE(ClickSearch());
  ui::SuperList* list = Results();
  list->setCurrentCell(1, 0);
  emit list->rowChosen(1);
  ASSERT_EQ(CodeBox()->Text(), QStringLiteral("101280102"));
  ASSERT_TRUE(ClickSearch());
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101280102"));

  // Left without confirming: the next opening shows the chosen code again.
  home->click();
  custom->click();
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101010100"));

  // Confirmed: that code is the chosen one from now on, though the running program keeps its city.
  CodeBox()->SetText(QStringLiteral("101280101"));
  Control<ui::Button>("按钮EX7")->click();
  home->click();
  custom->click();
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101280101"));
  EXPECT_EQ(program_->Source().CityCode, "101010100");
}

// From the keyboard alone: the arrow keys move through the results and Enter picks the current one, as a double
// click does; Enter in the code box presses 确认选择.
TEST_F(CitySearchTest, TheKeyboardPicksAPlaceAndConfirmsIt) {
  TypeWords(QStringLiteral("北京"));
  ASSERT_TRUE(ClickSearch());
  Results()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(Results()->hasFocus());
  struct Step {
    std::vector<Qt::Key> keys;  // then Enter
    const char* code;
  };
  const Step steps[] = {
      {{Qt::Key_Home}, "101010100"},
      {{Qt::Key_Down, Qt::Key_Down}, "101010300"},
      {{Qt::Key_Up}, "101010200"},
      {{Qt::Key_End}, "101011100"},
      {{Qt::Key_Home, Qt::Key_Down}, "101010200"},
  };
  for (const Step& step : steps) {
    for (Qt::Key k : step.keys) QTest::keyClick(Results(), k);
    QTest::keyClick(Results(), Qt::Key_Return);
    EXPECT_EQ(CodeBox()->Text(), QString::fromUtf8(step.code));
  }
  QTest::keyClick(Results(), Qt::Key_Up);
  QTest::keyClick(Results(), Qt::Key_Enter);  // the keypad's Enter too
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101010100"));
  EXPECT_TRUE(boxes_.empty()) << "picking is not saving";
  EXPECT_EQ(program_->Settings().ReadSetting(SettingKey::Code), "101010100");

  CodeBox()->setFocus(Qt::TabFocusReason);
  CodeBox()->SetText(QStringLiteral("101010300"));
  QTest::keyClick(CodeBox(), Qt::Key_Return);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("代码保存完成，重启软件查看效果~"));
  EXPECT_EQ(program_->Settings().ReadSetting(SettingKey::Code), "101010300");
  // Other keys in the code box only edit it.
  boxes_.clear();
  QTest::keyClick(CodeBox(), Qt::Key_Backspace);
  QTest::keyClick(CodeBox(), Qt::Key_1);
  EXPECT_EQ(CodeBox()->Text(), QStringLiteral("101010301"));
  EXPECT_TRUE(boxes_.empty());
}

// The alarm summary on the main page is reached with Tab and opened with Enter: focused, it shows a frame.
TEST_F(CitySearchTest, TheAlarmSummaryShowsAFrameWhenFocused) {
  Pages()->SetCurrentPage(1);
  auto* alarms = Control<ui::Label>("标签EX_气象预警");
  ASSERT_EQ(alarms->focusPolicy(), Qt::TabFocus);
  Control<ui::Button>("超级按钮EX3")->setFocus(Qt::TabFocusReason);
  ASSERT_FALSE(alarms->hasFocus());
  const QImage plain = alarms->grab().toImage();
  alarms->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(alarms->hasFocus());
  const QImage focused = alarms->grab().toImage();
  ASSERT_EQ(plain.size(), focused.size());
  // The frame is drawn on the border, in the accent colour.
  const QPoint edge(alarms->width() / 2, 0);
  EXPECT_NE(plain.pixelColor(edge * plain.devicePixelRatio()), focused.pixelColor(edge * focused.devicePixelRatio()));
  alarms->clearFocus();
  EXPECT_EQ(alarms->grab().toImage(), plain) << "the frame goes with the focus";
}

TEST_F(CitySearchTest, ConfirmSavesTheCodeAsTypedForTheNextStart) {
  struct Case {
    const char* typed;
    const char* storedLine;  // the line the settings file gets, or nullptr: nothing written
    bool refused = false;    // nothing written, and the user is told why
  };
  const Case cases[] = {
      {" 101280101 ", "Code= 101280101 "},  // spaces decide only whether anything is saved
      {"101280102", "Code=101280102"},
      {"", nullptr},
      {"   ", nullptr},
      {"\u3000 ", nullptr},
      // Refused: a code that could move a request to another path or query is never stored.
      {"../../x", nullptr, true},
      {"a?b#c", nullptr, true},
      {"101 280101", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteSettings("[set]\nCode=101010100\n");
    boxes_.clear();
    CodeBox()->SetText(QString::fromUtf8(c.typed));
    QTest::mouseClick(Control<ui::Button>("按钮EX7"), Qt::LeftButton);
    if (c.storedLine == nullptr) {
      EXPECT_EQ(SettingsText(), "[set]\nCode=101010100\n") << "a blank or refused code is not saved";
      if (!c.refused) {
        EXPECT_TRUE(boxes_.empty());
        continue;
      }
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, QString::fromUtf8(kInvalidCityCodeText));
      continue;
    }
    const QStringList lines = QString::fromStdString(SettingsText()).split('\n');
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.storedLine))) << SettingsText();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("代码保存完成，重启软件查看效果~"));
    EXPECT_EQ(boxes_[0].style, 0);
    EXPECT_EQ(boxes_[0].title, QStringLiteral("Nubivex"));
    EXPECT_EQ(program_->Source().CityCode, "101010100") << "the running program keeps its city";
  }
}

}  // namespace
}  // namespace nubivex::testing
