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
