#include "ui/label.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/control.h"
#include "ui/theme.h"

namespace nubivex::ui {

Label::Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFont(theme::Font(13));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

Label::Label(const QString& caption, QWidget* parent) : Label(parent) { SetCaption(caption); }

void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  QString shown = caption;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setText(shown);
  setAccessibleName(shown);
  Fit();
}

void Label::SetShrinkToFit(bool shrink) {
  shrink_ = shrink;
  basePixelSize_ = font().pixelSize();
  Fit();
}

void Label::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void Label::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  if (fitPending_) Fit();
}

namespace {

// Whether a widget between this one and its window was hidden on purpose, as the pages of a page control not
// shown are. (Every child counts as hidden until its window is first shown; that does not count here.)
bool OnAHiddenPage(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (w->testAttribute(Qt::WA_WState_Hidden) && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
  }
  return false;
}

}  // namespace

void Label::Fit() {
  if (!shrink_ || basePixelSize_ <= 0 || wordWrap()) return;
  // Measuring loads the font at every size tried, some milliseconds at start-up: a label on a page nobody has
  // opened yet is fitted when the page is shown.
  fitPending_ = OnAHiddenPage(this);
  if (fitPending_) return;
  QFont f = font();
  const int room = contentsRect().width() - 2 * margin() - 2;
  int px = basePixelSize_;
  f.setPixelSize(px);
  while (px > kMinFitPixelSize && QFontMetrics(f).horizontalAdvance(text()) > room) f.setPixelSize(--px);
  if (f.pixelSize() != font().pixelSize()) setFont(f);
  setToolTip(QFontMetrics(f).horizontalAdvance(text()) > room ? PlainToolTip(text()) : QString());
}

void Label::SetClickable(bool clickable) {
  clickable_ = clickable;
  if (clickable) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
  } else {
    unsetCursor();
    setFocusPolicy(Qt::NoFocus);
  }
}

void Label::mousePressEvent(QMouseEvent* event) {
  if (clickable_ && event->button() == Qt::LeftButton) {
    pressed_ = true;
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  if (clickable_ && event->button() == Qt::LeftButton) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void Label::keyPressEvent(QKeyEvent* event) {
  // A keyboard user reaches a clickable label with Tab and opens it like a link.
  if (clickable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     event->key() == Qt::Key_Space)) {
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

}  // namespace nubivex::ui
