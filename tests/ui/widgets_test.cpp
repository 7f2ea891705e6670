// The controls' property API: what the program sets reads back unchanged, and user-action signals come from
// user actions only.
#include <gtest/gtest.h>

#include <QPainter>
#include <QAccessible>
#include <QBuffer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "qt_env.h"
#include "ui/artwork.h"
#include "ui/theme.h"
#include "ui/widgets.h"

using namespace nubivex::ui;
using nubivex::test::WaitFor;

namespace {

// Encodes a solid w by h image of one colour as PNG bytes in memory, so a test can feed a picture
// whose size and pixels it knows without reading a file.
QByteArray PngBytes(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------- Label

TEST(Label, CaptionReadsBackExactlyAndIsTheAccessibleName) {
  Label label;
  // The set covers a null QString, a CRLF line break and text that looks like HTML, so both empty
  // input and input that a rich-text label would reinterpret are checked.
  const QString captions[] = {QStringLiteral("Null"), QString(), QStringLiteral("今日落：18:42"),
                              QStringLiteral("（点击查看详情）\r\n大风蓝色预警"), QStringLiteral("<b>not bold</b>")};
  for (const QString& caption : captions) {
    label.SetCaption(caption);
    EXPECT_EQ(label.Caption(), caption);
    // Caption() must return the input exactly, but the shown text and the accessible name are
    // expected with each CRLF turned into LF, so the normalisation happens only on the display
    // side.
    QString shown = caption;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(label.text(), shown);
    EXPECT_EQ(label.accessibleName(), shown);
  }
  // Downloaded text is never read as markup.
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(Label, ClickableLabelEmitsClickedOnLeftReleaseOverIt) {
  // The label is sized and shown so that QTest mouse events, which land at the widget's centre by
  // default, reach a laid-out widget.
  Label label(QStringLiteral("检查更新"), nullptr);
  label.resize(112, 26);
  label.show();
  QSignalSpy clicked(&label, &Label::clicked);

  // Before SetClickable(true) a left click must produce nothing, so clicked cannot come from plain
  // QLabel behaviour.
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 0) << "a plain label is not clickable";

  label.SetClickable(true);
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
  QTest::mouseClick(&label, Qt::RightButton);
  EXPECT_EQ(clicked.count(), 1) << "only the left button clicks";

  // Pressed over the label but released outside it: no click.
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(300, 5));
  EXPECT_EQ(clicked.count(), 1);

  // Turning clickability off again must stop the signal, so the setting is reversible and not
  // latched.
  label.SetClickable(false);
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

TEST(Label, ShrinkToFitKeepsLongCaptionsInsideTheLabel) {
  Label label;
  label.setFont(theme::Font(19, true));
  // The 87-pixel width is the budget the caption must fit; the form's font is 19 pixels.
  label.resize(87, 26);
  label.SetShrinkToFit(true);
  label.SetCaption(QStringLiteral("晴"));
  // A short caption that fits must leave the font at the form's 19 pixels and set no tooltip.
  EXPECT_EQ(label.font().pixelSize(), 19) << "what fits keeps the form's size";
  // This caption is too wide at 19 pixels, so the font shrinks, but not below kMinFitPixelSize,
  // and the measured advance must then be at most 87.
  label.SetCaption(QStringLiteral("雷阵雨伴有冰雹"));
  EXPECT_LT(label.font().pixelSize(), 19);
  EXPECT_GE(label.font().pixelSize(), Label::kMinFitPixelSize);
  EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), 87);
  EXPECT_TRUE(label.toolTip().isEmpty());
  // Even at kMinFitPixelSize this caption does not fit, so the size sits at the floor and the full
  // caption goes into the tooltip, while Caption() stays unchanged.
  label.SetCaption(QStringLiteral("特大暴雨伴有强雷电和短时大风及冰雹"));
  EXPECT_EQ(label.font().pixelSize(), Label::kMinFitPixelSize);
  EXPECT_EQ(label.toolTip(), label.Caption()) << "what cannot fit is readable as a tooltip";
  EXPECT_EQ(label.Caption(), QStringLiteral("特大暴雨伴有强雷电和短时大风及冰雹"));
  // Going back to a short caption must restore 19 pixels and clear the tooltip, so fitting always
  // starts again from the form's own size and not from the last shrunken one.
  label.SetCaption(QStringLiteral("多云"));
  EXPECT_EQ(label.font().pixelSize(), 19);
  EXPECT_TRUE(label.toolTip().isEmpty());
}

