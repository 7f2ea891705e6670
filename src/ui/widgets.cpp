/*
 * Implements the main window's widget kit on top of Qt controls, with fonts and colours taken from
 * the theme. Labels can shrink their font to fit and act as keyboard-reachable links. Picture
 * boxes decode image file bytes, scale them once per size, and can loop frames while visible. The
 * slide switch animates its knob and answers screen readers as a check box. SuperList is filled
 * through free functions that check bounds, make cells on demand and share one per-list cache of
 * scaled pictures. SetShrinkToFit must follow any font change, because it records the current
 * pixel size as the size to shrink from.
 */
#include "ui/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVariantAnimation>

#include "ui/theme.h"

namespace nubivex::ui {

// The form name goes to both objectName, for lookups by name, and the accessible description,
// where accessibility tools can read it.
void Name(QWidget* widget, const QString& formName) {
  widget->setObjectName(formName);
  widget->setAccessibleDescription(formName);
}

// Qt renders a tooltip as rich text when it looks like markup, so text that might be read that way
// is escaped into HTML with normal white-space, and "<b>" then shows literally. Text that looks
// plain is returned unchanged.
QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// ---------------------------------------------------------------- Label

Label::Label(QWidget* parent) : QLabel(parent) {
  // Plain text, so a caption holding angle brackets is never parsed as markup.
  setTextFormat(Qt::PlainText);
  setFont(theme::Font(13));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

Label::Label(const QString& caption, QWidget* parent) : Label(parent) { SetCaption(caption); }

// caption_ keeps the caption as given, while the label shows it with CRLF and lone CR turned into
// LF. For example, "a\r\nb\rc" shows as three lines. The accessible name follows the shown text.
void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  QString shown = caption;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setText(shown);
  setAccessibleName(shown);
  Fit();
}

// Call this after the label's font is set, because the current pixel size becomes the size Fit
// starts from. A font sized in points reports a pixelSize of -1, and Fit then does nothing.
void Label::SetShrinkToFit(bool shrink) {
  shrink_ = shrink;
  basePixelSize_ = font().pixelSize();
  Fit();
}

void Label::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void Label::Fit() {
  // Fitting is skipped when it is off, when no pixel base is known, or when word wrap lets the
  // text spread over more lines.
  if (!shrink_ || basePixelSize_ <= 0 || wordWrap()) return;
  QFont f = font();
  // The room is the contents width, less the margin on both sides, less 2 px of slack.
  const int room = contentsRect().width() - 2 * margin() - 2;
  // Each pass starts again from the base, so a widened label grows back. The loop steps down one
  // pixel at a time until the text fits or kMinFitPixelSize is reached. Example: base 13 and room
  // 100, with text 120 px wide at 13 and 98 px at 11, stops at 11.
  int px = basePixelSize_;
  f.setPixelSize(px);
  while (px > kMinFitPixelSize && QFontMetrics(f).horizontalAdvance(text()) > room) f.setPixelSize(--px);
  // The font is set only when the size changed, so a repeated Fit from a resize does no work.
  if (f.pixelSize() != font().pixelSize()) setFont(f);
  // When even the smallest size overflows, the full text becomes the tooltip. Otherwise the
  // tooltip is cleared, which replaces any tooltip set elsewhere while fitting is on.
  setToolTip(QFontMetrics(f).horizontalAdvance(text()) > room ? PlainToolTip(text()) : QString());
}

// Tab focus lets keyboard users reach a clickable label; turning it off removes focus entirely.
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

// A press only records pressed_. The click is decided on release, as a button does.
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
    // clicked fires only when the press began on this label and the release lands inside it, so
    // dragging off cancels.
    if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void Label::keyPressEvent(QKeyEvent* event) {
  // A keyboard user reaches a clickable label with Tab and opens it like a link.
  if (clickable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     event->key() == Qt::Key_Space)) {
    // Unlike the mouse path, a key emits at once on press, and the key event is not passed on.
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

// ---------------------------------------------------------------- Button

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setFont(theme::Font(13));
  setCursor(Qt::PointingHandCursor);
  // Not auto-default, so the button never becomes a dialog's default button just by taking focus.
  setAutoDefault(false);
  setAccessibleName(caption);
}

// kind is a dynamic property that style-sheet selectors can match. Qt does not restyle when a
// property changes, so unpolish and polish reapply the rules.
void Button::SetKind(const QString& kind) {
  setProperty("kind", kind);
  style()->unpolish(this);
  style()->polish(this);
}

void Button::SetCaption(const QString& caption) {
  setText(caption);
  setAccessibleName(caption);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // The parent shows through wherever the picture does not cover the box.
  setAttribute(Qt::WA_TranslucentBackground);
}

PictureBox::~PictureBox() = default;

// A still picture stops any loop and drops the frames. Bytes that do not decode leave a null
// image, and paintEvent then draws nothing.
void PictureBox::SetPicture(const QByteArray& imageFileBytes) {
  if (timer_) timer_->stop();
  frames_.clear();
  bytes_ = imageFileBytes;
  image_ = QImage::fromData(imageFileBytes);
  scaled_ = QImage();
  update();
}

// Only frames that decode are kept: three frames with one broken cycle as two. The timer is made
// once and reused, and showing starts at frame 0. With no frames left the image is null.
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
      // The index wraps, so three frames run 0, 1, 2, 0. Each tick decodes its frame again from
      // the stored bytes.
      frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
      image_ = QImage::fromData(frames_[frame_]);
      scaled_ = QImage();
      update();
    });
  }
  // The interval is at least 16 ms, so 0 or 10 becomes 16.
  timer_->setInterval(qMax(16, intervalMs));
  // The loop only costs CPU while somebody can see it.
  if (frames_.size() > 1 && isVisible()) timer_->start();
  update();
}

