#include "login/Startup.h"

#include <exception>
#include <memory>

#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/application.h"
#include "platform/ui.h"

int RunImportZelW(const char* programPath) {
    platform::SetApplicationTitleFromPath(programPath);
    std::unique_ptr<Tu_frmLogIn> login;
    std::unique_ptr<TForm1> import;
    try {
        login = std::make_unique<Tu_frmLogIn>();
        login->SetMainForm();
        import = std::make_unique<TForm1>();
    } catch (const std::exception& failure) {
        // A window that cannot be built: nothing is shown but the failure.
        platform::ShowErrorMessage(failure.what());
        return 1;
    }
    platform::Application().Run(login.get());
    // Released in the reverse order of their creation; from here on the
    // trace monitor hands nothing on.
    platform::Application().BeginRelease();
    import.reset();
    login.reset();
    return 0;
}