// On a page not shown, the label is fitted when the page is shown (measuring would load fonts nobody sees).
TEST(Label, ALabelOnAHiddenPageIsFittedWhenThePageIsShown) {
  // The window is shown while the page inside it stays hidden, which separates "window visible"
  // from "label visible".
  QWidget window;
  window.resize(200, 100);
  auto* page = new QWidget(&window);
  page->hide();
  auto* label = new Label(page);
  label->setFont(theme::Font(19, true));
  label->resize(87, 26);
  label->SetShrinkToFit(true);
  label->SetCaption(QStringLiteral("特大暴雨伴有强雷电和短时大风及冰雹"));
  window.show();
  // With its page hidden the label keeps 19 pixels even though the window is on screen, so fitting
  // waits for the label itself to become visible.
  EXPECT_EQ(label->font().pixelSize(), 19);
  // Showing the page triggers the deferred fit, which gives the same floor size and tooltip that a
  // visible label would get.
  page->show();
  EXPECT_EQ(label->font().pixelSize(), Label::kMinFitPixelSize);
  EXPECT_EQ(label->toolTip(), label->Caption());
  // The page is hidden before the new caption is set, so this checks that a caption changed while
  // hidden is still fitted, and the tooltip cleared, on the next show.
  page->hide();
  label->SetCaption(QStringLiteral("多云"));
  page->show();
  EXPECT_EQ(label->font().pixelSize(), 19) << "a caption set while hidden is fitted too";
  EXPECT_TRUE(label->toolTip().isEmpty());
}

// ---------------------------------------------------------------- Button, Panel

TEST(Button, TopIsItsYAndClickedIsEmitted) {
  QWidget parent;
  Button button(QStringLiteral("设置"), &parent);
  // Top() is expected to be the y of the geometry, here 208.
  button.setGeometry(43, 208, 96, 26);
  EXPECT_EQ(button.Top(), 208);
  EXPECT_EQ(button.Caption(), QStringLiteral("设置"));
  EXPECT_EQ(button.accessibleName(), QStringLiteral("设置"));
  parent.show();
  QSignalSpy clicked(&button, &Button::clicked);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

TEST(Panel, SetTopMovesOnlyVertically) {
  QWidget parent;
  Panel marker(theme::kMarker, &parent);
  marker.setGeometry(144, 168, 2, 26);
  // SetTop(320) must change only y: x 144, width 2 and height 26 stay as set.
  marker.SetTop(320);
  EXPECT_EQ(marker.Top(), 320);
  EXPECT_EQ(marker.geometry(), QRect(144, 320, 2, 26));
}

// ---------------------------------------------------------------- PictureBox

TEST(PictureBox, PictureReadsBackTheExactBytes) {
  PictureBox box;
  box.resize(88, 88);
  EXPECT_TRUE(box.Picture().isEmpty());
  // The inputs include bytes that are no picture and an empty array; Picture() must return each
  // one byte for byte, so the stored value is the input and not a re-encoding of decoded pixels.
  const QByteArray inputs[] = {SunnyPicture(), HazePicture(), PngBytes(10, 30, Qt::red),
                               QByteArray("not a picture at all"), QByteArray()};
  for (const QByteArray& bytes : inputs) {
    box.SetPicture(bytes);
    EXPECT_EQ(box.Picture(), bytes);
  }
}

TEST(PictureBox, DrawsThePictureScaledIntoItsSize) {
  PictureBox box;
  box.resize(23, 23);
  box.SetPicture(SunnyPicture());
  // Rendering into a 23 by 23 transparent image checks the scaled drawing: the centre pixel
  // (11,11) must be nearly opaque and the corner (0,0) fully transparent.
  QImage shot(23, 23, QImage::Format_ARGB32);
  shot.fill(Qt::transparent);
  box.render(&shot);
  // The sun's centre is drawn, opaque, in the middle of the small box.
  EXPECT_GT(qAlpha(shot.pixel(11, 11)), 200);
  EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
}

// A drawn picture fills the box at each paint and keeps no pixels; a picture set later replaces it.
TEST(PictureBox, ADrawingIsPaintedAndHoldsNoPixels) {
  PictureBox box;
  box.resize(61, 41);
  // The drawing callback gets the painter and the target rectangle; filling it green and finding
  // green at both (0,0) and (60,40) shows the rectangle covers the whole 61 by 41 box.
  box.SetDrawing([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::green); });
  QImage shot(61, 41, QImage::Format_ARGB32);
  shot.fill(Qt::transparent);
  box.render(&shot);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(shot.pixelColor(60, 40), QColor(Qt::green));
  // A drawing is painted afresh each time, so the box holds no decoded pixels for it.
  EXPECT_FALSE(box.HoldsPixels());
  // Setting a picture after a drawing must replace it: the corner turns transparent again and the
  // centre (30,20) is opaque.
  box.SetPicture(SunnyPicture());
  shot.fill(Qt::transparent);
  box.render(&shot);
  EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "the sun, not the drawing";
  EXPECT_GT(qAlpha(shot.pixel(30, 20)), 200);
}

