// The kit's layout XML, as any resource folder may hold it: a damaged layout gives a partial
// window that paints, retranslates and builds the same twice, never a crash or an overflow.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/FuzzSupport.h"
#include "ui/controls/ProgramControls.h"
#include "ui/kit/LayoutBuilder.h"
#include "ui/kit/SApplication.h"
#include "ui/kit/SHostWnd.h"

namespace {

// Built once: Qt allows one application object per process.
kit::SApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz-layouts";
    static char* argv[] = {name, nullptr};
    static QApplication* qt = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    static kit::SApplication* app = [] {
        auto* made = new kit::SApplication(VHK_FUZZ_RESOURCES);
        made->LoadUiDef(L"uidef:xml_init");
        made->GetTimeline().SetAutomatic(false);
        RegisterProgramControls(made->Factory());
        return made;
    }();
    (void)qt;
    return *app;
}

// Builds the layout into a fresh window, paints it, and answers how many widgets it holds.
int Build(const pugi::xml_node& root) {
    kit::SApplication& app = App();  // before any widget: Qt needs its application first
    kit::SHostWnd host(L"LAYOUT:fuzz");
    const kit::LayoutBuilder builder(app);
    builder.ApplyAttributes(host, root);
    const int made = builder.CreateChildren(host, root);
    int elements = 0;
    for (const pugi::xml_node& child : root.children()) {
        elements += child.type() == pugi::node_element;
    }
    FUZZ_CHECK(made >= 0 && made <= elements);
    host.resize(200, 120);
    host.OnLanguageChanged();
    host.grab();
    return static_cast<int>(host.findChildren<QWidget*>().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) {
        return 0;
    }
    const pugi::xml_node root = document.document_element();
    FUZZ_CHECK(Build(root) == Build(root));
    return 0;
}
