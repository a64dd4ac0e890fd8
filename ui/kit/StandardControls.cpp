/*
 * Registers fourteen control types with the given factory, each through its Register template, so
 * that layouts can create them. A control type not listed here is not registered by this call.
 */
#include "ui/kit/StandardControls.h"

#include "ui/kit/ClassFactory.h"
#include "ui/kit/SButton.h"
#include "ui/kit/SCheckBox.h"
#include "ui/kit/SComboBox.h"
#include "ui/kit/SEdit.h"
#include "ui/kit/SHeaderCtrl.h"
#include "ui/kit/SMCListView.h"
#include "ui/kit/SSliderBar.h"
#include "ui/kit/STabCtrl.h"
#include "ui/kit/SWindow.h"

namespace kit {

void RegisterStandardControls(ClassFactory& factory) {
    factory.Register<SWindow>();
    factory.Register<SStatic>();
    factory.Register<SButton>();
    factory.Register<SImageButton>();
    factory.Register<SCheckBox>();
    factory.Register<SRadioBox>();
    factory.Register<SEdit>();
    factory.Register<SComboBox>();
    factory.Register<SSliderBar>();
    factory.Register<STabCtrl>();
    factory.Register<STabPage>();
    factory.Register<SListView>();
    factory.Register<SMCListView>();
    factory.Register<SHeaderCtrl>();
}

}  // namespace kit
