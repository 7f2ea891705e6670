#include "ui/skin_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include "ui/theme.h"

#if defined(NUBIVEX_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace nubivex::ui {

SkinComponent::SkinComponent(SkinWindow* window) : QObject(window), window_(window) {}

bool SkinComponent::SkinShown() const { return window_->isVisible(); }

void SkinComponent::SetSkinShown(bool) {
  // The skin is painted by the window: there is nothing to show or hide apart from the window itself.
  window_->update();
}

bool SkinWindow::CompositingAvailable() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
#if defined(NUBIVEX_HAVE_XCB)
  if (platform == QLatin1String("xcb")) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom) return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    if (!owner) return false;
    const bool have = owner->owner != XCB_NONE;
    std::free(owner);
    return have;
  }
#endif
  return false;
}

SkinWindow::SkinWindow(QSize contentSize, QWidget* parent, Shadow shadow) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  const bool withShadow = shadow == Shadow::On || (shadow == Shadow::Auto && CompositingAvailable());
  margin_ = withShadow ? 14 : 0;
  if (margin_ > 0) setAttribute(Qt::WA_TranslucentBackground);
  else setAttribute(Qt::WA_OpaquePaintEvent);
  theme::ApplyPalette(this);
  setFont(theme::Font(13));
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("content"));
  content_->setGeometry(margin_, margin_, contentSize.width(), contentSize.height());
  skin_ = new SkinComponent(this);
  setFixedSize(contentSize.width() + 2 * margin_, contentSize.height() + 2 * margin_);
}

void SkinWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (margin_ == 0) {
    // Without a compositor the rounded corners are cut out of the window's shape.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
}

void SkinWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = QRectF(content_->geometry());
  if (margin_ > 0) {
    // A soft shadow: nested rounded outlines whose opacity falls off with the distance.
    p.setBrush(Qt::NoBrush);
    for (int i = margin_; i >= 1; --i) {
      const qreal t = 1.0 - static_cast<qreal>(i) / margin_;
      p.setPen(QPen(QColor(8, 20, 40, static_cast<int>(60 * t * t)), 1.0));
      const QRectF ring = body.adjusted(-i + 0.5, -i + 2.5, i - 0.5, i - 0.5);
      p.drawRoundedRect(ring, kCornerRadius + i, kCornerRadius + i);
    }
  }
  QLinearGradient g(body.topLeft(), body.bottomLeft());
  g.setColorAt(0, theme::kSidebarTop);
  g.setColorAt(1, theme::kSidebarBottom);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  if (margin_ > 0)
    p.drawRoundedRect(body, kCornerRadius, kCornerRadius);
  else
    p.fillRect(rect(), g);
}

void SkinWindow::mousePressEvent(QMouseEvent* event) {
  // Presses that no control took land here: the background drags the window.
  if (event->button() != Qt::LeftButton) {
    EndDrag();
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // Nothing is asked of the window manager yet: asked on the press, it may take its grab only after a quick
  // click's release and then move the window with no button held until the next click.
  manualDrag_ = false;
  pressed_ = true;
  pressAt_ = event->globalPosition().toPoint();
  dragOffset_ = pressAt_ - frameGeometry().topLeft();
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    // The release went elsewhere (or was lost): whatever was under way is over.
    EndDrag();
    QWidget::mouseMoveEvent(event);
    return;
  }
  if (!pressed_ && !manualDrag_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  const QPoint at = event->globalPosition().toPoint();
  if (pressed_) {
    if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    pressed_ = false;
    // The button is down now, as this very event says: the window manager moves the window and owns the
    // pointer until the release, which it then sees itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    manualDrag_ = true;
  }
  move(at - dragOffset_);
}

void SkinWindow::mouseReleaseEvent(QMouseEvent* event) {
  EndDrag();
  QWidget::mouseReleaseEvent(event);
}

void SkinWindow::hideEvent(QHideEvent* event) {
  EndDrag();
  QWidget::hideEvent(event);
}

bool SkinWindow::event(QEvent* event) {
  // The pointer taken by another window (a menu, a box, the window manager) or the window deactivated: no
  // release will come here.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) EndDrag();
  return QWidget::event(event);
}

}  // namespace nubivex::ui
