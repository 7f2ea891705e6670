// Message boxes: the buttons and icon of each style, the answer codes, the default title, and the seam.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "qt_env.h"
#include "ui/message_box.h"
#include "ui/theme.h"

using namespace nubivex::ui;

namespace {

// Answers the next modal message box by pressing the button with this caption, or by closing it (Escape)
// when the caption is empty. Records what the box showed.
struct BoxAnswer {
  // An empty caption makes Poll send Escape instead of clicking a button, so the answer depends on
  // which button the box treats as its escape button.
  explicit BoxAnswer(QString press) : caption(std::move(press)) {}
  QString caption;
  QString seenTitle, seenText;
  QStringList seenButtons;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  QPalette seenPalette;
  // The box's whole width in pixels. It is read while the box is still open, because pressing a
  // button closes it.
  int seenWidth = 0;
  bool textFits = false;  // the whole text shows: on one line within the label, or wrapped to its height
  bool answered = false;

  // Call Arm before MessageBox, because the modal loop blocks the caller. The 10 ms timer fires
  // inside that loop and starts polling.
  void Arm() {
    QTimer::singleShot(10, [this] { Poll(); });
  }
  // Reschedules itself every 10 ms until a QMessageBox is the active modal widget. This copes with
  // a box that appears late, as when a worker thread asks for it.
  void Poll() {
    // The cast gives null both when no modal widget exists and when the modal widget is something
    // other than a QMessageBox.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, [this] { Poll(); });
      return;
    }
    // Everything is recorded before the answer, since a click or Escape closes the box.
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenIcon = box->icon();
    seenPalette = box->palette();
    seenWidth = box->width();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      // Finds the widest line of the label's text in pixels; only the non-wrapping check uses it.
      int longest = 0;
      for (const QString& line : label->text().split(QLatin1Char('\n')))
        longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
      // A wrapping label must be at least as tall as its text needs at its width. A non-wrapping
      // one must be wide enough for the widest line: lines of 90 and 150 px need a contents width
      // of 150 or more.
      textFits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                   : label->contentsRect().width() >= longest;
      // The label must also end inside the box, so a label that is wide enough but cut off at the
      // box's edge still fails.
      textFits = textFits && label->geometry().right() < box->width();
    }
    for (QAbstractButton* b : box->buttons()) seenButtons << b->text();
    // Set before the press, because the click ends the modal loop and MessageBox then returns to
    // the test.
    answered = true;
    if (caption.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == caption) {
        b->click();
        return;
      }
    }
    // A caption that no button has records a failure and rejects the box, so MessageBox still
    // returns instead of waiting forever.
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->reject();
  }
};

}  // namespace

// No responder is set, so every call shows a real box. Each case presses one caption or closes the
// box, then checks the answer code, icon, title, text and button count.
TEST(MessageBox, EachStyleShowsItsButtonsAndReturnsTheirCodes) {
  SetMessageBoxResponder({});
  struct Case {
    int style;
    const char* press;  // "" closes the box
    int expected;
    QMessageBox::Icon icon;
  };
  // Per this table, 16, 36, 48 and 64 add the Critical, Question, Warning and Information icons.
  // Closing a box answers kMbOk for style 0, kMbCancel for styles 3 and 5, and kMbNo for style 36.
  const Case cases[] = {
      {0, "确定", kMbOk, QMessageBox::NoIcon},          {0, "", kMbOk, QMessageBox::NoIcon},
      {3, "是(&Y)", kMbYes, QMessageBox::NoIcon},       {3, "否(&N)", kMbNo, QMessageBox::NoIcon},
      {3, "取消", kMbCancel, QMessageBox::NoIcon},      {3, "", kMbCancel, QMessageBox::NoIcon},
      {16, "确定", kMbOk, QMessageBox::Critical},       {36, "是(&Y)", kMbYes, QMessageBox::Question},
      {36, "否(&N)", kMbNo, QMessageBox::Question},     {36, "", kMbNo, QMessageBox::Question},
      {48, "确定", kMbOk, QMessageBox::Warning},        {1, "取消", kMbCancel, QMessageBox::NoIcon},
      {2, "重试(&R)", kMbRetry, QMessageBox::NoIcon},   {2, "忽略(&I)", kMbIgnore, QMessageBox::NoIcon},
      {5, "", kMbCancel, QMessageBox::NoIcon},          {64, "确定", kMbOk, QMessageBox::Information},
  };
  for (const Case& c : cases) {
    BoxAnswer answer(QString::fromUtf8(c.press));
    answer.Arm();
    const int result = MessageBox(QStringLiteral("是否退出 Nubivex ?\r\n第二行"), c.style, QStringLiteral("Nubivex"));
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(result, c.expected) << "style " << c.style << " press " << c.press;
    EXPECT_EQ(answer.seenIcon, c.icon) << "style " << c.style;
    EXPECT_EQ(answer.seenTitle, QStringLiteral("Nubivex"));
    EXPECT_EQ(answer.seenText, QStringLiteral("是否退出 Nubivex ?\n第二行"));
    // Only the count of buttons is compared with MessageBoxButtons(style); their captions are
    // checked through the presses above.
    EXPECT_EQ(answer.seenButtons.size(), MessageBoxButtons(c.style).size()) << "style " << c.style;
  }
}

