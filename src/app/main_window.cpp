/*
 * Builds the main window's whole form in code: the sidebar with its page buttons and gliding
 * marker, the paged area, and each page's controls. The typed pointers go into the per-page
 * structs that the header hands out. Small Make helpers create, name, place and style each
 * control, so every builder reads as a list of positions. Pages 0, 1 and 6 are built in the
 * constructor. The forecast, settings and city code pages are built by EnsureBuilt when ShowPage
 * or an accessor first needs them; PageBuilt then shows their controls and emits pageBuilt for
 * WhenBuilt's waiters. The first paint, or a timer after the first show, leads through
 * SayFirstPainted to the window icon and firstPainted, queued once.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "app/trend_chart.h"
#include "ui/artwork.h"
#include "ui/glide.h"
#include "ui/theme.h"

namespace nubivex {

namespace {

namespace theme = ui::theme;

// Every control keeps its form name as objectName; assistive technologies get it as the description, so the
// end-to-end tests can find a control by the same name.
template <class T>
T* Place(T* widget, const QString& formName, QRect geometry) {
  ui::Name(widget, formName);
  widget->setGeometry(geometry);
  return widget;
}

// Sets both the WindowText and the Text role, so the colour holds whichever role the control
// paints its text with. The palette is a copy, changed and set back.
void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  widget->setPalette(p);
}

// The defaults make a 13-pixel, regular, left-aligned label in the theme's text colour; callers
// pass the later arguments only to differ from that. The caption is set after the font and
// alignment.
ui::Label* MakeLabel(QWidget* parent, const QString& formName, QRect geometry, const QString& caption,
                     int pixelSize = 13, bool bold = false, const QColor& color = theme::kText,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = Place(new ui::Label(parent), formName, geometry);
  label->setFont(theme::Font(pixelSize, bold));
  label->setAlignment(align);
  SetTextColor(label, color);
  label->SetCaption(caption);
  return label;
}

// An empty kind leaves the button's own default kind; the kinds this file passes are "nav",
// "super" and "close".
ui::Button* MakeButton(QWidget* parent, const QString& formName, QRect geometry, const QString& caption,
                       const QString& kind = {}) {
  auto* button = Place(new ui::Button(caption, parent), formName, geometry);
  if (!kind.isEmpty()) button->SetKind(kind);
  return button;
}

// Panels here are plain colour blocks (rules and the marker), so their accessible name is cleared
// rather than left to whatever the panel sets.
ui::Panel* MakePanel(QWidget* parent, const QString& formName, QRect geometry, const QColor& color) {
  auto* panel = Place(new ui::Panel(color, parent), formName, geometry);
  panel->setAccessibleName(QString());
  return panel;
}

// Empty bytes leave the box without a picture, for boxes that draw themselves or animate, such as
// the background card and the loading frames.
ui::PictureBox* MakePicture(QWidget* parent, const QString& formName, QRect geometry, const QByteArray& bytes,
                            const QString& accessibleName) {
  auto* box = Place(new ui::PictureBox(parent), formName, geometry);
  box->setAccessibleName(accessibleName);
  if (!bytes.isEmpty()) box->SetPicture(bytes);
  return box;
}

// Every switch is 56 by 26, with its caption label starting 8 pixels to its right at x + 64 and
// 104 wide. For a switch at (7, 0), the label spans x 71 to 175. The label is the switch's buddy,
// and the switch also carries the caption as its accessible name.
ui::SlideSwitch* MakeSwitch(QWidget* parent, const QString& formName, QPoint at, const QString& captionName,
                            const QString& caption) {
  auto* sw = Place(new ui::SlideSwitch(parent), formName, QRect(at, QSize(56, 26)));
  sw->setAccessibleName(caption);
  auto* label = MakeLabel(parent, captionName, QRect(at.x() + 64, at.y(), 104, 26), caption);
  label->setBuddy(sw);
  return sw;
}

ui::RadioButton* MakeRadio(QWidget* parent, const QString& formName, QRect geometry, const QString& caption) {
  return Place(new ui::RadioButton(caption, parent), formName, geometry);
}

ui::EditBox* MakeEdit(QWidget* parent, const QString& formName, QRect geometry, const QString& accessibleName) {
  auto* edit = Place(new ui::EditBox(parent), formName, geometry);
  edit->setAccessibleName(accessibleName);
  return edit;
}

ui::SuperList* MakeList(QWidget* parent, const QString& formName, QRect geometry, const QStringList& titles,
                        const QList<int>& widths, const QString& accessibleName) {
  auto* list = Place(new ui::SuperList(parent), formName, geometry);
  list->SetColumns(titles, widths);
  list->setAccessibleName(accessibleName);
  return list;
}

// Indexed by Page cast to int, as ShowPage and EnsureBuilt do. Entry i titles page i, so the list
// keeps the Page order and has kPageCount (8) entries.
const QStringList kPageTitles = {QStringLiteral("主页"),   QStringLiteral("主页保留1"),   QStringLiteral("7日"),
                                 QStringLiteral("8-15日"), QStringLiteral("雷达图"),      QStringLiteral("设置"),
                                 QStringLiteral("关于"),   QStringLiteral("城市代码获取")};

const QStringList kForecastColumns = {QStringLiteral("图标"), QStringLiteral("状况"), QStringLiteral("日期"),
                                      QStringLiteral("最低/高温度"), QStringLiteral("风")};
// Paired with kForecastColumns by index; the widths add up to 570 pixels, inside the 578-pixel
// forecast lists.
const QList<int> kForecastWidths = {50, 120, 130, 80, 190};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : ui::SkinWindow(QSize(kWidth, kHeight), parent) {
  setWindowTitle(QStringLiteral("Nubivex - by: tolmar"));
  // The icon comes with firstPainted.
  Skin()->setObjectName(QStringLiteral("窗口EX1"));

  // The window controls come first because every page builder takes its host from form_.Pages,
  // which BuildWindowControls creates.
  BuildWindowControls();
  BuildLoadingPage(form_.Pages->Page(0));
  BuildMainPage(form_.Pages->Page(1));
  // Pages 2 and 3, the forecasts, 5, the settings page, and 7, the city code page, are built on first use
  // (SevenDay, FifteenDay, Settings, City, ShowPage).
  // Page 4 stays empty: nothing in the program leads there.
  BuildAboutPage(form_.Pages->Page(6));
  // ShowPage runs EnsureBuilt first, which returns at once for the loading page because Built
  // reports it as built.
  ShowPage(Page::Loading);

  // Captions the program fills from downloaded data or the build may be longer than the form planned for.
  const MainPage& m = main_;
  // This loop dereferences every listed pointer, so it runs only after all three eager builders
  // have filled form_, main_ and about_. Labels on the pages built on first use are not in it.
  for (ui::Label* label : {form_.ProgramName, form_.Status, form_.Greeting, m.City, m.CityCode, m.Sunset, m.Sunrise,
                           m.Updated, m.WeatherText, m.WeatherTextEn, m.TemperatureC, m.TemperatureF, m.Humidity,
                           m.Visibility, m.Pressure, m.WindDirection, m.WindSpeed, m.WindGrade, about_.Version}) {
    label->SetShrinkToFit(true);
  }

  // Centres the window on the primary screen's available area. rect() starts at the origin, so its
  // centre is (388, 214) for 777 by 430; an area centred at (960, 520) puts the top-left at (572,
  // 306). Without a primary screen, the window stays where it was placed.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void MainWindow::BuildWindowControls() {
  QWidget* c = Content();

  // The card behind the right side comes first so everything else draws over it.
  auto* decor =
      MakePicture(c, QStringLiteral("图片框EX_背景装饰"), QRect(161, 8, 613, 414), QByteArray(), QString());
  // The card has no bytes and is painted by this function, so it scales with no stored image.
  decor->SetDrawing(&ui::PaintBackgroundDecoration);

  MakePicture(c, QStringLiteral("图片框EX1"), QRect(51, 38, 80, 80), ui::ProgramPictureBytes(),
              QStringLiteral("Nubivex"));
  form_.ProgramName = MakeLabel(c, QStringLiteral("标签EX1"), QRect(51, 118, 80, 26), QStringLiteral("Nubivex"), 16,
                                true, theme::kSidebarText, Qt::AlignCenter);
  MakePanel(c, QStringLiteral("画板EX1"), QRect(43, 148, 96, 1), theme::kSidebarRule);

  auto* home = MakeButton(c, QStringLiteral("按钮EX1"), QRect(43, 168, 96, 26), QStringLiteral("主页"), "nav");
  auto* settings = MakeButton(c, QStringLiteral("按钮EX3"), QRect(43, 208, 96, 26), QStringLiteral("设置"), "nav");
  auto* about = MakeButton(c, QStringLiteral("按钮EX4"), QRect(43, 248, 96, 26), QStringLiteral("关于"), "nav");
  MakePanel(c, QStringLiteral("画板EX5"), QRect(43, 296, 96, 1), theme::kSidebarRule);
  auto* custom = MakeButton(c, QStringLiteral("按钮EX6"), QRect(43, 320, 96, 26), QStringLiteral("自定义"), "nav");
  // The fonts are set after the buttons are made, in one pass over all four sidebar buttons.
  for (ui::Button* b : {home, settings, about, custom}) b->setFont(theme::Font(14));

  // The marker starts beside the home button, with the same top (168) and height (26), just right
  // of the buttons' right edge at 139. ConnectPageButton only ever moves its top.
  form_.Marker = MakePanel(c, QStringLiteral("画板EX_选择标识"), QRect(144, 168, 2, 26), theme::kMarker);
  form_.Marker->SetRadius(1);

  form_.Status = MakeLabel(c, QStringLiteral("标签EX_提示标签"), QRect(31, 376, 120, 26), QString(), 12, false,
                           theme::kSidebarMuted, Qt::AlignCenter);

  // The timer gets its 1000 ms interval here but is not started in this file.
  form_.RefreshTimer = new QTimer(this);
  form_.RefreshTimer->setObjectName(QStringLiteral("时钟_刷新数据"));
  form_.RefreshTimer->setInterval(1000);

  MakePicture(c, QStringLiteral("图片框_天气状态标识1"), QRect(187, 17, 23, 23), ui::SunnyPicture(),
              QStringLiteral("天气"));
  form_.Greeting =
      MakeLabel(c, QStringLiteral("标签EX_tips"), QRect(224, 16, 504, 26), QString(), 14, false, theme::kText);
  auto* close = MakeButton(c, QStringLiteral("按钮EX2"), QRect(732, 16, 24, 24), QStringLiteral("×"), "close");
  form_.Close = close;
  close->setFont(theme::Font(18));
  close->setAccessibleName(QStringLiteral("关闭"));
  close->setToolTip(QStringLiteral("关闭"));

  // kPageCount host pages with their titles; the pages' controls are built into Page(i)
  // afterwards.
  form_.Pages =
      Place(new ui::PageControl(kPageCount, kPageTitles, c), QStringLiteral("选择夹EX1"), QRect(177, 48, 591, 376));
  form_.Pages->setAccessibleName(QStringLiteral("页面"));

  // The sidebar's labels and pictures stand outside the style sheet (theme::ApplyStyleSheet says why).
  for (ui::Button* b : {home, settings, about, custom, close}) theme::StyleControl(b);

  // Each nav button leads to one page; the custom button opens the city code page.
  ConnectPageButton(home, Page::Main);
  ConnectPageButton(settings, Page::Settings);
  ConnectPageButton(about, Page::About);
  ConnectPageButton(custom, Page::CityCode);
}

void MainWindow::ShowPage(Page page) {
  // Building before switching means the page is never switched to while still empty.
  EnsureBuilt(page);
  form_.Pages->SetCurrentPage(static_cast<int>(page));
}

// Asking for the controls builds the page even if it is never shown, so code can wire it before
// the user opens it.
const ForecastPage& MainWindow::SevenDay() {
  EnsureBuilt(Page::SevenDay);
  return sevenDay_;
}

const ForecastPage& MainWindow::FifteenDay() {
  EnsureBuilt(Page::FifteenDay);
  return fifteenDay_;
}

const CityPage& MainWindow::City() {
  EnsureBuilt(Page::CityCode);
  return city_;
}

const SettingsPage& MainWindow::Settings() {
  EnsureBuilt(Page::Settings);
  return settings_;
}

// Returns at once for pages built with the window and for lazy pages already built, so repeated
// calls cost one check.
void MainWindow::EnsureBuilt(Page page) {
  if (Built(page)) return;
  QWidget* host = form_.Pages->Page(static_cast<int>(page));
  switch (page) {
    // Both forecast lists stand at the same place, so switching between them moves nothing.
    case Page::SevenDay:
      // Assigning the whole struct fills sevenDay_.List, the pointer that Built tests for this
      // page.
      sevenDay_ = BuildForecastPage(host, QStringLiteral("超级列表框EX_七日"), QRect(8, 5, 578, 288),
                                    QStringLiteral("标签EX3"), QRect(12, 296, 67, 26), QStringLiteral("7日数据"),
                                    QStringLiteral("按钮EX5"), QStringLiteral("七日"));
      break;
    case Page::FifteenDay:
      fifteenDay_ = BuildForecastPage(host, QStringLiteral("超级列表框EX_十五日"), QRect(8, 5, 578, 288),
                                      QStringLiteral("标签EX7"), QRect(13, 296, 98, 26), QStringLiteral("8-15日数据"),
                                      QStringLiteral("按钮EX8"), QStringLiteral("十五日"));
      break;
    case Page::CityCode: BuildCityPage(host); break;
    case Page::Settings: BuildSettingsPage(host); break;
    // Built returns true for every page not listed above, so control returns before this switch
    // for those pages.
    default: return;  // built with the window
  }
  // Runs after the struct has been assigned, so wires run from pageBuilt see Built true and every
  // pointer filled.
  PageBuilt(page);
}

void MainWindow::WhenBuilt(Page page, QObject* context, std::function<void()> wire) {
  if (Built(page)) {
    wire();
    return;
  }
  // Each page is built once, so its pageBuilt comes at most once.
  connect(this, &MainWindow::pageBuilt, context, [page, wire = std::move(wire)](Page built) {
    // Other pages' pageBuilt signals pass through without calling wire. The connection itself
    // lasts until this window or context is destroyed.
    if (built == page) wire();
  });
}

// Each lazy page counts as built once a pointer its builder stores is non-null: the forecast list,
// the city name box or the first settings switch. Every other page returns true.
bool MainWindow::Built(Page page) const {
  switch (page) {
    case Page::SevenDay: return sevenDay_.List != nullptr;
    case Page::FifteenDay: return fifteenDay_.List != nullptr;
    case Page::CityCode: return city_.Words != nullptr;
    case Page::Settings: return settings_.Autostart != nullptr;
    default: return true;
  }
}

void MainWindow::PageBuilt(Page page) {
  QWidget* built = form_.Pages->Page(static_cast<int>(page));
  // Direct children only: grandchildren, such as the settings group boxes' contents, show with
  // their parent. Controls hidden on purpose while building, such as the chart and the fifteen-day
  // button, carry WA_WState_ExplicitShowHide and stay hidden.
  for (QWidget* control : built->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide)) control->show();
  }
  emit pageBuilt(page);
}

void MainWindow::ConnectPageButton(ui::Button* button, Page page) {
  connect(button, &ui::Button::clicked, this, [this, button, page] {
    // Both tops are read now: a glide still under way starts the new one from where the marker is.
    const int from = form_.Marker->Top();
    const int to = button->Top();
    // A guarded pointer, so a step of the glide that runs after the marker is deleted does
    // nothing.
    QPointer<ui::Panel> marker = form_.Marker;
    ui::Glide(from, to, [marker](int top) {
      if (!marker) return;
      marker->SetTop(top);
      marker->update();
    });
    // The page changes at once; it does not wait for the glide. From settings (top 208) to home
    // (168), the page is home while the marker is still sliding. A click mid-glide at 190 starts
    // the next glide from 190.
    ShowPage(page);
  });
}

void MainWindow::BuildLoadingPage(QWidget* page) {
  auto* loading = MakePicture(page, QStringLiteral("图片框EX2"), QRect(231, 104, 128, 104), QByteArray(),
                              QStringLiteral("正在加载"));
  // Animated by frames at kLoadingFrameMs each rather than a still picture, so the bytes passed
  // above are empty.
  loading->SetFrames(ui::LoadingFrames(), ui::kLoadingFrameMs);
  MakeLabel(page, QStringLiteral("标签EX2"), QRect(215, 216, 160, 26), QStringLiteral("数据加载中，请耐心等待..."), 13,
            false, theme::kTextSecondary, Qt::AlignCenter);
}

void MainWindow::BuildMainPage(QWidget* page) {
  const auto center = Qt::AlignCenter;
  MainPage& m = main_;
  m.Weather = MakePicture(page, QStringLiteral("图片框_天气状态标识"), QRect(59, 41, 88, 88), ui::SunnyPicture(),
                          QStringLiteral("天气图片"));
  m.City = MakeLabel(page, QStringLiteral("标签EX_城市名称"), QRect(67, 134, 72, 26), QStringLiteral("Unknown"), 16,
                     true, theme::kText, center);
  m.CityCode = MakeLabel(page, QStringLiteral("标签EX_城市代码"), QRect(60, 161, 87, 26), QStringLiteral("Unknown"), 12,
                         false, theme::kTextSecondary, center);
  m.Sunset = MakeLabel(page, QStringLiteral("标签EX_今日日落"), QRect(29, 192, 149, 26),
                       QStringLiteral("今日落：Unknown"), 13, false, theme::kTextSecondary, center);
  m.Sunrise = MakeLabel(page, QStringLiteral("标签EX_明日日出"), QRect(29, 216, 149, 26),
                        QStringLiteral("明日出：Unknown"), 13, false, theme::kTextSecondary, center);
  // The buttons' captions are text only; what opens the forecast pages is wired elsewhere.
  m.SevenDay =
      MakeButton(page, QStringLiteral("超级按钮EX1"), QRect(29, 248, 149, 32), QStringLiteral("7日天气"), "super");
  m.SevenDay->setFont(theme::Font(14));
  m.FifteenDay =
      MakeButton(page, QStringLiteral("超级按钮EX3"), QRect(29, 288, 149, 32), QStringLiteral("8-15日天气"), "super");
  m.FifteenDay->setFont(theme::Font(14));
  // Only the two buttons of this page of labels are styled.
  theme::StyleControl(m.SevenDay);
  theme::StyleControl(m.FifteenDay);
  m.Updated = MakeLabel(page, QStringLiteral("标签EX_更新时间"), QRect(16, 328, 176, 24), QString(), 12, false,
                        theme::kHint, center);
  MakePanel(page, QStringLiteral("画板EX3"), QRect(199, 32, 1, 320), theme::kRule);

  // Every value label starts at kNoValueCaption until the first refresh replaces it.
  m.WeatherText = MakeLabel(page, QStringLiteral("标签EX_天气状态"), QRect(216, 41, 87, 26),
                            QString::fromUtf8(kNoValueCaption), 19, true);
  m.WeatherTextEn = MakeLabel(page, QStringLiteral("标签EX_天气状态_eng"), QRect(304, 41, 247, 26),
                              QString::fromUtf8(kNoValueCaption), 15, false, theme::kTextSecondary);
  m.TemperatureC = MakeLabel(page, QStringLiteral("标签EX_天气温度"), QRect(216, 80, 87, 26),
                             QString::fromUtf8(kNoValueCaption), 21, true, theme::kAccent);
  m.TemperatureF = MakeLabel(page, QStringLiteral("标签EX_天气温度_f"), QRect(304, 80, 247, 26),
                             QString::fromUtf8(kNoValueCaption), 15, false, theme::kTextSecondary);
  MakePanel(page, QStringLiteral("画板EX4"), QRect(224, 123, 329, 1), theme::kRule);

  // One value label over its caption label. value and caption are the two form names, captionText
  // is the visible caption, and field points into main_ so the loop below fills the struct.
  struct Tile {
    ui::Label** field;
    const char* value;
    const char* caption;
    int x, y, w;
    const char* captionText;
  };
  const Tile tiles[] = {
      {&m.Humidity, "标签EX_天气湿度", "标签EX_天气湿度_no", 228, 144, 87, "湿度"},
      {&m.Visibility, "标签EX_能见度", "标签EX_能见度_no", 340, 144, 95, "能见度"},
      {&m.Pressure, "标签EX_天气气压", "标签EX_天气气压_no", 452, 144, 95, "相对气压"},
      {&m.WindDirection, "标签EX_天气风向", "标签EX_天气风向_no", 228, 216, 95, "风向"},
      {&m.WindSpeed, "标签EX_风速", "标签EX_风速_no2", 340, 216, 95, "风速"},
      {&m.WindGrade, "标签EX_风级", "标签EX_风级_no", 452, 216, 95, "风级"},
  };
  // Each tile's caption sits 32 pixels below its value. Humidity's value is at (228, 144), 87
  // wide, and its caption is at (228, 176).
  for (const Tile& t : tiles) {
    *t.field = MakeLabel(page, QString::fromUtf8(t.value), QRect(t.x, t.y, t.w, 26), QString::fromUtf8(kNoValueCaption),
                         16, true, theme::kText, center);
    MakeLabel(page, QString::fromUtf8(t.caption), QRect(t.x, t.y + 32, t.w, 26), QString::fromUtf8(t.captionText), 12,
              false, theme::kTextSecondary, center);
  }

  auto* alarms = MakeLabel(page, QStringLiteral("标签EX_气象预警"), QRect(224, 288, 329, 72), QString(), 13, false,
                           theme::kText, Qt::AlignLeft | Qt::AlignTop);
  // Word wrap lets the 72-pixel-high box hold several lines of warnings; SetClickable makes it
  // take focus and activation.
  alarms->setWordWrap(true);
  alarms->SetClickable(true);
  m.Alarms = alarms;
  // Reached with Tab and opened with Enter, so the keyboard focus must show: a frame in the accent colour, the
  // padding narrowed by as much so the text does not move.
  alarms->setStyleSheet(QStringLiteral("QLabel { background: #edf4fc; border: 1px solid #d7e5f4; border-radius: 6px;"
                                       " padding: 6px 10px; color: %1; }"
                                       " QLabel:focus { border: 2px solid %2; padding: 5px 9px; }")
                            .arg(theme::kText.name(), theme::kAccent.name()));
}

ForecastPage MainWindow::BuildForecastPage(QWidget* page, const QString& listName, QRect listRect,
                                           const QString& labelName, QRect labelRect, const QString& labelText,
                                           const QString& backName, const QString& days) {
  // The style sheet goes on the page before its controls are made, so each child is styled as it
  // is created.
  theme::ApplyStyleSheet(page);
  // The list's accessible name is the page label's text, such as "7日数据".
  auto* list = MakeList(page, listName, listRect, kForecastColumns, kForecastWidths, labelText);
  MakeLabel(page, labelName, labelRect, labelText, 13, true, theme::kTextSecondary);
  auto* back = MakeButton(page, backName, QRect(493, 296, 88, 26), QStringLiteral("返回主页"));
  // Back to the main page; the marker stays where it is.
  connect(back, &ui::Button::clicked, this, [this] { ShowPage(Page::Main); });
  // The chart stands where the list does and takes its turn with it; the list shows first.
  auto* chart = Place(new TrendChart(page), QStringLiteral("图表EX_") + days + QStringLiteral("气温"), listRect);
  chart->hide();
  auto* view = MakeButton(page, QStringLiteral("按钮EX_") + days + QStringLiteral("图表"), QRect(399, 296, 88, 26),
                          QStringLiteral("气温图表"));
  // The three buttons are 88 wide with 6-pixel gaps at x 305, 399 and 493; the last ends at 581,
  // inside the 591-pixel page.
  auto* fortnight = MakeButton(page, QStringLiteral("按钮EX_") + days + QStringLiteral("全部"),
                               QRect(305, 296, 88, 26), QStringLiteral("显示15天"));
  fortnight->hide();
  // Tab goes from the days to the buttons left to right.
  setTabOrder(list, chart);
  setTabOrder(chart, fortnight);
  setTabOrder(fortnight, view);
  setTabOrder(view, back);
  // Filled by position, so the order follows ForecastPage's members.
  return {list, back, chart, view, fortnight};
}

void MainWindow::BuildSettingsPage(QWidget* page) {
  theme::ApplyStyleSheet(page);  // nearly all its controls are styled
  SettingsPage& s = settings_;
  // Two columns of four switches, at x 7 or 8 and at x 176, one row every 32 pixels.
  s.Autostart = MakeSwitch(page, QStringLiteral("滑动按钮EX_开机自动运行"), {7, 0}, QStringLiteral("标签EX8"),
                           QStringLiteral("开机自动启动"));
  s.AutoHide = MakeSwitch(page, QStringLiteral("滑动按钮EX_自动隐藏"), {8, 32}, QStringLiteral("标签EX9"),
                          QStringLiteral("启动时自动隐藏"));
  s.NoTrayIcon = MakeSwitch(page, QStringLiteral("滑动按钮EX_不使用托盘图标"), {8, 64}, QStringLiteral("标签EX12"),
                            QStringLiteral("不使用托盘图标"));
  s.TrayTemperature = MakeSwitch(page, QStringLiteral("滑动按钮EX_托盘图标显温度"), {8, 96}, QStringLiteral("标签EX13"),
                                 QStringLiteral("托盘图标显温度"));
  s.AutoAlarm = MakeSwitch(page, QStringLiteral("滑动按钮EX_有预警时自动通知"), {176, 0}, QStringLiteral("标签EX10"),
                           QStringLiteral("有预警时自动通知"));
  s.PopupOnTop = MakeSwitch(page, QStringLiteral("滑动按钮EX_预警窗口永远置顶"), {176, 32}, QStringLiteral("标签EX11"),
                            QStringLiteral("预警窗口永远置顶"));
  s.PopupLight = MakeSwitch(page, QStringLiteral("滑动按钮EX_预警窗口浅色模式"), {176, 64}, QStringLiteral("标签EX15"),
                            QStringLiteral("预警窗口浅色模式"));
  s.PopupSound = MakeSwitch(page, QStringLiteral("滑动按钮EX_预警窗口放提示音"), {176, 96}, QStringLiteral("标签EX16"),
                            QStringLiteral("预警窗口放提示音"));

  // The forecast pages' group fills the room between the switches and the lower groups, in their scheme.
  auto* forecast = Place(new ui::GroupBox(QStringLiteral("预报页面设置"), page), QStringLiteral("分组框EX_预报页面设置"),
                         QRect(8, 184, 255, 54));
  // Parented to the group box, so (9, 20) counts from the box's corner and the switch hides and
  // shows with it.
  s.ForecastChart = MakeSwitch(forecast, QStringLiteral("滑动按钮EX_默认显示气温图表"), {9, 20},
                               QStringLiteral("标签EX_默认显示气温图表"), QStringLiteral("默认显示气温图表"));

  auto* refresh = Place(new ui::GroupBox(QStringLiteral("数据刷新设置"), page), QStringLiteral("分组框EX2"),
                        QRect(8, 248, 255, 54));
  MakeLabel(refresh, QStringLiteral("标签EX14"), QRect(4, 24, 99, 18), QStringLiteral("间隔（分钟）："), 13, false,
            theme::kText, Qt::AlignRight | Qt::AlignVCenter);
  auto* minutes =
      MakeEdit(refresh, QStringLiteral("编辑框EX3"), QRect(109, 20, 74, 26), QStringLiteral("刷新间隔（分钟）"));
  minutes->setAlignment(Qt::AlignCenter);
  s.Interval = minutes;
  // A save button beside the interval box; the edit text is read and checked where the button is
  // wired.
  s.SaveInterval = MakeButton(refresh, QStringLiteral("按钮EX9"), QRect(192, 20, 51, 26), QStringLiteral("保存"));

  auto* exit = Place(new ui::GroupBox(QStringLiteral("软件退出设置"), page), QStringLiteral("分组框EX1"),
                     QRect(8, 312, 255, 54));
  s.ExitQuit =
      MakeRadio(exit, QStringLiteral("单选框EX_退出_直接退出"), QRect(9, 20, 79, 26), QStringLiteral("直接退出"));
  s.ExitHide =
      MakeRadio(exit, QStringLiteral("单选框EX_退出_隐藏托盘"), QRect(96, 20, 94, 26), QStringLiteral("隐藏到托盘"));
  // The three radios share a group box; Qt's auto-exclusive radios allow one choice per parent.
  s.ExitAsk = MakeRadio(exit, QStringLiteral("单选框EX_退出_询问"), QRect(192, 20, 55, 26), QStringLiteral("询问"));

  auto* where = Place(new ui::GroupBox(QStringLiteral("预警窗口弹出位置"), page), QStringLiteral("分组框EX3"),
                      QRect(288, 312, 295, 54));
  const char* const positions[][2] = {{"单选框EX_预警弹出窗口_居中", "居中"},
                                      {"单选框EX_预警弹出窗口_左上", "左上"},
                                      {"单选框EX_预警弹出窗口_左下", "左下"},
                                      {"单选框EX_预警弹出窗口_右上", "右上"},
                                      {"单选框EX_预警弹出窗口_右下", "右下"}};
  // x steps by 56 from 8, giving 8, 64, 120, 176 and 232. The last radio ends at 287, inside the
  // 295-wide box, and i fills PopupPlace in the order listed.
  int x = 8;
  int i = 0;
  for (const auto& p : positions) {
    s.PopupPlace[i++] = MakeRadio(where, QString::fromUtf8(p[0]), QRect(x, 20, 55, 26), QString::fromUtf8(p[1]));
    x += 56;
  }
}

void MainWindow::BuildAboutPage(QWidget* page) {
  about_.Version =
      MakeLabel(page, QStringLiteral("标签EX4"), QRect(23, 16, 152, 26), QStringLiteral("Nubivex v1.0.0.0"), 15, true);
  auto* link = MakeLabel(page, QStringLiteral("标签EX17"), QRect(455, 16, 112, 26), QStringLiteral("检查更新"), 13,
                         false, theme::kAccent, Qt::AlignRight | Qt::AlignVCenter);
  QFont f = link->font();
  f.setUnderline(true);
  link->setFont(f);
  // Underlined, in the accent colour and clickable, so it looks and acts as a link; what it opens
  // is wired elsewhere.
  link->SetClickable(true);
  about_.ReleaseLink = link;
  MakePanel(page, QStringLiteral("画板EX2"), QRect(23, 48, 544, 2), theme::kRule);
  // Paragraphs are joined with \r\n\r\n, so each stands apart with a blank line in the
  // word-wrapped label.
  const QString about =
      QStringList{QStringLiteral("Nubivex 是一款天气软件"),
                  QStringLiteral("本软件安全无毒，若被杀软报毒请考虑放行或添加进杀软白名单，介意请另选"),
                  QStringLiteral("感谢中国天气网（www.weather.com.cn）提供全部天气数据"),
                  QStringLiteral("- 如有侵权或任何建议，欢迎在项目页面以 Issue 的形式告知"),
                  QStringLiteral("by: tolmar")}
          .join(QStringLiteral("\r\n\r\n"));
  auto* text = MakeLabel(page, QStringLiteral("标签EX5"), QRect(24, 56, 544, 304), about, 13, false, theme::kText,
                         Qt::AlignLeft | Qt::AlignTop);
  text->setWordWrap(true);
  // A 10-pixel top margin keeps the first paragraph clear of the 2-pixel rule just above it.
  text->setContentsMargins(0, 10, 0, 0);
}

void MainWindow::BuildCityPage(QWidget* page) {
  theme::ApplyStyleSheet(page);
  CityPage& city = city_;
  auto* words = MakeEdit(page, QStringLiteral("编辑框EX1"), QRect(39, 8, 465, 40), QStringLiteral("城市或地区名称"));
  words->setFont(theme::Font(14));
  // The hint is set as the box's text, in kHintColor, rather than as a placeholder.
  words->SetText(QStringLiteral("在此处输入您所在的城市或地区名称"));
  words->SetTextColor(ui::EditBox::kHintColor);
  city.Words = words;
  auto* search = MakeButton(page, QStringLiteral("超级按钮EX2"), QRect(511, 8, 40, 40), QString(), "super");
  search->setIcon(ui::SearchIcon());
  search->setIconSize(QSize(20, 20));
  search->setAccessibleName(QStringLiteral("搜索"));
  search->setToolTip(QStringLiteral("搜索"));
  city.Search = search;
  // Edge to edge with the search box and its button above and the code row below.
  city.Results =
      MakeList(page, QStringLiteral("超级列表框EX_城市搜索"), QRect(39, 56, 512, 278),
               {QStringLiteral("城市/地区"), QStringLiteral("代码")}, {400, 110}, QStringLiteral("城市搜索结果"));
  MakeLabel(page, QStringLiteral("标签EX6"), QRect(39, 336, 314, 24),
            QStringLiteral("（双击选择）已经选择的城市代码，也可以自定义输入："), 12, false, theme::kTextSecondary);
  city.Code = MakeEdit(page, QStringLiteral("编辑框EX2"), QRect(354, 336, 105, 24), QStringLiteral("城市代码"));
  city.Confirm = MakeButton(page, QStringLiteral("按钮EX7"), QRect(463, 336, 88, 24), QStringLiteral("确认选择"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A spontaneous close comes from the window system. It is ignored and turned into a click on the
  // close button, so the close button's handler decides. A close() from the program is not
  // spontaneous and goes to the base class.
  if (event->spontaneous()) {
    event->ignore();
    form_.Close->click();
    return;
  }
  ui::SkinWindow::closeEvent(event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  ui::SkinWindow::paintEvent(event);
  // The window's own paint comes first in a repaint, its controls after it: the queued call runs once all of
  // them are painted and on the screen.
  SayFirstPainted();
}

void MainWindow::showEvent(QShowEvent* event) {
  ui::SkinWindow::showEvent(event);
  // A second show before any paint starts a second wait; only the first to end says it.
  if (!firstPaintSaid_) QTimer::singleShot(kFirstPaintWaitMs, this, &MainWindow::SayFirstPainted);
}

void MainWindow::SayFirstPainted() {
  // The flag is set before queueing, so later paints and the show timer do nothing more and
  // firstPainted is emitted at most once.
  if (firstPaintSaid_) return;
  firstPaintSaid_ = true;
  // The zero-delay timer runs after the current paint returns to the event loop, so the icon
  // lookup does not hold up the frame.
  QTimer::singleShot(0, this, [this] {
    setWindowIcon(ui::ProgramIcon());
    firstPainted_ = true;
    emit firstPainted();
  });
}

void MainWindow::BringToFront() {
  show();
  // Clears only the minimized flag and adds active, keeping a maximized or full-screen state. The
  // native window is then asked to activate too.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
  if (QWindow* w = windowHandle()) w->requestActivate();
}

}  // namespace nubivex