TEST(PictureBox, HoldsDecodedPixelsOnlyWhileItPaints) {
  QWidget window;
  window.resize(200, 200);
  PictureBox shown(&window);
  shown.setGeometry(0, 0, 88, 88);
  PictureBox never(&window);
  never.setGeometry(100, 0, 88, 88);
  // The second box stays hidden, so it never paints and must never decode its picture.
  never.hide();  // as on a page nobody has opened
  shown.SetPicture(SunnyPicture());
  never.SetPicture(SunnyPicture());
  // SetPicture alone decodes nothing; pixels appear only once a paint happens.
  EXPECT_FALSE(shown.HoldsPixels()) << "nothing decoded before the first paint";

  window.show();
  // Showing the window paints the visible box, which decodes; the hidden box still holds nothing.
  ASSERT_TRUE(WaitFor([&] { return shown.HoldsPixels(); }));
  EXPECT_FALSE(never.HoldsPixels());
  // Painting goes on: the pixels stay (a repaint every second keeps them) ...
  QTest::qWait(PictureBox::kKeepPixelsMs / 2);
  shown.repaint();
  QTest::qWait(PictureBox::kKeepPixelsMs / 2 + 200);
  EXPECT_TRUE(shown.HoldsPixels());
  // ... and go once it stops; the next paint decodes again and draws the same.
  EXPECT_TRUE(WaitFor([&] { return !shown.HoldsPixels(); }, PictureBox::kKeepPixelsMs + 2000));
  QImage shot(88, 88, QImage::Format_ARGB32);
  shot.fill(Qt::transparent);
  // A render after the drop decodes again, draws the same opaque centre and leaves the box holding
  // pixels.
  shown.render(&shot);
  EXPECT_GT(qAlpha(shot.pixel(44, 44)), 200);
  EXPECT_TRUE(shown.HoldsPixels());
  shown.hide();
  // Hiding drops the pixels at once, with no wait for the keep period.
  EXPECT_FALSE(shown.HoldsPixels()) << "a hidden box paints nothing";
}

