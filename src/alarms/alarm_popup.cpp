#include "alarms/alarm_popup.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "alarms/alert_sound.h"
#include "ui/artwork.h"
#include "ui/message_box.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace nubivex::alarms {
namespace {

// Colours are written as the form gives them: 0x00BBGGRR.
QColor FromBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

constexpr quint32 kStripGrey = 0x606060;
constexpr quint32 kSilver = 0xC0C0C0;
constexpr quint32 kWhite = 0xFFFFFF;

struct LevelWord {
  const char* word;
  quint32 bgr;
};
// Tested in this order; a later match overwrites an earlier one.
constexpr LevelWord kLevels[] = {
    {"蓝色", 0xFF8800},
    {"黄色", 0x00FFFF},
    {"橙色", 0x0080FF},
    {"红色", 0x0000FF},
};

// The dark look: the form's black, softened just enough that the title bar and the strip stand out from it.
const QColor kDarkBackground{0x10, 0x16, 0x1e};
const QColor kDarkText{0xff, 0xff, 0xff};

}  // namespace

QPoint PopupPosition(PopupPlace place, QSize frame, const QRect& screen) {
  const int left = screen.x() + 10;
  const int right = screen.x() + screen.width() - (frame.width() + 10);
  const int top = screen.y() + 10;
  const int bottom = screen.y() + screen.height() - (frame.height() + 50);
  switch (place) {
    case PopupPlace::TopLeft: return {left, top};
    case PopupPlace::BottomLeft: return {left, bottom};
    case PopupPlace::TopRight: return {right, top};
    case PopupPlace::BottomRight: return {right, bottom};
    case PopupPlace::Centre: break;
  }
  return {screen.x() + (screen.width() - frame.width()) / 2, screen.y() + (screen.height() - frame.height()) / 2};
}

QColor LevelColor(const QString& text) {
  quint32 bgr = kStripGrey;
  for (const LevelWord& l : kLevels) {
    if (text.contains(QString::fromUtf8(l.word))) bgr = l.bgr;
  }
  return FromBgr(bgr);
}

AlarmPopup::AlarmPopup(const QString& title, const QString& detail, PopupOptions options)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      options_(std::move(options)),
      detail_(detail) {
  setAttribute(Qt::WA_DeleteOnClose);
  // A warning must be seen, but must not take the keys from what the user is typing in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("AlarmPopup"));
  setWindowTitle(title);
  setWindowIcon(ui::ProgramIcon());
  setFixedSize(kWidth, kHeight);

  text_ = new ui::Label(this);
  ui::Name(text_, QStringLiteral("透明标签1"));
  text_->setGeometry(10, 6, 306, 290);
  text_->setFont(ui::theme::Font(16));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->SetClickable(true);
  text_->SetCaption(detail);

  strip_ = new ui::Panel(FromBgr(kStripGrey), this);
  ui::Name(strip_, QStringLiteral("图片框1"));
  strip_->setGeometry(10, 304, 306, 16);
  strip_->SetRadius(3);

  // A close control of the program's own look, whatever the window manager draws (or does not draw) around it.
  closeButton_ = new ui::Button(QStringLiteral("关闭"), this);
  ui::Name(closeButton_, QStringLiteral("按钮_关闭"));
  closeButton_->setAccessibleName(QStringLiteral("关闭"));
  closeButton_->setStyleSheet(ui::theme::StyleSheet());
  closeButton_->setFont(ui::theme::Font(13));
  closeButton_->setGeometry(kWidth - 10 - 72, 326, 72, 24);
  connect(closeButton_, &ui::Button::clicked, this, &QWidget::close);

  closeTimer_ = new QTimer(this);
  closeTimer_->setObjectName(QStringLiteral("时钟1"));
  closeTimer_->setInterval(kCloseAfterMs);
  connect(closeTimer_, &QTimer::timeout, this, &QWidget::close);
  topTimer_ = new QTimer(this);
  topTimer_->setObjectName(QStringLiteral("时钟2"));
  topTimer_->setInterval(kTopCheckMs);
  connect(topTimer_, &QTimer::timeout, this, &AlarmPopup::OnTopTick);
  connect(text_, &ui::Label::clicked, this, &AlarmPopup::OnTextClicked);

  Place();
  if (options_.Sound) PlayAlertSound();
  strip_->SetColor(LevelColor(text_->Caption()));

  // Light mode: white, with the text in the kit's dark ink and a silver halo around the letters; dark mode:
  // white text on near-black.
  QPalette pal = palette();
  if (options_.Light) {
    background_ = FromBgr(kWhite);
    pal.setColor(QPalette::WindowText, ui::theme::kText);
    auto* halo = new QGraphicsDropShadowEffect(text_);
    halo->setColor(FromBgr(kSilver));
    halo->setOffset(1, 1);
    halo->setBlurRadius(3);
    text_->setGraphicsEffect(halo);
  } else {
    background_ = kDarkBackground;
    pal.setColor(QPalette::WindowText, kDarkText);
  }
  pal.setColor(QPalette::Window, background_);
  setPalette(pal);
  text_->setPalette(pal);

  closeTimer_->start();
  topTimer_->start();
}

AlarmPopup::~AlarmPopup() = default;

void AlarmPopup::Place() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  move(PopupPosition(options_.Place, frameGeometry().size(), screen->geometry()));
}

void AlarmPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
}

void AlarmPopup::showEvent(QShowEvent* event) {
  // The native window exists now; where the platform already knows the frame, place by it at once.
  if (!placedByFrame_ && frameGeometry().size() != size()) {
    placedByFrame_ = true;
    Place();
  }
  QWidget::showEvent(event);
  // Above the other windows, the main window included, though not activated.
  raise();
}

void AlarmPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AlarmPopup::closeEvent(QCloseEvent* event) {
  // The detail box belongs to this window; the window stays until the box is answered.
  if (boxOpen_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool AlarmPopup::event(QEvent* e) {
  // A deferred delete ends this object inside QWidget::event: look at the type first.
  const bool geometry = e->type() == QEvent::Move || e->type() == QEvent::Resize;
  const bool handled = QWidget::event(e);
  // The window manager tells the frame size only after the window is shown: place once more by it, so the
  // edge places keep the whole frame on the screen.
  if (geometry && !placedByFrame_ && isVisible() && frameGeometry().size() != size()) {
    placedByFrame_ = true;
    Place();
  }
  return handled;
}

void AlarmPopup::OnTopTick() {
  if (keptOnTop_ || !options_.AlwaysOnTop || !options_.AlwaysOnTop()) return;
  keptOnTop_ = true;
  // Tell the window system directly: QWidget::setWindowFlags would hide and re-map the window.
  overrideWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  if (QWindow* w = windowHandle()) w->setFlags(w->flags() | Qt::WindowStaysOnTopHint);
}

void AlarmPopup::OnTextClicked() {
  // A read alarm stays until the user closes it.
  closeTimer_->stop();
  boxOpen_ = true;
  QPointer<AlarmPopup> self(this);
  ui::MessageBox(detail_, {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Exclamation}, windowTitle(), this);
  if (self) self->boxOpen_ = false;
}

}  // namespace nubivex::alarms