bool PictureBox::Animating() const { return timer_ && timer_->isActive(); }

// Without an image the hint is 32x32; otherwise it is the image's pixel size.
QSize PictureBox::sizeHint() const { return image_.isNull() ? QSize(32, 32) : image_.size(); }

void PictureBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // One frame is a still, so only two or more restart the loop.
  if (timer_ && frames_.size() > 1) timer_->start();
}

void PictureBox::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hiding always stops the loop; showing decides again whether to run it.
  if (timer_) timer_->stop();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  QSizeF size = image_.size();
  // The image is fitted inside the box at its own aspect ratio. A 200x100 image in a 150x150 box
  // becomes 150x75, drawn at (0, 37.5).
  size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
  const QPointF at((width() - size.width()) / 2.0, (height() - size.height()) / 2.0);
  const qreal dpr = devicePixelRatioF();
  // This is the drawn size in physical pixels: 150x75 at ratio 2 gives 300x150.
  const QSize device = (size * dpr).toSize();
  // An image that already has the device size is drawn unscaled, tagged with the ratio so it lands
  // at its logical size.
  if (device == image_.size()) {
    QImage native = image_;
    native.setDevicePixelRatio(dpr);
    p.drawImage(at, native);
    return;
  }
  // Scaled once with a proper filter and kept: the painter's own filter aliases on large steps, and parts of
  // the box are repainted often (labels over the background change every second).
  if (scaled_.isNull() || scaled_.size() != device || scaled_.devicePixelRatio() != dpr) {
    // The cache is checked against both device size and ratio, so a screen with another scale
    // rebuilds it.
    scaled_ = image_.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(dpr);
  }
  p.drawImage(at, scaled_);
}

// ---------------------------------------------------------------- Panel

Panel::Panel(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
  // With a radius set, the corners outside the rounded rectangle show the parent.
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
  // An invalid colour, such as a default QColor, draws nothing and leaves the panel see-through.
  if (!color_.isValid()) return;
  QPainter p(this);
  // A positive radius gives an antialiased rounded fill with no outline; zero or less fills the
  // plain rectangle.
  if (radius_ > 0) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  } else {
    p.fillRect(rect(), color_);
  }
}

// ---------------------------------------------------------------- SlideSwitch

