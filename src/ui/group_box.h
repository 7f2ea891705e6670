#pragma once
#include <QGroupBox>
#include <QString>
#include <QWidget>

namespace nubivex::ui {

// A titled frame around a group of controls (radio buttons in one box exclude each other); its title is its
// accessible name.
class GroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(const QString& title = {}, QWidget* parent = nullptr);
};

}  // namespace nubivex::ui
