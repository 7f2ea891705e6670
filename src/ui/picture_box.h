#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QWidget>

class QPainter;
class QTimer;

namespace nubivex::ui {

// Shows picture file bytes (PNG, JPEG, GIF...) scaled smoothly into its size, keeping the aspect ratio.
// Picture() reads back exactly the bytes that were set. SetFrames gives it a looping animation instead, which
// runs only while the box is visible; SetDrawing a picture drawn with a painter, which holds no pixels.
// Memory: the box keeps the file bytes and decodes them when it paints; the pixels it drew (already scaled to
// the box) are kept only while it keeps painting, and dropped after kKeepPixelsMs without a paint. A box on a
// page nobody has shown holds no pixels at all.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kKeepPixelsMs = 3000;

  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  void SetPicture(const QByteArray& imageFileBytes);
  QByteArray Picture() const { return bytes_; }

  void SetFrames(const QList<QByteArray>& frameFileBytes, int intervalMs);
  // A picture drawn into the whole box at each paint (see PaintBackgroundDecoration); it replaces any bytes.
  using Drawing = void (*)(QPainter& painter, const QRectF& box);
  void SetDrawing(Drawing drawing);
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  bool Animating() const;
  // Whether decoded pixels are held now (for tests of the memory rule above).
  bool HoldsPixels() const { return !pixels_.isNull(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const QByteArray& Shown() const { return frames_.isEmpty() ? bytes_ : frames_[frame_]; }
  void DropPixels();

  QByteArray bytes_;
  Drawing drawing_ = nullptr;
  QSize size_;      // the shown file's size in pixels, from its header
  QImage pixels_;   // the shown file as last painted: decoded and scaled for the box's size and pixel ratio
  QList<QByteArray> frames_;  // kept compressed: one frame is decoded at a time
  int frame_ = 0;
  QTimer* timer_ = nullptr;
  QTimer* release_ = nullptr;  // drops pixels_ once the box has stopped painting
};

}  // namespace nubivex::ui
