#pragma once
// The skinned main-window base: frameless, rounded, with a soft shadow where a compositor can draw one.
// All controls live on Content(), whose size is the form's size, so the form's coordinates hold exactly
// inside it; the window itself adds a transparent shadow margin around it when the desktop composites
// (Wayland, or X11 with a compositing manager) and no margin otherwise (the corners are then cut by a mask).
//
// The background drags the window, and a drag can never outlive its button: the move starts only once the
// pointer has moved with the left button held (a click alone never starts one), and any pointer event that
// comes without the left button held, a release, a hide or a lost grab ends it.
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QWidget>

namespace nubivex::ui {

class SkinWindow;

// The window's skin as a component the program can address by name ("窗口EX1"). The skin is drawn by the
// window itself, so it is shown exactly when the window is: SkinShown() always equals the window's
// visibility, and SetSkinShown() never shows or hides the window on its own.
class SkinComponent : public QObject {
  Q_OBJECT
 public:
  explicit SkinComponent(SkinWindow* window);
  bool SkinShown() const;
  void SetSkinShown(bool shown);

 private:
  SkinWindow* window_;
};

class SkinWindow : public QWidget {
  Q_OBJECT
 public:
  enum class Shadow { Auto, On, Off };
  // Auto: a shadow where the desktop can composite (CompositingAvailable); On and Off force the choice.
  explicit SkinWindow(QSize contentSize, QWidget* parent = nullptr, Shadow shadow = Shadow::Auto);

  QWidget* Content() const { return content_; }
  SkinComponent* Skin() const { return skin_; }
  // Width of the transparent shadow margin around the content (0 when the desktop cannot composite).
  int ShadowMargin() const { return margin_; }
  static constexpr int kCornerRadius = 12;

  // Whether the current desktop can show a translucent window (Wayland, or an X11 compositing manager).
  static bool CompositingAvailable();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* content_ = nullptr;
  SkinComponent* skin_ = nullptr;
  int margin_ = 0;
  void EndDrag() { pressed_ = manualDrag_ = false; }

  bool pressed_ = false;     // the left button went down on the background and no move has started yet
  bool manualDrag_ = false;  // the window follows the pointer itself (no system move)
  QPoint pressAt_;
  QPoint dragOffset_;
};

}  // namespace nubivex::ui
