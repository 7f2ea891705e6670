#pragma once
#include <QAbstractButton>
#include <QWidget>

class QVariantAnimation;

namespace nubivex::ui {

// An on/off switch of 56 x 26 pixels whose knob glides between the two ends. changed(newState) tells of the
// user's toggles only (click, Space, or an assistive technology's toggle action); SetChecked is silent.
class SlideSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SlideSwitch(QWidget* parent = nullptr);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool on);
  QSize sizeHint() const override { return {56, 26}; }
  // 0 off ... 1 on: where the knob is drawn now.
  qreal KnobPosition() const { return knob_; }

 signals:
  void changed(int newState);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void GlideTo(bool on);
  qreal knob_ = 0;
  QVariantAnimation* glide_ = nullptr;
};

}  // namespace nubivex::ui
