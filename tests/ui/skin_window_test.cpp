// The skinned window: content at the form's size, rounded corners, a shadow margin only with a compositor.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QtTest/QTest>

#include "qt_env.h"
#include "ui/skin_window.h"

using namespace nubivex::ui;

TEST(SkinWindow, WithoutACompositorTheWindowIsTheContentWithRoundedCorners) {
  SkinWindow w(QSize(777, 430), nullptr, SkinWindow::Shadow::Off);
  EXPECT_EQ(w.ShadowMargin(), 0);
  EXPECT_EQ(w.size(), QSize(777, 430));
  EXPECT_EQ(w.Content()->geometry(), QRect(0, 0, 777, 430));
  w.show();
  EXPECT_FALSE(w.mask().isEmpty());
  EXPECT_FALSE(w.mask().contains(QPoint(0, 0))) << "the corner is cut away";
  EXPECT_TRUE(w.mask().contains(QPoint(388, 215)));
  EXPECT_TRUE(w.mask().contains(QPoint(388, 0)));
}

TEST(SkinWindow, WithACompositorAShadowSurroundsTheContent) {
  SkinWindow w(QSize(777, 430), nullptr, SkinWindow::Shadow::On);
  const int m = w.ShadowMargin();
  ASSERT_GT(m, 0);
  EXPECT_EQ(w.size(), QSize(777 + 2 * m, 430 + 2 * m));
  EXPECT_EQ(w.Content()->geometry(), QRect(m, m, 777, 430)) << "the form's coordinates hold inside the content";
  EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
  QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  w.render(&image);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the shadow";
  const int mid = w.height() / 2;
  EXPECT_LT(qAlpha(image.pixel(1, mid)), qAlpha(image.pixel(m - 2, mid))) << "the shadow darkens toward the body";
  EXPECT_EQ(qAlpha(image.pixel(m + 20, mid)), 255) << "the body is opaque";
  EXPECT_LT(qAlpha(image.pixel(m, m)), 255) << "the body's corners are round";
}

TEST(SkinWindow, DraggingTheBackgroundMovesTheWindow) {
  SkinWindow w(QSize(300, 200), nullptr, SkinWindow::Shadow::Off);
  w.move(100, 100);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QPoint start = w.pos();
  // The offscreen platform has no system move, so the window follows the pointer itself.
  QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(50, 50));
  QMouseEvent move(QEvent::MouseMove, QPointF(90, 80), w.mapToGlobal(QPointF(90, 80)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
  QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(90, 80));
  EXPECT_EQ(w.pos(), start + QPoint(40, 30));
}

// The window follows the pointer only while the left button is held and only after the pointer has moved with
// it: no sequence of presses, moves, releases and lost grabs leaves it following a pointer with no button down.
TEST(SkinWindow, ADragNeverOutlivesItsButton) {
  enum Kind { Press, Move, MoveNoButton, Release, Ungrab, Hide };
  struct Step {
    Kind kind;
    QPoint at;  // window coordinates at the press; the window moves under later steps
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QPoint moved;  // how far the window moved in all
  };
  const Case cases[] = {
      {"a click", {{Press, {50, 50}}, {Release, {50, 50}}}, {0, 0}},
      {"a click, then the pointer moves", {{Press, {50, 50}}, {Release, {50, 50}}, {MoveNoButton, {120, 90}}}, {0, 0}},
      {"a shake below the drag distance", {{Press, {50, 50}}, {Move, {52, 51}}, {Release, {52, 51}}}, {0, 0}},
      {"a drag", {{Press, {50, 50}}, {Move, {90, 80}}, {Release, {90, 80}}}, {40, 30}},
      {"a drag, then moves after the release",
       {{Press, {50, 50}}, {Move, {90, 80}}, {Release, {90, 80}}, {MoveNoButton, {150, 150}}},
       {40, 30}},
      {"a release that never came: the next move without the button ends it",
       {{Press, {50, 50}}, {Move, {90, 80}}, {MoveNoButton, {150, 150}}, {Move, {180, 180}}},
       {40, 30}},
      {"a press whose release never came, then moves without the button",
       {{Press, {50, 50}}, {MoveNoButton, {150, 150}}, {Move, {180, 180}}},
       {0, 0}},
      {"the grab taken away mid-drag",
       {{Press, {50, 50}}, {Move, {90, 80}}, {Ungrab, {}}, {Move, {150, 150}}},
       {40, 30}},
      {"hidden mid-drag", {{Press, {50, 50}}, {Move, {90, 80}}, {Hide, {}}, {Move, {150, 150}}}, {40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinWindow w(QSize(300, 200), nullptr, SkinWindow::Shadow::Off);
    w.move(100, 100);
    // Moves without a button reach the window only with tracking on; on, the steps that end a drag are seen.
    w.setMouseTracking(true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    // Steps are placed on the screen as the press saw the window, so a window that follows the pointer shows.
    const auto global = [&](QPoint at) { return QPointF(start + at); };
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Press: {
          QMouseEvent e(QEvent::MouseButtonPress, QPointF(s.at), global(s.at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
          QApplication::sendEvent(&w, &e);
          break;
        }
        case Move:
        case MoveNoButton: {
          const Qt::MouseButtons held = s.kind == Move ? Qt::LeftButton : Qt::NoButton;
          QMouseEvent e(QEvent::MouseMove, w.mapFromGlobal(global(s.at)), global(s.at), Qt::NoButton, held,
                        Qt::NoModifier);
          QApplication::sendEvent(&w, &e);
          break;
        }
        case Release: {
          QMouseEvent e(QEvent::MouseButtonRelease, w.mapFromGlobal(global(s.at)), global(s.at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(&w, &e);
          break;
        }
        case Ungrab: {
          QEvent e(QEvent::UngrabMouse);
          QApplication::sendEvent(&w, &e);
          break;
        }
        case Hide:
          w.hide();
          w.show();
          break;
      }
    }
    EXPECT_EQ(w.pos(), start + c.moved);
  }
}