namespace {

// Screen readers see the switch as a check box with its state, and can toggle it.
class SlideSwitchAccessible : public QAccessibleWidget {
 public:
  explicit SlideSwitchAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
  SlideSwitch* sw() const { return static_cast<SlideSwitch*>(widget()); }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    // The checked state is read from the switch on every query, so it is never stale.
    s.checked = sw()->Checked();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    // Toggle is listed ahead of the base widget's actions.
    names.prepend(toggleAction());
    return names;
  }
  void doAction(const QString& action) override {
    // Both toggle and press go through click(), so clicked, and with it changed, fire just as for
    // a user click.
    if (action == toggleAction() || action == pressAction()) {
      sw()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// Qt asks each installed factory by class name. This one answers only for a SlideSwitch widget;
// nullptr leaves every other object to other factories.
QAccessibleInterface* SlideSwitchFactory(const QString& className, QObject* object) {
  if (object && object->isWidgetType() && className == QLatin1String("nubivex::ui::SlideSwitch"))
    return new SlideSwitchAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

SlideSwitch::SlideSwitch(QWidget* parent) : QAbstractButton(parent) {
  // The function-local static installs the factory once per process, on the first switch built;
  // C++ runs its initialiser only once.
  static const bool installed = [] {
    QAccessible::installFactory(SlideSwitchFactory);
    return true;
  }();
  (void)installed;
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  resize(56, 26);
  setAttribute(Qt::WA_TranslucentBackground);
  // knob_ runs from 0 (off) to 1 (on); the animation moves it over 160 ms with easing.
  glide_ = new QVariantAnimation(this);
  glide_->setDuration(160);
  glide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    knob_ = v.toReal();
    update();
  });
  // toggled fires for both user clicks and setChecked, so the knob follows every state change.
  connect(this, &QAbstractButton::toggled, this, &SlideSwitch::GlideTo);
  // clicked() comes from the user only (mouse, Space, accessibility action), never from setChecked().
  connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit changed(checked ? 1 : 0); });
}

// This goes through setChecked, so the knob glides but clicked, and so changed, is not emitted.
void SlideSwitch::SetChecked(bool on) { setChecked(on); }

// The running glide is stopped first, so a reversal starts from where the knob is: reversing at
// 0.4 glides from 0.4 to 0. A hidden switch jumps straight to the end, with nothing to animate
// later.
void SlideSwitch::GlideTo(bool on) {
  const qreal target = on ? 1.0 : 0.0;
  glide_->stop();
  if (!isVisible()) {
    knob_ = target;
    update();
    return;
  }
  glide_->setStartValue(knob_);
  glide_->setEndValue(target);
  glide_->start();
}

// Each channel is interpolated linearly: t = 0 gives a, t = 1 gives b, and 0.5 gives the midpoint.
// Alpha is not carried, so the result is opaque.
static QColor Mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

void SlideSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // At the default 56x26 size the track is 52x20, with end radius 10.
  const QRectF track = QRectF(rect()).adjusted(2, 3, -2, -3);
  const qreal r = track.height() / 2.0;
  QColor trackColor = Mix(theme::kSwitchOff, theme::kAccent, knob_);
  // A disabled switch draws its track at 45% opacity.
  if (!isEnabled()) trackColor.setAlphaF(0.45);
  p.setPen(Qt::NoPen);
  p.setBrush(trackColor);
  p.drawRoundedRect(track, r, r);
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x9f, 0xcb, 0xf2), 1.5));
    p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), r + 1.5, r + 1.5);
  }
  // The knob diameter is the track height less 4, which is 16. Its travel is 52 - 4 - 16 = 32, so
  // at knob_ 0.5 its left edge is 2 + 2 + 16 = 20.
  const qreal d = track.height() - 4;
  const qreal x = track.left() + 2 + (track.width() - 4 - d) * knob_;
  const QRectF knob(x, track.top() + 2, d, d);
  p.setPen(Qt::NoPen);
  // A faint shadow one pixel lower is drawn first, then the white knob over it.
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(knob.translated(0, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(knob);
}

// ---------------------------------------------------------------- RadioButton

RadioButton::RadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  setFont(theme::Font(13));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(caption);
  // Only user clicks that leave the button checked emit selected, and clicking the already-checked
  // button emits it again.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (isChecked()) emit selected();
  });
}

void RadioButton::SetChecked(bool on) {
  if (on) {
    setChecked(true);
    return;
  }
  // An exclusive group refuses to clear its checked button; step out of the group for the moment.
  const bool exclusive = autoExclusive();
  setAutoExclusive(false);
  setChecked(false);
  // Whatever exclusivity the button had before is restored.
  setAutoExclusive(exclusive);
}

