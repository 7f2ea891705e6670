#pragma once
// The main window's typed form: one struct per page, holding the controls MainWindow builds (the comment after
// each member is the control's form name, its objectName). Code that drives a page gets its struct and holds
// typed pointers; nothing outside MainWindow finds a control by its name. The window owns the controls.
#include <QTimer>

#include "ui/widgets.h"

namespace nubivex {

class TrendChart;

// The pages of 选择夹EX1, by number.
enum class Page {
  Loading = 0,
  Main = 1,
  SevenDay = 2,
  FifteenDay = 3,
  Radar = 4,
  Settings = 5,
  About = 6,
  CityCode = 7
};

// What the window shows around the pages.
struct WindowControls {
  ui::PageControl* Pages;  // 选择夹EX1
  ui::Panel* Marker;       // 画板EX_选择标识: glides to the page button pressed
  ui::Label* ProgramName;  // 标签EX1
  ui::Label* Status;       // 标签EX_提示标签: countdown and refresh state
  ui::Label* Greeting;     // 标签EX_tips
  ui::Button* Close;       // 按钮EX2
  QTimer* RefreshTimer;    // 时钟_刷新数据
};

// Page 1: the current weather.
struct MainPage {
  ui::PictureBox* Weather;   // 图片框_天气状态标识
  ui::Label* City;           // 标签EX_城市名称
  ui::Label* CityCode;       // 标签EX_城市代码
  ui::Label* Sunset;         // 标签EX_今日日落
  ui::Label* Sunrise;        // 标签EX_明日日出
  ui::Button* SevenDay;      // 超级按钮EX1
  ui::Button* FifteenDay;    // 超级按钮EX3
  ui::Label* Updated;        // 标签EX_更新时间
  ui::Label* WeatherText;    // 标签EX_天气状态
  ui::Label* WeatherTextEn;  // 标签EX_天气状态_eng
  ui::Label* TemperatureC;   // 标签EX_天气温度
  ui::Label* TemperatureF;   // 标签EX_天气温度_f
  ui::Label* Humidity;       // 标签EX_天气湿度
  ui::Label* Visibility;     // 标签EX_能见度
  ui::Label* Pressure;       // 标签EX_天气气压
  ui::Label* WindDirection;  // 标签EX_天气风向
  ui::Label* WindSpeed;      // 标签EX_风速
  ui::Label* WindGrade;      // 标签EX_风级
  ui::Label* Alarms;         // 标签EX_气象预警: clickable
};

// Pages 2 and 3: one forecast list each, and a temperature chart of the same days in the list's place.
struct ForecastPage {
  ui::SuperList* List;     // 超级列表框EX_七日 / 超级列表框EX_十五日
  ui::Button* Back;        // 按钮EX5 / 按钮EX8
  TrendChart* Chart;       // 图表EX_七日气温 / 图表EX_十五日气温: hidden while the list shows
  ui::Button* ChartView;   // 按钮EX_七日图表 / 按钮EX_十五日图表: switches between the list and the chart
  ui::Button* Fortnight;   // 按钮EX_七日全部 / 按钮EX_十五日全部: the chart's days, this page's or all fifteen
};

// Page 5: the preferences.
struct SettingsPage {
  ui::SlideSwitch* Autostart;        // 滑动按钮EX_开机自动运行
  ui::SlideSwitch* AutoHide;         // 滑动按钮EX_自动隐藏
  ui::SlideSwitch* NoTrayIcon;       // 滑动按钮EX_不使用托盘图标
  ui::SlideSwitch* TrayTemperature;  // 滑动按钮EX_托盘图标显温度
  ui::SlideSwitch* AutoAlarm;        // 滑动按钮EX_有预警时自动通知
  ui::SlideSwitch* PopupOnTop;       // 滑动按钮EX_预警窗口永远置顶
  ui::SlideSwitch* PopupLight;       // 滑动按钮EX_预警窗口浅色模式
  ui::SlideSwitch* PopupSound;       // 滑动按钮EX_预警窗口放提示音
  ui::SlideSwitch* ForecastChart;    // 滑动按钮EX_默认显示气温图表 (in 分组框EX_预报页面设置)
  ui::EditBox* Interval;             // 编辑框EX3
  ui::Button* SaveInterval;          // 按钮EX9
  ui::RadioButton* ExitQuit;         // 单选框EX_退出_直接退出
  ui::RadioButton* ExitHide;         // 单选框EX_退出_隐藏托盘
  ui::RadioButton* ExitAsk;          // 单选框EX_退出_询问
  // 单选框EX_预警弹出窗口_居中, _左上, _左下, _右上, _右下: indexed by the AlaDin value 0..4.
  ui::RadioButton* PopupPlace[5];
};

// Page 6.
struct AboutPage {
  ui::Label* Version;      // 标签EX4
  ui::Label* ReleaseLink;  // 标签EX17
};

// Page 7: the city code.
struct CityPage {
  ui::EditBox* Words;      // 编辑框EX1
  ui::Button* Search;      // 超级按钮EX2
  ui::SuperList* Results;  // 超级列表框EX_城市搜索
  ui::EditBox* Code;       // 编辑框EX2
  ui::Button* Confirm;     // 按钮EX7
};

}  // namespace nubivex
