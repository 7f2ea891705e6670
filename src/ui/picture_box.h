#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>

class QTimer;

namespace nubivex::ui {

// Shows picture file bytes (PNG, JPEG, GIF...) scaled smoothly into its size, keeping the aspect ratio.
// Picture() reads back exactly the bytes that were set. SetFrames gives it a looping animation instead, which
// runs only while the box is visible.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  void SetPicture(const QByteArray& imageFileBytes);
  QByteArray Picture() const { return bytes_; }

  void SetFrames(const QList<QByteArray>& frameFileBytes, int intervalMs);
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  bool Animating() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QByteArray bytes_;
  QImage image_;
  QImage scaled_;  // image_ scaled for the current size and pixel ratio, made on the first paint that needs it
  QList<QByteArray> frames_;  // kept compressed: one frame is decoded at a time
  int frame_ = 0;
  QTimer* timer_ = nullptr;
};

}  // namespace nubivex::ui