// ---------------------------------------------------------------- GroupBox

GroupBox::GroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setFont(theme::Font(13));
  setAccessibleName(title);
}

// ---------------------------------------------------------------- EditBox

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setFont(theme::Font(13));
  SetTextColor(kNormalColor);
}

// Two sentinel values map to theme colours. Any other value is read as RGB with alpha forced
// opaque, so 0x00336699 shows as #336699. color_ keeps the value as given, and the per-box style
// sheet replaces any earlier one.
void EditBox::SetTextColor(quint32 argb) {
  color_ = argb;
  QColor shown;
  if (argb == kHintColor)
    shown = theme::kHint;
  else if (argb == kNormalColor)
    shown = theme::kText;
  else
    shown = QColor::fromRgb(argb | 0xFF000000u);
  setStyleSheet(QStringLiteral("color: %1;").arg(shown.name()));
}

// Named keys map to the fixed codes in the table. Digits and letters pass through, since Qt's
// codes for them equal their ASCII codes. F1..F24 become 112..135, so F5 gives 116. Any other key
// is returned unchanged.
int EditBox::KeyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: break;
  }
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  return qtKey;
}

void EditBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Emits 1 on focus in and 0 on focus out, after the line edit has handled the event.
  emit focusChanged(1);
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit focusChanged(0);
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // Emitted after the line edit handled the key, so the text already reflects it. Every key is
  // reported, including keys the edit ignores.
  emit keyPressed(static_cast<Qt::Key>(event->key()));
}

// ---------------------------------------------------------------- SuperList

namespace {

// The original image bytes are kept here, so GetItemIco_SuperListboxEx returns what was set rather
// than the scaled pixmap.
constexpr int kBytesRole = Qt::UserRole + 1;

// Draws a cell's picture centred; text cells are drawn as usual.
class IconCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows are selected whole; a dotted frame around the current cell would only add noise.
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_HasFocus;
    const QVariant deco = index.data(Qt::DecorationRole);
    // Cells with text, or with no picture, take the standard path.
    if (!deco.canConvert<QPixmap>() || !index.data(Qt::DisplayRole).toString().isEmpty()) {
      QStyledItemDelegate::paint(painter, plain, index);
      return;
    }
    QStyleOptionViewItem opt = plain;
    initStyleOption(&opt, index);
    opt.icon = QIcon();
    // With the icon removed, the style paints only the cell background and selection; the picture
    // is then drawn centred instead of at the left.
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    const QPixmap pm = deco.value<QPixmap>();
    // Centring uses the logical size: a 48 px pixmap at ratio 2 centres as 24.
    const QSizeF logical = pm.deviceIndependentSize();
    const QPointF at(option.rect.x() + (option.rect.width() - logical.width()) / 2.0,
                     option.rect.y() + (option.rect.height() - logical.height()) / 2.0);
    painter->drawPixmap(at, pm);
  }
};

}  // namespace

SuperList::SuperList(QWidget* parent) : QTableWidget(parent) {
  setFont(theme::Font(13));
  setItemDelegate(new IconCellDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setIconSize(QSize(kIconSize, kIconSize));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Rows keep fixed heights, 30 by default. A minimum of 1 lets InsertItem_SuperListboxEx set
  // small heights.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(30);
  verticalHeader()->setMinimumSectionSize(1);
  QHeaderView* header = horizontalHeader();
  header->setVisible(true);
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStretchLastSection(true);
  header->setFixedHeight(28);
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit rowDoubleClicked(row); });
}

// The column count follows the titles, and widths apply pairwise. With three titles and two
// widths, the third column keeps the default and stretches as the last section. Extra widths are
// ignored.
void SuperList::SetColumns(const QStringList& titles, const QList<int>& widths) {
  setColumnCount(static_cast<int>(titles.size()));
  setHorizontalHeaderLabels(titles);
  for (int i = 0; i < titles.size() && i < widths.size(); ++i) setColumnWidth(i, widths[i]);
}

static bool InRange(SuperList* list, int row, int column) {
  return list && row >= 0 && row < list->rowCount() && column >= 0 && column < list->columnCount();
}