TEST(PictureBox, FramesAnimateOnlyWhileVisible) {
  QWidget window;
  PictureBox box(&window);
  box.resize(128, 104);
  const QList<QByteArray> frames = LoadingFrames();
  ASSERT_GE(frames.size(), 2);
  // The box is created inside a window that is not shown yet, so setting frames must not start an
  // animation.
  box.SetFrames(frames, 20);
  EXPECT_EQ(box.FrameCount(), frames.size());
  EXPECT_FALSE(box.Animating()) << "nothing to animate while hidden";
  window.show();
  // Showing the window starts the animation, but only after events run, hence the wait; hiding and
  // re-showing the box itself stops and restarts it straight away.
  EXPECT_TRUE(WaitFor([&] { return box.Animating(); }));
  box.hide();
  EXPECT_FALSE(box.Animating());
  box.show();
  EXPECT_TRUE(box.Animating());
  // A still picture ends the animation, and Picture() then reads back the still picture's bytes.
  box.SetPicture(SunnyPicture());
  EXPECT_FALSE(box.Animating()) << "a still picture replaces the animation";
  EXPECT_EQ(box.Picture(), SunnyPicture());
}

// ---------------------------------------------------------------- SlideSwitch

TEST(SlideSwitch, UserClickEmitsChangedWithTheNewState) {
  QWidget window;
  SlideSwitch sw(&window);
  sw.move(8, 32);
  window.show();
  // The switch keeps a fixed 56 by 26 size, whatever its parent.
  EXPECT_EQ(sw.size(), QSize(56, 26));
  QSignalSpy changed(&sw, &SlideSwitch::changed);

  QTest::mouseClick(&sw, Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  // changed carries the new state as an int: 1 for on, 0 for off.
  EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(sw.Checked());

  QTest::mouseClick(&sw, Qt::LeftButton);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
  EXPECT_FALSE(sw.Checked());

  // Space toggles a focused switch like a click.
  sw.setFocus();
  QTest::keyClick(&sw, Qt::Key_Space);
  ASSERT_EQ(changed.count(), 3);
  EXPECT_EQ(changed.at(2).at(0).toInt(), 1);
  EXPECT_TRUE(sw.Checked());
}

TEST(SlideSwitch, SetCheckedIsSilentAndTheKnobGlidesToTheEnd) {
  QWidget window;
  SlideSwitch sw(&window);
  window.show();
  QSignalSpy changed(&sw, &SlideSwitch::changed);
  // The sequence repeats true, so setting an unchanged state is covered too; each step must also
  // leave the knob exactly at 1.0 or 0.0 once its glide ends.
  for (bool on : {true, true, false, true, false}) {
    sw.SetChecked(on);
    EXPECT_EQ(sw.Checked(), on);
    EXPECT_TRUE(WaitFor([&] { return sw.KnobPosition() == (on ? 1.0 : 0.0); }));
  }
  // None of the SetChecked calls may emit changed: the signal is reserved for user actions.
  EXPECT_EQ(changed.count(), 0);
}

TEST(SlideSwitch, IsACheckBoxForAssistiveTechnology) {
  QWidget window;
  SlideSwitch sw(&window);
  sw.setAccessibleName(QStringLiteral("托盘图标显温度"));
  window.show();
  // Qt builds the accessible interface for the widget; its role, name and checked state must
  // follow the switch.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&sw);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::CheckBox);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("托盘图标显温度"));
  EXPECT_TRUE(iface->state().checkable);
  EXPECT_FALSE(iface->state().checked);
  sw.SetChecked(true);
  EXPECT_TRUE(iface->state().checked);

  // The toggle action is a user action: it toggles and reports.
  QSignalSpy changed(&sw, &SlideSwitch::changed);
  QAccessibleActionInterface* actions = iface->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  // The switch was set on earlier, so the toggle action turns it off and, unlike SetChecked, emits
  // changed with 0.
  actions->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(sw.Checked());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
}

// ---------------------------------------------------------------- RadioButton

struct RadioGroup {
  // box is declared first so it exists before the buttons that take it as parent; its destructor
  // then deletes them, so the raw pointers need no cleanup.
  GroupBox box{QStringLiteral("软件退出设置")};
  RadioButton* a = new RadioButton(QStringLiteral("直接退出"), &box);
  RadioButton* b = new RadioButton(QStringLiteral("隐藏到托盘"), &box);
  RadioButton* c = new RadioButton(QStringLiteral("询问"), &box);
  RadioGroup() {
    box.resize(255, 54);
    a->setGeometry(9, 20, 79, 26);
    b->setGeometry(96, 20, 94, 26);
    c->setGeometry(192, 20, 55, 26);
    // Showing the group lets QTest clicks reach the buttons.
    box.show();
  }
};

TEST(RadioButton, UserSelectionExcludesTheOthersAndEmitsSelected) {
  RadioGroup g;
  QSignalSpy selectedA(g.a, &RadioButton::selected);
  QSignalSpy selectedB(g.b, &RadioButton::selected);
  QTest::mouseClick(g.a, Qt::LeftButton);
  EXPECT_TRUE(g.a->Checked());
  EXPECT_EQ(selectedA.count(), 1);
  QTest::mouseClick(g.b, Qt::LeftButton);
  EXPECT_TRUE(g.b->Checked());
  EXPECT_FALSE(g.a->Checked());
  EXPECT_FALSE(g.c->Checked());
  // Button a losing its check to b must not emit selected for a; only the newly chosen button
  // reports.
  EXPECT_EQ(selectedA.count(), 1) << "being cleared is not a selection";
  EXPECT_EQ(selectedB.count(), 1);
}

TEST(RadioButton, SetCheckedIsSilentAndCanClearTheWholeGroup) {
  RadioGroup g;
  QSignalSpy selectedA(g.a, &RadioButton::selected);
  QSignalSpy selectedC(g.c, &RadioButton::selected);
  // SetChecked emits no selected signal, yet it still unchecks the other buttons in the group.
  g.c->SetChecked(true);
  EXPECT_TRUE(g.c->Checked());
  g.a->SetChecked(true);
  EXPECT_TRUE(g.a->Checked());
  EXPECT_FALSE(g.c->Checked()) << "programmatic selection still excludes the others";

  // The start-up sequence clears all three before it picks one; an exclusive group must allow that.
  for (RadioButton* r : {g.a, g.b, g.c}) r->SetChecked(false);
  EXPECT_FALSE(g.a->Checked());
  EXPECT_FALSE(g.b->Checked());
  EXPECT_FALSE(g.c->Checked());
  EXPECT_TRUE(g.a->autoExclusive()) << "the group stays exclusive afterwards";
  // After a user click on b, SetChecked(true) on c must uncheck b, so programmatic and user
  // selections share one exclusive group.
  QTest::mouseClick(g.b, Qt::LeftButton);
  g.c->SetChecked(true);
  EXPECT_FALSE(g.b->Checked());
  EXPECT_EQ(selectedA.count(), 0);
  EXPECT_EQ(selectedC.count(), 0);
}

// ---------------------------------------------------------------- EditBox

TEST(EditBox, TextAndTextColorReadBackAndMapToThePalette) {
  EditBox box;
  box.SetText(QStringLiteral("在此处输入您所在的城市或地区名称"));
  // The hint is set as real text plus a hint colour; it does not use the placeholder, so Text()
  // returns it.
  box.SetTextColor(EditBox::kHintColor);
  EXPECT_EQ(box.Text(), QStringLiteral("在此处输入您所在的城市或地区名称"));
  EXPECT_EQ(box.TextColor(), 0xFFC0C0C0u);
  EXPECT_TRUE(box.placeholderText().isEmpty()) << "the hint is the box's own text";

  struct Case {
    quint32 argb;
    QColor shown;
  };
  // Each case pairs the ARGB value passed in with the palette colour expected; TextColor() must
  // still return the raw value, so the mapping affects only display.
  const Case cases[] = {{0xFFC0C0C0u, theme::kHint}, {0xFE000000u, theme::kText}, {0xFF336699u, QColor(0x336699)}};
  for (const Case& c : cases) {
    box.SetTextColor(c.argb);
    EXPECT_EQ(box.TextColor(), c.argb);
    // Polishing applies any pending style changes before the palette is read.
    box.ensurePolished();
    EXPECT_EQ(box.palette().color(QPalette::Text), c.shown) << std::hex << c.argb;
  }
}

TEST(EditBox, ReportsFocusAndKeys) {
  QWidget window;
  EditBox box(&window);
  EditBox other(&window);
  other.move(0, 40);
  window.show();
  // The window must be active before focus changes produce focus events; focusing the other box
  // first makes the later focus on box a real change.
  window.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; }));
  other.setFocus();
  ASSERT_TRUE(WaitFor([&] { return other.hasFocus(); }));
  QSignalSpy focus(&box, &EditBox::focusChanged);
  QSignalSpy keys(&box, &EditBox::keyPressed);

  box.setFocus();
  // Gaining focus reports 1 and losing it reports 0.
  ASSERT_TRUE(WaitFor([&] { return focus.count() == 1; }));
  EXPECT_EQ(focus.at(0).at(0).toInt(), 1);
  QTest::keyClick(&box, Qt::Key_A);
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_Enter);
  QTest::keyClick(&box, Qt::Key_Escape);
  // Every key is reported, Return, Enter and Escape included, but only the letter changes the
  // text.
  ASSERT_EQ(keys.count(), 4);
  EXPECT_EQ(keys.at(0).at(0).value<Qt::Key>(), Qt::Key_A);
  EXPECT_EQ(keys.at(1).at(0).value<Qt::Key>(), Qt::Key_Return);
  EXPECT_EQ(keys.at(2).at(0).value<Qt::Key>(), Qt::Key_Enter);
  EXPECT_EQ(keys.at(3).at(0).value<Qt::Key>(), Qt::Key_Escape);
  EXPECT_EQ(box.Text(), QStringLiteral("a"));

  other.setFocus();
  ASSERT_TRUE(WaitFor([&] { return focus.count() == 2; }));
  EXPECT_EQ(focus.at(1).at(0).toInt(), 0);
}

