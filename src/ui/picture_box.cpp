#include "ui/picture_box.h"

#include <QPainter>
#include <QTimer>

namespace nubivex::ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

PictureBox::~PictureBox() = default;

void PictureBox::SetPicture(const QByteArray& imageFileBytes) {
  if (timer_) timer_->stop();
  frames_.clear();
  bytes_ = imageFileBytes;
  image_ = QImage::fromData(imageFileBytes);
  scaled_ = QImage();
  update();
}

void PictureBox::SetFrames(const QList<QByteArray>& frameFileBytes, int intervalMs) {
  frames_.clear();
  for (const QByteArray& bytes : frameFileBytes) {
    if (!QImage::fromData(bytes).isNull()) frames_.append(bytes);
  }
  frame_ = 0;
  bytes_ = frames_.isEmpty() ? QByteArray() : frames_.first();
  image_ = QImage::fromData(bytes_);
  scaled_ = QImage();
  if (!timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
      if (frames_.isEmpty()) return;
      frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
      image_ = QImage::fromData(frames_[frame_]);
      scaled_ = QImage();
      update();
    });
  }
  timer_->setInterval(qMax(16, intervalMs));
  // The loop only costs CPU while somebody can see it.
  if (frames_.size() > 1 && isVisible()) timer_->start();
  update();
}

bool PictureBox::Animating() const { return timer_ && timer_->isActive(); }

QSize PictureBox::sizeHint() const { return image_.isNull() ? QSize(32, 32) : image_.size(); }

void PictureBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (timer_ && frames_.size() > 1) timer_->start();
}

void PictureBox::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (timer_) timer_->stop();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  QSizeF size = image_.size();
  size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
  const QPointF at((width() - size.width()) / 2.0, (height() - size.height()) / 2.0);
  const qreal dpr = devicePixelRatioF();
  const QSize device = (size * dpr).toSize();
  if (device == image_.size()) {
    QImage native = image_;
    native.setDevicePixelRatio(dpr);
    p.drawImage(at, native);
    return;
  }
  // Scaled once with a proper filter and kept: the painter's own filter aliases on large steps, and parts of
  // the box are repainted often (labels over the background change every second).
  if (scaled_.isNull() || scaled_.size() != device || scaled_.devicePixelRatio() != dpr) {
    scaled_ = image_.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(dpr);
  }
  p.drawImage(at, scaled_);
}

}  // namespace nubivex::ui
