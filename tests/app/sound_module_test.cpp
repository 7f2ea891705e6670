// The sound module as the program opens it: the one built beside the program, and the ones it must refuse
// (the program then stays silent, see alarms/alert_sound.h).
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "alarms/sound_module.h"
#include "../support/files.h"
#include "ui/artwork.h"

namespace nubivex::testing {
namespace {

using alarms::SoundModule;

bool Mapped(const char* name) {
  return test_support::ReadWholeFile("/proc/self/maps").find(name) != std::string::npos;
}

TEST(SoundModule, TheBuiltModuleOpensAndTakesPlayRequestsWithoutAnAudioDevice) {
  const QString path = QStringLiteral(NUBIVEX_SOUND_MODULE_FILE);
  QString error;
  const SoundModule module = SoundModule::Open(path, &error);
  ASSERT_FALSE(module.IsNull()) << error.toStdString();
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // Qt Multimedia comes with the module, not with the program.
  EXPECT_TRUE(Mapped("libQt6Multimedia.so"));
  EXPECT_TRUE(module.Play(ui::kAlertSoundUrl));
  EXPECT_TRUE(module.Play(ui::kAlertSoundUrl));  // a second request while the first may still be loading
  QTest::qWait(200);                             // let the sample load (or fail to, with no device)
  EXPECT_TRUE(module.Play(ui::kAlertSoundUrl));

  // A second opening of the same file is the same module.
  EXPECT_FALSE(SoundModule::Open(path, &error).IsNull()) << error.toStdString();
}

TEST(SoundModule, AMissingOrForeignFileIsRefusedWithWhatHappened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString text = dir.filePath(QStringLiteral("nubivex-sound.so"));
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a shared object\n");
  }
  const QString core = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
  ASSERT_TRUE(QFile::exists(core)) << core.toStdString();
  struct Case {
    const char* what;
    QString path;
    const char* says;
  };
  const Case cases[] = {
      {"no file", dir.filePath(QStringLiteral("missing/nubivex-sound.so")), "no such file"},
      {"a text file", text, ""},
      {"a library without the calls", core, "not a sound module of this program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    const SoundModule module = SoundModule::Open(c.path, &error);
    EXPECT_TRUE(module.IsNull());
    EXPECT_FALSE(module.Play(ui::kAlertSoundUrl));
    EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
  }
}

}  // namespace
}  // namespace nubivex::testing
