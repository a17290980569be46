#include "login/Startup.h"

#include "import/U_frmImportZel.h"
#include "login/Main.h"
#include "platform/application.h"
#include "platform/ui.h"

int RunImportZelW(const char* programPath) {
    platform::SetApplicationTitleFromPath(programPath);
    auto* login = new Tu_frmLogIn;
    login->SetMainForm();
    auto* import = new TForm1;
    platform::Application().Run(login);
    platform::Application().BeginRelease();
    delete import;
    delete login;
    return 0;
}
