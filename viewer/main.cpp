#include "forms/application.h"
#include "viewer/form1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    forms::Application.Initialize();
    forms::Application.MainFormOnTaskbar = true;
    forms::Application.CreateForm(Form1);
    forms::Application.Run();
    return 0;
}
