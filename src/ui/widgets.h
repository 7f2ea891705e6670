#pragma once
// The controls of the main window. Each keeps its form name as objectName (Name below); the program holds them
// through the typed form MainWindow builds (app/form.h) and drives them through the small property API below
// (Caption, Text, Checked, Picture, Top, CurrentPage). Setting a property from the program never emits a
// user-action signal.
//
// One class per file; this header gathers the whole kit for the form and its users.
#include "ui/button.h"
#include "ui/control.h"
#include "ui/edit_box.h"
#include "ui/group_box.h"
#include "ui/label.h"
#include "ui/page_control.h"
#include "ui/panel.h"
#include "ui/picture_box.h"
#include "ui/radio_button.h"
#include "ui/slide_switch.h"
#include "ui/super_list.h"