TEST(EditBox, KeyCodesAreWindowsVirtualKeys) {
  const std::pair<int, int> cases[] = {{Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Backspace, 8},
                                       {Qt::Key_Tab, 9},     {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
                                       {Qt::Key_Left, 37},   {Qt::Key_Delete, 46}, {Qt::Key_0, '0'},
                                       {Qt::Key_Z, 'Z'},     {Qt::Key_F1, 112},    {Qt::Key_F12, 123}};
  // Return and Enter both map to 13; digits and letters map to their uppercase ASCII codes.
  for (const auto& [qt, vk] : cases) EXPECT_EQ(EditBox::KeyCode(qt), vk) << qt;
}

// ---------------------------------------------------------------- SuperList

class SuperListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five column titles with five widths; the last width, 190, is not checked exactly.
    list.SetColumns({QStringLiteral("图标"), QStringLiteral("状况"), QStringLiteral("日期"),
                     QStringLiteral("最低/高温度"), QStringLiteral("风")},
                    {50, 120, 130, 80, 190});
    list.resize(578, 258);
  }
  SuperList list;
};

TEST_F(SuperListTest, InsertReturnsTheRowAndRowsAre30PixelsHigh) {
  // An index of -1 appends and returns the new row; the third row, added without the trailing
  // arguments, is still 30 pixels high.
  EXPECT_EQ(InsertItem_SuperListboxEx(&list, -1, 1, 0, 30), 0);
  EXPECT_EQ(InsertItem_SuperListboxEx(&list, -1, 1, 0, 30), 1);
  EXPECT_EQ(InsertItem_SuperListboxEx(&list, -1), 2);
  EXPECT_EQ(GetItemCount_SuperListboxEx(&list), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(list.rowHeight(r), 30);
  // Inserting in the middle shifts the later rows down.
  SetItemTitle_SuperListboxEx(&list, 1, 1, QStringLiteral("second"));
  // Inserting at 1 returns 1 and pushes the earlier row 1 to row 2, where its title now reads; the
  // new row starts empty.
  EXPECT_EQ(InsertItem_SuperListboxEx(&list, 1), 1);
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, 2, 1), QStringLiteral("second"));
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, 1, 1), QString());
  // An index past the end appends.
  EXPECT_EQ(InsertItem_SuperListboxEx(&list, 99), 4);
}

