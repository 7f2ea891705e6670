// Text from the network is shown as text wherever the widget kit shows it: labels, their tooltips, list cells
// and theirs. A tooltip that Qt took for rich text would load the pictures it names, so a downloaded
// <img src=...> could make the UI thread read a device or a FIFO without end. The trap below is a FIFO that
// reports whether anything opened it for reading, and unblocks that reader, so a regression fails instead of
// hanging.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "qt_env.h"
#include "ui/widgets.h"

using namespace nubivex::ui;

namespace {

class FifoTrap {
 public:
  FifoTrap() : path_(dir_.filePath(QStringLiteral("trap"))) {
    if (::mkfifo(path_.toLocal8Bit().constData(), 0600) != 0) return;
    watcher_ = std::thread([this] {
      while (!stop_) {
        // Opening the write end without blocking succeeds only while a reader has the FIFO open.
        const int fd = ::open(path_.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          opened_ = true;
          ::close(fd);  // the reader sees the end of the file and goes on
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~FifoTrap() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
  }
  const QString& path() const { return path_; }
  bool Opened() const { return opened_; }

 private:
  QTemporaryDir dir_;
  QString path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::thread watcher_;
};

// What a person reads in the tooltip: the rich text Qt would render, reduced to its text.
QString ToolTipAsRead(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

}  // namespace

TEST(PlainText, DownloadedMarkupIsShownLiterallyAndLoadsNothing) {
  FifoTrap trap;
  const QString hostile = QStringLiteral("<img src=\"%1\"><b>北京</b> &amp; <a href=x>x</a>").arg(trap.path());

  Label label;
  label.setFixedWidth(40);
  label.SetShrinkToFit(true);
  label.SetCaption(hostile);
  label.show();
  EXPECT_EQ(label.text(), hostile);
  ASSERT_FALSE(label.toolTip().isEmpty());  // the caption does not fit, so the whole of it is the tooltip
  EXPECT_EQ(ToolTipAsRead(label.toolTip()), hostile);

  SuperList list;
  list.SetColumns({QStringLiteral("a"), QStringLiteral("b")}, {40, 40});
  const int row = InsertItem_SuperListboxEx(&list, -1);
  SetItemTitle_SuperListboxEx(&list, row, 1, hostile);
  EXPECT_EQ(GetItemTitle_SuperListboxEx(&list, row, 1), hostile);
  EXPECT_EQ(ToolTipAsRead(list.item(row, 1)->toolTip()), hostile);

  // Shown as real tooltips, laid out and painted: a picture named in them would be loaded now.
  for (const QString& tip : {label.toolTip(), list.item(row, 1)->toolTip()}) {
    QToolTip::showText(label.mapToGlobal(QPoint(1, 1)), tip, &label);
    QTest::qWait(50);
    QToolTip::hideText();
  }
  EXPECT_FALSE(trap.Opened());
}

TEST(PlainText, OrdinaryTextsKeepTheirTooltipAsTheyAre) {
  for (const QString& text : {QStringLiteral("雷阵雨 - 25℃ (14:30)"), QStringLiteral("a < b, c > d"),
                              QString()}) {
    EXPECT_EQ(PlainToolTip(text), text);
  }
}
