#pragma once
// The layout and settings of TForm1 and its children, as its window resource gives them.
#include "forms/descriptions.h"

extern const forms::FormDescription kForm1Resource;
extern const forms::ControlDescription kButton1Resource;
extern const forms::ControlDescription kButton2Resource;
extern const forms::ListViewDescription kListView1Resource;