TEST_F(SuperListTest, TitlesReadBackAndOutOfRangeIsHarmless) {
  const int row = InsertItem_SuperListboxEx(&list, -1, 1, 0, 30);
  const QString texts[] = {QStringLiteral("多云转晴"), QStringLiteral("8日（今天）"), QStringLiteral("26℃/18℃"),
                           QStringLiteral("<3级 - 东北风")};
  for (int col = 1; col <= 4; ++col) SetItemTitle_SuperListboxEx(&list, row, col, texts[col - 1]);
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, row, col), texts[col - 1]);

  // Rows 5 and -1, column 9 and row 7 are all out of range; the calls must neither crash nor add
  // rows, and reads out of range return a null string, also for a null list.
  SetItemTitle_SuperListboxEx(&list, 5, 1, QStringLiteral("x"));
  SetItemTitle_SuperListboxEx(&list, -1, 1, QStringLiteral("x"));
  SetItemTitle_SuperListboxEx(&list, 0, 9, QStringLiteral("x"));
  SetItemIco_SuperListboxEx(&list, 7, 0, SunnyPicture());
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, 5, 1), QString());
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, 0, -1), QString());
  EXPECT_EQ(GetItemTitle_SuperListboxEx(nullptr, 0, 0), QString());
  EXPECT_EQ(GetItemCount_SuperListboxEx(&list), 1);
}

