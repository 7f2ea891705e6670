#pragma once
// The program's only main window and its typed form. MainWindow builds every control once (four pages on first
// use, see SevenDay), gives each its form name (objectName and accessible description, for the end-to-end tests
// and screen readers) and hands the controls out as one struct per page. Program code holds these typed pointers
// and never looks a control up by its name, so a misspelt control is a compile error. The window owns the
// controls; the pointers stay valid as long as the window lives. Program logic (start-up, refresh, forecasts,
// search, preferences) lives elsewhere.
#include <QTimer>

#include <functional>

#include "app/form.h"
#include "ui/skin_window.h"
#include "ui/widgets.h"

namespace nubivex {

class MainWindow : public ui::SkinWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 777;
  static constexpr int kHeight = 430;
  static constexpr int kPageCount = 8;
  // What the main page shows before the first refresh: the form's captions and picture.
  static constexpr const char* kNoValueCaption = "Null";
  static constexpr int kFirstPaintWaitMs = 1000;

  explicit MainWindow(QWidget* parent = nullptr);
  // Shows the window and brings it to the front (a second copy of the program asks for this).
  void BringToFront();
  // Shows the page, building it first if it is one of those built on first use and not built yet.
  void ShowPage(Page page);

  const WindowControls& Controls() const { return form_; }
  const MainPage& Main() const { return main_; }
  // The forecast pages, the city code page and the settings page are built when first shown or first asked for
  // here, not with the window: many runs never open them. The forecast and city lists are the largest controls
  // of the form (about 0.3 MiB each while they exist); the settings page's many switches and radios and its
  // group boxes' fonts cost several milliseconds of the start. pageBuilt tells when.
  const ForecastPage& SevenDay();
  const ForecastPage& FifteenDay();
  const CityPage& City();
  const SettingsPage& Settings();
  // Whether the page's controls exist (always, but for the pages built on first use).
  bool Built(Page page) const;
  // Runs `wire` once the page's controls exist: at once when the page is built, else right after it is built
  // (pageBuilt). Nothing runs after `context` is gone. What drives a page built on first use wires it so.
  void WhenBuilt(Page page, QObject* context, std::function<void()> wire);
  // Whether firstPainted has been emitted.
  bool FirstPainted() const { return firstPainted_; }
  const AboutPage& About() const { return about_; }

  ui::PageControl* Pages() const { return form_.Pages; }
  ui::Panel* Marker() const { return form_.Marker; }
  QTimer* RefreshTimer() const { return form_.RefreshTimer; }

 signals:
  // A page built on first use (see SevenDay) has just been built; its controls exist from now on.
  void pageBuilt(Page page);
  // Once, after the window's first paint has reached the screen (or kFirstPaintWaitMs after its first show when
  // no paint comes, as on a desktop that keeps it unexposed). The window has its icon from then on. What the
  // first look does not need waits for this, so that it does not hold up that paint: the icon is looked up in
  // the icon theme and decoded in every size, some 4 ms of the start.
  void firstPainted();

 protected:
  // A close asked by the desktop (Alt+F4, the task bar's menu) does what the close button 按钮EX2 does, so
  // the configured exit behaviour applies; a close asked by the program itself just closes.
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildWindowControls();
  void BuildLoadingPage(QWidget* page);
  void BuildMainPage(QWidget* page);
  // `days` ("七日", "十五日") names the page's chart and its two buttons: 图表EX_七日气温, 按钮EX_七日图表 (list or
  // chart), 按钮EX_七日全部 (the page's days or all fifteen).
  ForecastPage BuildForecastPage(QWidget* page, const QString& listName, QRect listRect, const QString& labelName,
                                 QRect labelRect, const QString& labelText, const QString& backName,
                                 const QString& days);
  // Styled as it is built, as the other pages built on first use are: the page exists only once it is wanted.
  void BuildSettingsPage(QWidget* page);
  void BuildAboutPage(QWidget* page);
  void BuildCityPage(QWidget* page);
  // Builds the page if it is one of those built on first use and not built yet.
  void EnsureBuilt(Page page);
  // The end of building a page on first use: shows its controls (made after the window was shown, they would
  // stay hidden) and says so.
  void PageBuilt(Page page);
  // A page button: the marker glides from where it is now to the button, and the page changes at once.
  void ConnectPageButton(ui::Button* button, Page page);
  // Queues firstPainted, once.
  void SayFirstPainted();

  WindowControls form_{};
  MainPage main_{};
  ForecastPage sevenDay_{};
  ForecastPage fifteenDay_{};
  SettingsPage settings_{};
  AboutPage about_{};
  CityPage city_{};
  bool firstPaintSaid_ = false;
  bool firstPainted_ = false;
};

}  // namespace nubivex
