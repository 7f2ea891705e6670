#include "ui/theme.h"

#include <map>

#include <QApplication>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace nubivex::ui::theme {

QStringList FontFamilies() {
  // DejaVu Sans comes before WenQuanYi Micro Hei on purpose: WenQuanYi lists ℃ and ℉ but draws them empty,
  // so Latin text and those signs come from DejaVu and the Chinese text from WenQuanYi.
  return {QStringLiteral("Microsoft YaHei"),  QStringLiteral("微软雅黑"),        QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Source Han Sans SC"), QStringLiteral("PingFang SC"),      QStringLiteral("DejaVu Sans"),
          QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")};
}

QFont Font(int pixelSize, bool bold) {
  QFont f;
  f.setFamilies(FontFamilies());
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferVerticalHinting);
  return f;
}

static QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

namespace {

QString MakeStyleSheet() {
  // Colours are spliced in from the constants above so the scheme has one source.
  QString s = QStringLiteral(R"(
nubivex--ui--Button {
  border: 1px solid #bcd6ef; border-radius: 5px; padding: 0 6px;
  background: %ACCENT_SOFT%; color: %ACCENT_HOVER%;
}
nubivex--ui--Button:hover { background: #d3e6f8; border-color: %ACCENT%; }
nubivex--ui--Button:pressed { background: #c2dcf4; }
nubivex--ui--Button:focus { border-color: %ACCENT%; }
nubivex--ui--Button[kind="nav"] {
  border: none; border-radius: 6px; background: transparent; color: %SIDEBAR_TEXT%; text-align: center;
}
nubivex--ui--Button[kind="nav"]:hover { background: rgba(255, 255, 255, 28); }
nubivex--ui--Button[kind="nav"]:pressed { background: rgba(255, 255, 255, 48); }
nubivex--ui--Button[kind="nav"]:focus { background: rgba(255, 255, 255, 20); }
nubivex--ui--Button[kind="super"] {
  border: none; border-radius: 6px; background: %ACCENT%; color: white;
}
nubivex--ui--Button[kind="super"]:hover { background: %ACCENT_HOVER%; }
nubivex--ui--Button[kind="super"]:pressed { background: #1a5088; }
nubivex--ui--Button[kind="super"]:focus { border: 2px solid #9fcbf2; }
nubivex--ui--Button[kind="close"] {
  border: none; border-radius: 12px; background: transparent; color: %TEXT2%; padding: 0;
}
nubivex--ui--Button[kind="close"]:hover { background: %DANGER%; color: white; }
nubivex--ui--Button[kind="close"]:pressed { background: #b03538; color: white; }
nubivex--ui--EditBox {
  border: 1px solid #c6d3e1; border-radius: 5px; padding: 0 8px; background: white;
  selection-background-color: %ACCENT%; selection-color: white;
}
nubivex--ui--EditBox:hover { border-color: #9fbcd9; }
nubivex--ui--EditBox:focus { border-color: %ACCENT%; }
nubivex--ui--GroupBox {
  border: 1px solid %RULE%; border-radius: 6px; margin-top: 8px; background: rgba(255, 255, 255, 150);
}
nubivex--ui--GroupBox::title {
  subcontrol-origin: margin; subcontrol-position: top left; left: 10px; padding: 0 4px; color: %TEXT2%;
}
nubivex--ui--RadioButton { color: %TEXT%; spacing: 5px; }
nubivex--ui--SuperList {
  border: 1px solid %RULE%; border-radius: 6px; background: white; alternate-background-color: #f4f8fc;
  gridline-color: transparent; color: %TEXT%; outline: 0;
  selection-background-color: #d4e7f9; selection-color: %TEXT%;
}
nubivex--ui--SuperList QHeaderView::section {
  background: #eaf1f8; color: #3a4b5f; border: none; border-bottom: 1px solid %RULE%;
  border-right: 1px solid #dde6f0; padding: 0 6px; height: 26px;
}
nubivex--ui--SuperList QHeaderView::section:last { border-right: none; }
nubivex--ui--SuperList QTableCornerButton::section { background: #eaf1f8; border: none; }
nubivex--ui--SuperList QScrollBar:vertical { width: 10px; background: transparent; margin: 2px; }
nubivex--ui--SuperList QScrollBar::handle:vertical { background: #c3d1df; border-radius: 3px; min-height: 24px; }
nubivex--ui--SuperList QScrollBar::handle:vertical:hover { background: #a8bbcf; }
nubivex--ui--SuperList QScrollBar::add-line, nubivex--ui--SuperList QScrollBar::sub-line { height: 0; width: 0; }
nubivex--ui--SuperList QScrollBar::add-page, nubivex--ui--SuperList QScrollBar::sub-page { background: none; }
nubivex--ui--SuperList QScrollBar:horizontal { height: 10px; background: transparent; margin: 2px; }
nubivex--ui--SuperList QScrollBar::handle:horizontal { background: #c3d1df; border-radius: 3px; min-width: 24px; }
)");
  s.replace(QStringLiteral("%ACCENT_SOFT%"), Css(kAccentSoft));
  s.replace(QStringLiteral("%ACCENT_HOVER%"), Css(kAccentHover));
  s.replace(QStringLiteral("%ACCENT%"), Css(kAccent));
  s.replace(QStringLiteral("%SIDEBAR_TEXT%"), Css(kSidebarText));
  s.replace(QStringLiteral("%TEXT2%"), Css(kTextSecondary));
  s.replace(QStringLiteral("%TEXT%"), Css(kText));
  s.replace(QStringLiteral("%RULE%"), Css(kRule));
  s.replace(QStringLiteral("%DANGER%"), Css(kDanger));
  return s;
}

}  // namespace

const QString& StyleSheet() {
  static const QString sheet = MakeStyleSheet();
  return sheet;
}

void ApplyStyleSheet(QWidget* scope) { scope->setStyleSheet(StyleSheet()); }

void StyleControl(QWidget* control) {
  // One sheet per class, cut once and shared by every control of that class.
  static std::map<const QMetaObject*, QString> sheets;
  const QMetaObject* type = control->metaObject();
  auto found = sheets.find(type);
  if (found == sheets.end()) {
    // The sheet's rules are "selectors { declarations }"; those whose selectors name the class are kept.
    const QString name =
        QString::fromLatin1(type->className()).replace(QLatin1String("::"), QLatin1String("--"));
    QString own;
    for (const QString& rule : StyleSheet().split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
      const qsizetype brace = rule.indexOf(QLatin1Char('{'));
      if (brace > 0 && rule.left(brace).contains(name)) own += rule.trimmed() + QLatin1String("}\n");
    }
    found = sheets.emplace(type, own).first;
  }
  control->setStyleSheet(found->second);
}

QPalette Palette(QPalette p) {
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, kCard);
    p.setColor(group, QPalette::WindowText, kText);
    p.setColor(group, QPalette::Base, Qt::white);
    p.setColor(group, QPalette::AlternateBase, QColor(0xf4, 0xf8, 0xfc));
    p.setColor(group, QPalette::Text, kText);
    p.setColor(group, QPalette::Button, kAccentSoft);
    p.setColor(group, QPalette::ButtonText, kAccentHover);
    p.setColor(group, QPalette::Highlight, kAccent);
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    p.setColor(group, QPalette::PlaceholderText, kHint);
    p.setColor(group, QPalette::ToolTipBase, Qt::white);
    p.setColor(group, QPalette::ToolTipText, kText);
    p.setColor(group, QPalette::Light, Qt::white);
    p.setColor(group, QPalette::Mid, kRule);
    p.setColor(group, QPalette::Dark, kTextSecondary);
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, kHint);
  p.setColor(QPalette::Disabled, QPalette::Text, kHint);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, kHint);
  return p;
}

void ApplyPalette(QWidget* widget) { widget->setPalette(Palette(widget->palette())); }

void ApplyApplicationLook() {
  // Whatever the window paints itself, a style still draws some parts (radio indicators, scroll bars, dialogs'
  // frames) from the application's palette: on a dark desktop they came out black on the light card, a checked
  // radio button no different from an unchecked one. One palette for the whole program keeps one look.
  QApplication::setPalette(Palette(QApplication::palette()));
  // A tooltip is a window of its own with a palette and font of its own.
  QToolTip::setPalette(Palette(QToolTip::palette()));
  QToolTip::setFont(Font(12));
}

}  // namespace nubivex::ui::theme