// MessageBox is called on a worker thread while the test's thread keeps processing events. The box
// has to appear where BoxAnswer's timer polls, and its answer must reach the worker.
TEST(MessageBox, AskedFromAWorkerTheBoxShowsOnTheUiThread) {
  SetMessageBoxResponder({});
  BoxAnswer answer(QStringLiteral("否(&N)"));
  answer.Arm();
  int result = -1;
  QThread* worker = QThread::create([&] { result = MessageBox(QStringLiteral("是否退出 Nubivex ?"), 36, QStringLiteral("Nubivex")); });
  worker->start();
  // WaitFor keeps the event loop running for up to 10 s. Blocking in worker->wait() first would
  // stop the UI thread from processing the events the box needs.
  ASSERT_TRUE(nubivex::test::WaitFor([&] { return worker->isFinished(); }, 10000));
  // The thread has already finished, so wait returns at once; it only makes sure the thread has
  // ended before the delete.
  worker->wait();
  delete worker;
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(result, kMbNo);
}

TEST(MessageBox, UntitledBoxIsTitledInformation) {
  SetMessageBoxResponder({});
  BoxAnswer answer(QStringLiteral("确定"));
  answer.Arm();
  // No title argument is passed, so the box's own default title must appear.
  EXPECT_EQ(MessageBox(QStringLiteral("设置成功"), 0), kMbOk);
  EXPECT_EQ(answer.seenTitle, QStringLiteral("信息："));
}

// Styles 16 and 48 give the same buttons as 0, and 36 the same as 4, so the icon part of a style
// leaves the buttons unchanged.
TEST(MessageBox, ButtonsOfEachStyle) {
  const std::pair<int, QList<int>> cases[] = {
      {0, {kMbOk}},           {16, {kMbOk}},          {48, {kMbOk}},         {1, {kMbOk, kMbCancel}},
      {3, {kMbYes, kMbNo, kMbCancel}}, {36, {kMbYes, kMbNo}}, {4, {kMbYes, kMbNo}}, {5, {kMbRetry, kMbCancel}},
      {2, {kMbAbort, kMbRetry, kMbIgnore}}};
  for (const auto& [style, buttons] : cases) EXPECT_EQ(MessageBoxButtons(style), buttons) << style;
}

