#pragma once
// The small window that tells of one weather alarm: its title as window title, its detail text, a strip in
// the colour of the alarm level. It closes itself after a minute unless the user clicked its text, and can be
// kept above other windows. It opens above the other windows without taking the keyboard focus from the one
// the user is typing in; its own "关闭" button, or Esc while it has the focus, closes it. Placement, sound and look
// come in as PopupOptions from the code that knows the preferences; the pop-up reads no control and no file.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace nubivex::ui {
class Button;
class Label;
class Panel;
}  // namespace nubivex::ui

namespace nubivex::alarms {

enum class PopupPlace { Centre, TopLeft, BottomLeft, TopRight, BottomRight };

struct PopupOptions {
  PopupPlace Place = PopupPlace::Centre;
  bool Sound = false;
  bool Light = false;
  // Asked at every tick of 时钟2: once it says yes, the window stays on top for good.
  std::function<bool()> AlwaysOnTop;
};

// Where a window of the given frame size goes on a screen with the given geometry.
QPoint PopupPosition(PopupPlace place, QSize frameSize, const QRect& screen);

// The strip colour of an alarm text: the last of 蓝色, 黄色, 橙色, 红色 (tested in that order) found in it,
// or the form's dark grey when it names none.
QColor LevelColor(const QString& text);

class AlarmPopup : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 332;
  static constexpr int kHeight = 358;
  static constexpr int kCloseAfterMs = 60000;
  static constexpr int kTopCheckMs = 1000;

  // A top-level window without owner, deleted when it closes.
  AlarmPopup(const QString& title, const QString& detail, PopupOptions options);
  ~AlarmPopup() override;

  ui::Label* Text() const { return text_; }
  ui::Panel* Strip() const { return strip_; }
  ui::Button* CloseButton() const { return closeButton_; }
  QTimer* CloseTimer() const { return closeTimer_; }
  QTimer* TopTimer() const { return topTimer_; }
  bool Light() const { return options_.Light; }
  bool KeptOnTop() const { return keptOnTop_; }
  QColor BackgroundColor() const { return background_; }

  // Moves the window to its place on the primary screen, by its frame size so it is wholly visible.
  void Place();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void OnTopTick();
  void OnTextClicked();

  PopupOptions options_;
  QString detail_;
  ui::Label* text_ = nullptr;
  ui::Panel* strip_ = nullptr;
  ui::Button* closeButton_ = nullptr;
  QTimer* closeTimer_ = nullptr;
  QTimer* topTimer_ = nullptr;
  QColor background_;
  bool keptOnTop_ = false;
  bool placedByFrame_ = false;
  bool boxOpen_ = false;
};

}  // namespace nubivex::alarms
