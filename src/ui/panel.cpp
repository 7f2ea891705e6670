/*
 * Paints the whole widget in one colour, square or with rounded corners, and repaints whenever the
 * colour or radius changes.
 */
#include "ui/panel.h"

#include <QPainter>

namespace nubivex::ui {

Panel::Panel(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void Panel::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void Panel::SetRadius(qreal radius) {
  radius_ = radius;
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  // An invalid colour, which is the default, paints nothing and leaves the translucent background
  // showing.
  if (!color_.isValid()) return;
  QPainter p(this);
  if (radius_ > 0) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  } else {
    p.fillRect(rect(), color_);
  }
}

}  // namespace nubivex::ui
