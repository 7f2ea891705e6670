#include "ui/picture_box.h"

#include <QPainter>
#include <QTimer>

#include "ui/picture_file.h"

namespace nubivex::ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  release_ = new QTimer(this);
  release_->setSingleShot(true);
  release_->setInterval(kKeepPixelsMs);
  connect(release_, &QTimer::timeout, this, [this] { pixels_ = QImage(); });
}

PictureBox::~PictureBox() = default;

void PictureBox::DropPixels() {
  pixels_ = QImage();
  release_->stop();
}

void PictureBox::SetPicture(const QByteArray& imageFileBytes) {
  if (timer_) timer_->stop();
  drawing_ = nullptr;
  frames_.clear();
  frame_ = 0;
  bytes_ = imageFileBytes;
  size_ = PictureSize(bytes_);
  DropPixels();
  update();
}

void PictureBox::SetDrawing(Drawing drawing) {
  SetPicture({});
  drawing_ = drawing;
  update();
}

void PictureBox::SetFrames(const QList<QByteArray>& frameFileBytes, int intervalMs) {
  drawing_ = nullptr;
  frames_.clear();
  for (const QByteArray& bytes : frameFileBytes) {
    if (!PictureSize(bytes).isEmpty()) frames_.append(bytes);
  }
  frame_ = 0;
  bytes_ = frames_.isEmpty() ? QByteArray() : frames_.first();
  size_ = PictureSize(bytes_);
  DropPixels();
  if (!timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
      if (frames_.isEmpty()) return;
      frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
      size_ = PictureSize(frames_[frame_]);
      DropPixels();
      update();
    });
  }
  timer_->setInterval(qMax(16, intervalMs));
  // The loop only costs CPU while somebody can see it.
  if (frames_.size() > 1 && isVisible()) timer_->start();
  update();
}

bool PictureBox::Animating() const { return timer_ && timer_->isActive(); }

QSize PictureBox::sizeHint() const { return size_.isEmpty() ? QSize(32, 32) : size_; }

void PictureBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (timer_ && frames_.size() > 1) timer_->start();
}

void PictureBox::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (timer_) timer_->stop();
  DropPixels();  // a hidden box paints nothing
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (drawing_ != nullptr) {
    QPainter p(this);
    drawing_(p, QRectF(rect()));
    return;
  }
  if (size_.isEmpty()) return;
  QSizeF size = size_;
  size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
  const QPointF at((width() - size.width()) / 2.0, (height() - size.height()) / 2.0);
  const qreal dpr = devicePixelRatioF();
  const QSize device = (size * dpr).toSize();
  // Scaled once with a proper filter and kept while painting goes on: the painter's own filter aliases on
  // large steps, and parts of the box are repainted often (labels over the background change every second).
  // The full-size picture is not kept beside the scaled one.
  if (pixels_.isNull() || pixels_.size() != device || pixels_.devicePixelRatio() != dpr) {
    QImage decoded = DecodePicture(Shown());
    if (decoded.isNull()) return;
    pixels_ = decoded.size() == device ? decoded
                                       : decoded.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixels_.setDevicePixelRatio(dpr);
  }
  QPainter p(this);
  p.drawImage(at, pixels_);
  release_->start();
}

}  // namespace nubivex::ui
