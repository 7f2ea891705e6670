#pragma once
// A main window with its program logic on a settings file in a temporary folder, against a weather service on
// 127.0.0.1 (or a dead port). Message boxes are answered by the test.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program.h"
#include "ui/message_box.h"
#include "ui/widgets.h"

namespace nubivex::testing {

struct Shown {
  QString text;
  int style;
  QString title;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("xdg")));
    // The last known weather is cached per user: each test has its own, never the person's running the tests.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath("cache")));
    ui::SetMessageBoxResponder([this](const QString& text, int style, const QString& title) {
      boxes_.push_back({text, style, title});
      return answer_;
    });
  }
  void TearDown() override {
    program_.reset();
    window_.reset();
    ui::SetMessageBoxResponder(nullptr);
  }

  std::string SettingsPath() const { return dir_.filePath("NubivexConfig.ini").toStdString(); }

  void WriteSettings(const std::string& text) {
    QFile f(QString::fromStdString(SettingsPath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }

  std::string SettingsText() const {
    QFile f(QString::fromStdString(SettingsPath()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
  }

  // Key=value lines of one section, in file order, spaces around '=' ignored.
  std::vector<std::pair<std::string, std::string>> SectionLines(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> out;
    bool inside = false;
    for (const QString& raw : QString::fromStdString(SettingsText()).split('\n')) {
      const QString line = raw.trimmed();
      if (line.startsWith('[')) {
        inside = line == QString::fromStdString("[" + section + "]");
        continue;
      }
      const int eq = line.indexOf('=');
      if (inside && eq > 0) out.emplace_back(line.left(eq).trimmed().toStdString(), line.mid(eq + 1).trimmed().toStdString());
    }
    return out;
  }

  void Start(ServiceHosts hosts, int hour = 10) {
    window_ = std::make_unique<MainWindow>();
    ProgramOptions options;
    options.settingsPath = SettingsPath();
    options.hosts = std::move(hosts);
    options.quit = [this] { ++quits_; };
    options.clock = [this] { return QDateTime(QDate(2026, 12, 12), QTime(hour_, 30)); };
    if (fakeSleepClocks_) {
      options.wallSeconds = [this] { return wallSeconds_; };
      options.steadySeconds = [this] { return steadySeconds_; };
    }
    hour_ = hour;
    program_ = std::make_unique<Program>(*window_, options);
    program_->Tray().SetHostAvailable(trayHost_);
    firstPainted_ = false;
    QObject::connect(window_.get(), &MainWindow::firstPainted, [this] { firstPainted_ = true; });
    program_->MainWindowCreated();
  }

  // The window's first paint, after which the start-up tray icon comes (at most kFirstPaintWaitMs after the
  // first show when no paint comes).
  bool WaitForFirstPaint() {
    return QTest::qWaitFor([this] { return firstPainted_; }, MainWindow::kFirstPaintWaitMs + 5000);
  }

  static ServiceHosts DeadService() {
    // Port 1 on loopback: nothing listens, the connection is refused at once.
    return ServiceHosts{"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"};
  }

  bool WaitForRefresh(int timeoutMs = 20000) {
    QSignalSpy spy(program_.get(), &Program::refreshFinished);
    return spy.wait(timeoutMs);
  }

  // The settings page is built when first shown: opened as the program does, through the window.
  void OpenSettingsPage() { window_->ShowPage(Page::Settings); }

  template <typename T>
  T* Control(const char* name) const {
    return window_->findChild<T*>(QString::fromUtf8(name));
  }
  QString Caption(const char* label) const { return Control<ui::Label>(label)->Caption(); }
  bool Checked(const char* name) const {
    if (auto* s = Control<ui::SlideSwitch>(name)) return s->Checked();
    return Control<ui::RadioButton>(name)->Checked();
  }

  QTemporaryDir dir_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Program> program_;
  std::vector<Shown> boxes_;
  int answer_ = 0;
  int hour_ = 10;
  // With fakeSleepClocks_ set before Start, the sleep check reads these instead of the system's clocks.
  bool fakeSleepClocks_ = false;
  std::int64_t wallSeconds_ = 0;
  std::int64_t steadySeconds_ = 0;
  int quits_ = 0;
  bool firstPainted_ = false;
  // Set before Start to decide whether the desktop has a notification area; empty: ask the (offscreen) desktop.
  std::optional<bool> trayHost_;
};

}  // namespace nubivex::testing