TEST(MessageBox, ResponderAnswersWithoutShowingAndRecordsTheCalls) {
  int asked = 0;
  SetMessageBoxResponder([&](const QString& text, int style, const QString& title) {
    ++asked;
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(title.isEmpty());
    return style == 3 ? kMbCancel : style == 36 ? kMbYes : kMbOk;
  });
  ClearMessageBoxLog();
  EXPECT_EQ(MessageBox(QStringLiteral("保存完成，重启软件以生效"), 0, QStringLiteral("Nubivex")), kMbOk);
  EXPECT_EQ(MessageBox(QStringLiteral("是否退出 Nubivex ?"), 36, QStringLiteral("Nubivex")), kMbYes);
  EXPECT_EQ(MessageBox(QStringLiteral("是否退出 Nubivex ?\r\n是：退出"), 3, QStringLiteral("Nubivex")), kMbCancel);
  EXPECT_EQ(MessageBox(QStringLiteral("设置失败"), 0), kMbOk);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(asked, 4);
  const QList<MessageBoxCall> log = MessageBoxLog();
  ASSERT_EQ(log.size(), 4);
  EXPECT_EQ(log[1].style, 36);
  // The log keeps the text exactly as passed, \r\n included, whereas a shown box displays \n.
  EXPECT_EQ(log[2].text, QStringLiteral("是否退出 Nubivex ?\r\n是：退出"));
  EXPECT_EQ(log[3].title, QStringLiteral("信息：")) << "the recorded title is the one a box would show";
  ClearMessageBoxLog();
  EXPECT_TRUE(MessageBoxLog().isEmpty());
  // Resets to the empty responder so that later tests show real boxes again.
  SetMessageBoxResponder({});
}

// On a dark desktop as on a light one the box has the program's colours, and a short text still leaves room
// for the whole title ("设置成功" under "信息：" was 102 px wide).
TEST(MessageBox, TheBoxHasTheProgramsColoursAndRoomForItsTitle) {
  SetMessageBoxResponder({});
  const QPalette desktop = QApplication::palette();
  QPalette dark = desktop;
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  // Runs once with the desktop palette and once with a dark one. Both times the box must take
  // kCard and kText, whatever the application's palette says.
  for (const QPalette& palette : {desktop, dark}) {
    QApplication::setPalette(palette);
    BoxAnswer answer(QStringLiteral("确定"));
    answer.Arm();
    EXPECT_EQ(MessageBox(QStringLiteral("设置成功"), 0), kMbOk);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.seenPalette.color(QPalette::Window), nubivex::ui::theme::kCard);
    EXPECT_EQ(answer.seenPalette.color(QPalette::WindowText), nubivex::ui::theme::kText);
    EXPECT_GE(answer.seenWidth, 220) << "the text column alone";
  }
  // Restores the desktop palette so the rest of this test and later tests start from it.
  QApplication::setPalette(desktop);

  BoxAnswer answer(QStringLiteral("确定"));
  answer.Arm();
  const QString title = QStringLiteral("一个相当长的标题，比正文长得多，也要完整显示");
  MessageBox(QStringLiteral("好"), 0, title);
  // The box must be wider than the long title as drawn in the font Qt names for MDI title bars.
  EXPECT_GT(answer.seenWidth, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title));
}

// The whole text shows, on one line or wrapped: a width kept for the title alone once cut the interval message
// and every alarm detail off at the box's edge.
TEST(MessageBox, TheWholeTextShows) {
  SetMessageBoxResponder({});
  const char* const texts[] = {
      "设置成功",
      "刷新间隔须为 1 到 1440 之间的整数（分钟），未保存",
      "是否退出 Nubivex ?\r\n是：退出，否：隐藏到系统托盘图标，取消：什么都不做",
      "北京市气象台12日09时35分发布大风蓝色预警信号：预计12日10时至20时，本市大部分地区有4级左右偏北风，阵风6、7级，"
      "山区阵风可达8级左右，请注意防范。",
      "没有找到网页浏览器，请在浏览器中打开：\r\nhttps://github.com/tolmar/Nubivex/releases",
  };
  // Each text is shown in a real box. textFits turns false when the label's text is clipped in
  // width or height, or when the label reaches past the box's edge.
  for (const char* text : texts) {
    BoxAnswer answer(QStringLiteral("确定"));
    answer.Arm();
    MessageBox(QString::fromUtf8(text), 0);
    ASSERT_TRUE(answer.answered);
    EXPECT_TRUE(answer.textFits) << text << " in a box " << answer.seenWidth << " px wide";
  }
}
