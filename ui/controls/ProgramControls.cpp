/*
 * Registers the program's controls with the class factory after InstallAccessibleKeyboard, and
 * unregisters them by the same eight tags; the two tag lists must be kept in step when a control
 * is added.
 */
#include "ui/controls/ProgramControls.h"

#include "ui/controls/AccessibleKeyboard.h"
#include "ui/controls/CoordButtonImage.h"
#include "ui/controls/SAnimImg.h"
#include "ui/controls/SCheckBoxEx.h"
#include "ui/controls/SEditEx.h"
#include "ui/controls/STabCtrl2.h"
#include "ui/kit/ClassFactory.h"
#include "ui/kit/SShellNotifyIcon.h"

void RegisterProgramControls(kit::ClassFactory& factory) {
    InstallAccessibleKeyboard();
    factory.Register<kit::SShellNotifyIcon>();
    factory.Register<CoordButtonImage>();
    factory.Register<STabPage2>();
    factory.Register<STabCtrl2>();
    factory.Register<SAnimImg>();
    factory.Register<SEditEx>();
    factory.Register<SRadioBoxEx>();
    factory.Register<SCheckBoxEx>();
}

void UnregisterProgramControls(kit::ClassFactory& factory) {
    // Only the factory entries are removed here.
    for (const wchar_t* tag :
         {kit::SShellNotifyIcon::kTag, CoordButtonImage::kTag, STabPage2::kTag, STabCtrl2::kTag,
          SAnimImg::kTag, SEditEx::kTag, SRadioBoxEx::kTag, SCheckBoxEx::kTag}) {
        factory.Unregister(tag);
    }
}
