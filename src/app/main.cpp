#include <QApplication>

#include "app/main_window.h"
#include "weather/weather_state.h"

int main(int argc, char** argv) {
  nubivex::CreateWeatherState();
  int rc = 0;
  {
    QApplication app(argc, argv);
    nubivex::MainWindow window;
    window.show();
    rc = app.exec();
  }
  nubivex::ReleaseWeatherState();
  return rc;
}
