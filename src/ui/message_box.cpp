#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>

#include "ui/theme.h"

namespace nubivex::ui {

namespace {

MessageBoxResponder& Responder() {
  static MessageBoxResponder responder;
  return responder;
}

QList<MessageBoxCall>& Log() {
  static QList<MessageBoxCall> log;
  return log;
}

QMutex& LogMutex() {
  static QMutex mutex;
  return mutex;
}

struct ButtonSpec {
  int result;
  QMessageBox::StandardButton standard;
  const char* caption;
};

const ButtonSpec kButtons[] = {
    {kMbOk, QMessageBox::Ok, "确定"},         {kMbCancel, QMessageBox::Cancel, "取消"},
    {kMbAbort, QMessageBox::Abort, "中止(&A)"}, {kMbRetry, QMessageBox::Retry, "重试(&R)"},
    {kMbIgnore, QMessageBox::Ignore, "忽略(&I)"}, {kMbYes, QMessageBox::Yes, "是(&Y)"},
    {kMbNo, QMessageBox::No, "否(&N)"},
};

// Room the window manager's title bar takes beside the title (its icon and buttons), the narrowest text, and
// the width beyond which a text wraps (Chinese text wraps between any two characters).
constexpr int kTitleBarRoom = 120;
constexpr int kMinimumTextWidth = 220;
constexpr int kWrapWidth = 420;

// The text column's width: room for the title in the title bar, and for the text's longest line up to the wrap
// width. A minimum width on the label overrides the box's own measure of its text, so it must hold the text:
// one set for the title alone cut a longer text off at the box's edge.
int TextColumnWidth(const QString& text, const QString& title, const QFont& textFont) {
  const QFontMetrics textMetrics(textFont);
  int longest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) longest = std::max(longest, textMetrics.horizontalAdvance(line));
  const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
  // A pixel more than the measure: the label lays out in whole pixels and would otherwise wrap the last character.
  return std::max({kMinimumTextWidth, titleWidth + kTitleBarRoom, std::min(longest + 1, kWrapWidth)});
}

// The kit's look for the box, whatever the desktop's theme: buttons like the window's, the first one blue. The
// text column is wide enough for the title to show whole in the title bar.
QString BoxStyleSheet(int textWidth) {
  QString s = QStringLiteral(R"(
QLabel#qt_msgbox_label { min-width: %WIDTH%px; color: %TEXT%; }
QPushButton {
  border: 1px solid #bcd6ef; border-radius: 5px; padding: 4px 14px; min-width: 56px;
  background: %ACCENT_SOFT%; color: %ACCENT_HOVER%;
}
QPushButton:hover { background: #d3e6f8; border-color: %ACCENT%; }
QPushButton:pressed { background: #c2dcf4; }
QPushButton:focus { border-color: %ACCENT%; }
QPushButton:default { background: %ACCENT%; border-color: %ACCENT%; color: white; }
QPushButton:default:hover { background: %ACCENT_HOVER%; }
)");
  s.replace(QStringLiteral("%WIDTH%"), QString::number(textWidth));
  s.replace(QStringLiteral("%TEXT%"), theme::kText.name());
  s.replace(QStringLiteral("%ACCENT_SOFT%"), theme::kAccentSoft.name());
  s.replace(QStringLiteral("%ACCENT_HOVER%"), theme::kAccentHover.name());
  s.replace(QStringLiteral("%ACCENT%"), theme::kAccent.name());
  return s;
}

const ButtonSpec* SpecOf(int result) {
  for (const ButtonSpec& b : kButtons)
    if (b.result == result) return &b;
  return nullptr;
}

}  // namespace

QList<int> MessageBoxButtons(int style) {
  switch (style & 0x0F) {
    case 1: return {kMbOk, kMbCancel};
    case 2: return {kMbAbort, kMbRetry, kMbIgnore};
    case 3: return {kMbYes, kMbNo, kMbCancel};
    case 4: return {kMbYes, kMbNo};
    case 5: return {kMbRetry, kMbCancel};
    default: return {kMbOk};
  }
}

void SetMessageBoxResponder(MessageBoxResponder responder) { Responder() = std::move(responder); }

QList<MessageBoxCall> MessageBoxLog() {
  QMutexLocker lock(&LogMutex());
  return Log();
}

void ClearMessageBoxLog() {
  QMutexLocker lock(&LogMutex());
  Log().clear();
}

MessageBoxAnswer MessageBox(const QString& text, MessageBoxStyle style, const QString& title, QWidget* owner) {
  return static_cast<MessageBoxAnswer>(MessageBox(text, style.Flags(), title, owner));
}

int MessageBox(const QString& text, int style, const QString& title, QWidget* owner) {
  const QString shownTitle = title.isEmpty() ? kDefaultMessageBoxTitle : title;
  if (Responder()) {
    {
      QMutexLocker lock(&LogMutex());
      Log().append({text, style, shownTitle});
    }
    return Responder()(text, style, shownTitle);
  }
  // Widgets live on the UI thread only: a box asked for elsewhere is shown there while the caller waits.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    int result = kMbCancel;
    QPointer<QWidget> safeOwner = owner;
    QMetaObject::invokeMethod(
        app, [&] { result = MessageBox(text, style, title, safeOwner.data()); }, Qt::BlockingQueuedConnection);
    return result;
  }

  QString shownText = text;
  shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(owner);
  box.setWindowTitle(shownTitle);
  box.setText(shownText);
  box.setTextFormat(Qt::PlainText);
  box.setFont(theme::Font(13));
  theme::ApplyPalette(&box);
  box.setStyleSheet(BoxStyleSheet(TextColumnWidth(shownText, shownTitle, box.font())));
  switch (style & 0xF0) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const QList<int> buttons = MessageBoxButtons(style);
  QMessageBox::StandardButtons standard;
  for (int r : buttons) standard |= SpecOf(r)->standard;
  box.setStandardButtons(standard);
  for (int r : buttons) {
    if (QAbstractButton* b = box.button(SpecOf(r)->standard)) {
      b->setText(QString::fromUtf8(SpecOf(r)->caption));
      b->setIcon(QIcon());  // the desktop's stock button icons belong to its look, not to the program's buttons
    }
  }
  box.setDefaultButton(SpecOf(buttons.first())->standard);
  // Closing the box counts as Cancel where there is one, otherwise as No (Yes/No) or the only button.
  if (buttons.contains(kMbCancel))
    box.setEscapeButton(QMessageBox::Cancel);
  else if (buttons.contains(kMbNo))
    box.setEscapeButton(QMessageBox::No);
  else if (buttons.contains(kMbIgnore))
    box.setEscapeButton(QMessageBox::Ignore);
  else
    box.setEscapeButton(SpecOf(buttons.last())->standard);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (int r : buttons) {
    if (clicked && clicked == box.button(SpecOf(r)->standard)) return r;
  }
  return buttons.contains(kMbCancel) ? kMbCancel : buttons.last();
}

}  // namespace nubivex::ui
