#pragma once
#include <QLabel>
#include <QString>
#include <QWidget>

namespace nubivex::ui {

// A text label. Its accessible name is always its caption. Captions are shown as plain text (never markup:
// they come from downloaded pages); "\r\n" line breaks show as line breaks and read back unchanged.
class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent = nullptr);
  Label(const QString& caption, QWidget* parent);

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }

  // A clickable label shows a pointing hand and emits clicked() when the left button is released over it.
  void SetClickable(bool clickable);
  bool Clickable() const { return clickable_; }

  // A one-line label may shrink its font (down to kMinFitPixelSize) so a long caption still fits its width;
  // a caption that fits at the label's own size is shown at that size. What still does not fit gets the
  // whole caption as tooltip. On a page hidden at the time (see Fit), this happens when the page is shown.
  void SetShrinkToFit(bool shrink);
  static constexpr int kMinFitPixelSize = 10;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Fit();
  QString caption_;
  bool clickable_ = false;
  bool pressed_ = false;
  bool shrink_ = false;
  bool fitPending_ = false;  // on a hidden page when last asked to fit
  int basePixelSize_ = 0;
};

}  // namespace nubivex::ui
