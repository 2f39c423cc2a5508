#pragma once
// The program's application object: common controls, the forms it creates, and the message loop
// on the program's one thread.
#include "forms/form.h"

#include <memory>
#include <vector>

namespace forms {

class TApplication {
public:
    void Initialize();

    // Creates a form of type T; the first one created is the main form.
    template <class T> void CreateForm(T *&reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form and handles messages until it is destroyed.
    void Run();

    // True gives the main form its own taskbar button. The hidden application window that
    // would otherwise stand for the program there is not offered: this program sets True.
    bool MainFormOnTaskbar = false;

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::vector<std::unique_ptr<TForm>> forms_;
    TForm *mainForm_ = nullptr;
};

extern TApplication Application;

} // namespace forms