TEST_F(SuperListTest, IconCellHoldsTheExactBytesAndA23PixelPicture) {
  const int row = InsertItem_SuperListboxEx(&list, -1, 1, 0, 30);
  for (int k = 1; k <= kWeatherPictureCount; ++k) {
    // Each weather picture's bytes must read back unchanged while the cell's decoration pixmap is
    // always 23 by 23 device-independent pixels, whatever the source size.
    SetItemIco_SuperListboxEx(&list, row, 0, WeatherPictureBytes(k));
    EXPECT_EQ(GetItemIco_SuperListboxEx(&list, row, 0), WeatherPictureBytes(k));
    const QPixmap pm = list.item(row, 0)->data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(23, 23));
  }
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, row, 0), QString()) << "the icon cell has no text";
}

TEST_F(SuperListTest, DeleteOneRowOrAll) {
  for (int i = 0; i < 4; ++i) {
    const int row = InsertItem_SuperListboxEx(&list, -1, 1, 0, 30);
    SetItemTitle_SuperListboxEx(&list, row, 1, QString::number(i));
  }
  // Deleting row 1 of rows 0 to 3 leaves the rows titled 0, 2, 3, so row 1 now reads 2.
  DeleteItem_SuperListboxEx(&list, 1);
  ASSERT_EQ(GetItemCount_SuperListboxEx(&list), 3);
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, 1, 1), QStringLiteral("2"));
  // Row 10 does not exist, so nothing is deleted; -1 deletes every row but keeps the columns, and
  // the next insert starts again at row 0.
  DeleteItem_SuperListboxEx(&list, 10);
  EXPECT_EQ(GetItemCount_SuperListboxEx(&list), 3);
  DeleteItem_SuperListboxEx(&list, -1);
  EXPECT_EQ(GetItemCount_SuperListboxEx(&list), 0);
  EXPECT_EQ(list.columnCount(), 5) << "the columns stay";
  EXPECT_EQ(InsertItem_SuperListboxEx(&list, -1, 1, 0, 30), 0);
}

TEST_F(SuperListTest, HeaderShowsTheColumnsWithTheirWidths) {
  list.show();
  EXPECT_TRUE(list.horizontalHeader()->isVisible());
  const QStringList titles = {QStringLiteral("图标"), QStringLiteral("状况"), QStringLiteral("日期"),
                              QStringLiteral("最低/高温度"), QStringLiteral("风")};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(list.horizontalHeaderItem(c)->text(), titles[c]);
  const int widths[] = {50, 120, 130, 80};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(list.columnWidth(c), widths[c]) << c;
  // The first four widths are as given; the last column only has to be at least 150 wide.
  EXPECT_GE(list.columnWidth(4), 150) << "the last column takes the rest";
}