// Items are made on first write, and setItem hands each one to the list.
static QTableWidgetItem* Cell(SuperList* list, int row, int column) {
  QTableWidgetItem* item = list->item(row, column);
  if (!item) {
    item = new QTableWidgetItem();
    list->setItem(row, column, item);
  }
  return item;
}

// A negative index clears every row and the picture cache. An index at or past the end does
// nothing.
void DeleteItem_SuperListboxEx(SuperList* list, int index) {
  if (!list) return;
  if (index < 0) {
    list->clearContents();
    list->setRowCount(0);
    list->ForgetCellPictures();
  } else if (index < list->rowCount()) {
    list->removeRow(index);
  }
}

// An out-of-range index appends: with 5 rows, index 9 or -1 gives row 5. A height of 0 or less
// becomes 30. The two unnamed ints are ignored, and a null list returns -1.
int InsertItem_SuperListboxEx(SuperList* list, int index, int, int, int height) {
  if (!list) return -1;
  const int row = (index < 0 || index > list->rowCount()) ? list->rowCount() : index;
  list->insertRow(row);
  list->setRowHeight(row, height > 0 ? height : 30);
  return row;
}

void SetItemTitle_SuperListboxEx(SuperList* list, int row, int column, const QString& title) {
  if (!InRange(list, row, column)) return;
  QTableWidgetItem* item = Cell(list, row, column);
  item->setText(title);
  // Cells elide on the right, so the tooltip carries the full title.
  item->setToolTip(PlainToolTip(title));
}

void SetItemIco_SuperListboxEx(SuperList* list, int row, int column, const QByteArray& imageBytes) {
  if (!InRange(list, row, column)) return;
  QTableWidgetItem* item = Cell(list, row, column);
  item->setData(kBytesRole, imageBytes);
  const QPixmap pm = list->CellPicture(imageBytes);
  // Undecodable bytes clear the decoration, but their bytes stay stored.
  item->setData(Qt::DecorationRole, pm.isNull() ? QVariant() : QVariant(pm));
}

// The cache is keyed by the image bytes. At 32 entries it is emptied entirely before the new one
// is added. Null pixmaps are cached too, so bad bytes are not decoded again. Each picture keeps
// the list's ratio from the time it was first made.
QPixmap SuperList::CellPicture(const QByteArray& imageBytes) {
  const auto found = pictures_.constFind(imageBytes);
  if (found != pictures_.constEnd()) return found.value();
  // A list shows a few weather kinds; a stream of distinct pictures must not grow the cache without end.
  if (pictures_.size() >= 32) pictures_.clear();
  QPixmap pm;
  const QImage image = QImage::fromData(imageBytes);
  if (!image.isNull()) {
    const qreal dpr = devicePixelRatioF();
    const int side = qRound(kIconSize * dpr);
    pm = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(dpr);
  }
  pictures_.insert(imageBytes, pm);
  return pm;
}

QString GetItemTitle_SuperListboxEx(SuperList* list, int row, int column) {
  if (!InRange(list, row, column)) return {};
  const QTableWidgetItem* item = list->item(row, column);
  return item ? item->text() : QString();
}

QByteArray GetItemIco_SuperListboxEx(SuperList* list, int row, int column) {
  if (!InRange(list, row, column)) return {};
  const QTableWidgetItem* item = list->item(row, column);
  return item ? item->data(kBytesRole).toByteArray() : QByteArray();
}

// A null list counts as zero rows.
int GetItemCount_SuperListboxEx(SuperList* list) { return list ? list->rowCount() : 0; }

// ---------------------------------------------------------------- PageControl

PageControl::PageControl(int pageCount, const QStringList& titles, QWidget* parent) : QStackedWidget(parent) {
  setFrameShape(QFrame::NoFrame);
  // Each page is an empty widget named page0, page1 and so on. A missing title leaves the
  // accessible name unset and the title property empty.
  for (int i = 0; i < pageCount; ++i) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(i));
    if (i < titles.size()) page->setAccessibleName(titles[i]);
    page->setProperty("title", i < titles.size() ? titles[i] : QString());
    addWidget(page);
  }
}

void PageControl::SetCurrentPage(int page) {
  // Out-of-range pages are ignored, and the current page stays.
  if (page >= 0 && page < count()) setCurrentIndex(page);
}

}  // namespace nubivex::ui