TEST_F(SuperListTest, DoubleClickReportsTheRow) {
  list.show();
  for (int i = 0; i < 3; ++i) {
    const int row = InsertItem_SuperListboxEx(&list, -1, 1, 0, 30);
    SetItemTitle_SuperListboxEx(&list, row, 1, QStringLiteral("row %1").arg(i));
  }
  QSignalSpy spy(&list, &SuperList::rowDoubleClicked);
  // Rows get their height only after layout, so the test waits until row 2's rectangle is 30
  // pixels high before aiming at it.
  ASSERT_TRUE(WaitFor([&] { return list.visualRect(list.model()->index(2, 1)).height() == 30; }));
  const QRect cell = list.visualRect(list.model()->index(2, 1));
  // The sequence a desktop delivers for a double click: press, release, press, double click, release.
  QWidget* vp = list.viewport();
  QTest::mousePress(vp, Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(vp, Qt::LeftButton, {}, cell.center());
  QTest::mousePress(vp, Qt::LeftButton, {}, cell.center());
  // QTest has no call for this exact order, so the double-click event is built and sent by hand
  // between the second press and its release.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell.center()), vp->mapToGlobal(QPointF(cell.center())),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &dbl);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
  // Double clicks must report the row and not open an editor.
  EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers) << "cells are not editable";
}

// ---------------------------------------------------------------- PageControl

TEST(PageControl, OnlyExistingPagesCanBeSet) {
  // Eight pages are made from one name; only page 0 is checked to take that name as its accessible
  // name.
  PageControl pages(8, {QStringLiteral("主页")});
  EXPECT_EQ(pages.count(), 8);
  pages.SetCurrentPage(5);
  EXPECT_EQ(pages.CurrentPage(), 5);
  // Index 8 is one past the last page and -1 is below the first; both are ignored, so page 5 stays
  // current.
  pages.SetCurrentPage(8);
  pages.SetCurrentPage(-1);
  EXPECT_EQ(pages.CurrentPage(), 5);
  EXPECT_EQ(pages.Page(0)->accessibleName(), QStringLiteral("主页"));
}

// A long list holds one decoded picture per distinct picture, shared by its rows, and lets go of them when it
// is emptied: a page of a hundred thousand days must not keep a hundred thousand pixmaps.
TEST(SuperList, RowsShareOneDecodedPicturePerKind) {
  SuperList list;
  list.SetColumns({QStringLiteral("pic"), QStringLiteral("text")}, {30, 60});
  const QByteArray sun = PngBytes(40, 40, Qt::yellow), rain = PngBytes(40, 40, Qt::blue);
  for (int i = 0; i < 1000; ++i) {
    const int row = InsertItem_SuperListboxEx(&list, -1);
    // The sun rows each get a deep copy of the sun bytes, so sharing must go by content and not by
    // one QByteArray instance.
    SetItemIco_SuperListboxEx(&list, row, 0, i % 2 ? rain : QByteArray(sun.constData(), sun.size()));
  }
  QSet<qint64> keys;
  for (int row = 0; row < list.rowCount(); ++row) {
    const QPixmap pm = list.item(row, 0)->data(Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(pm.isNull());
    keys.insert(pm.cacheKey());
  }
  // 1000 rows alternating two pictures must yield exactly two pixmap cache keys.
  EXPECT_EQ(keys.size(), 2);
  EXPECT_EQ(GetItemIco_SuperListboxEx(&list, 1, 0), rain);

  DeleteItem_SuperListboxEx(&list, -1);
  // After the list is emptied, CellPicture decodes anew; its key must differ from both earlier
  // keys, and QSet order is unspecified, so both are compared.
  const QPixmap cached = list.CellPicture(sun);
  EXPECT_NE(cached.cacheKey(), *keys.begin());  // decoded anew: the emptied list kept nothing
  EXPECT_NE(cached.cacheKey(), *std::next(keys.begin()));
  // Bytes that cannot be decoded give a null pixmap.
  EXPECT_TRUE(list.CellPicture(QByteArrayLiteral("not a picture")).isNull());
}
