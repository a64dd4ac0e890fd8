/*
 * Implements PanelFixture's setup and the helpers its tests use. The constructor adds the layout
 * and translator to the gallery folder, makes the app, gives the fake HID platform one keyboard
 * interface and hooks every HID call into the shared log. Set and write calls are also kept as
 * reports with the fake clock's time. It then loads the four tables from the program folder and
 * creates the host, whose event handler sends the reset button to FactoryReset and everything else
 * to the panel. StartPanels opens the keyboard and shows the lighting, then Forget clears what
 * that produced, so tests see only their own calls.
 */
#include "PanelFixture.h"

#include <QFile>

#include "PanelLayout.h"
#include "ui/kit/Text.h"
#include "uires/NamedIds.h"

namespace {

// Only these four kinds get a log name; any other kind gives nullptr and the hook leaves it out of
// the log.
const char* KindName(fakes::HidCall kind) {
    switch (kind) {
        case fakes::HidCall::kOpen:
            return "hid:open";
        case fakes::HidCall::kWrite:
            return "hid:write";
        case fakes::HidCall::kGetFeature:
            return "hid:get";
        case fakes::HidCall::kSetFeature:
            return "hid:set";
        default:
            return nullptr;
    }
}

}  // namespace

int FakeWarnings::Show(const WarningMessage& message) {
    shown.push_back(message);
    // The log entry is prefixed with "warning:" so it can be told apart from the window, key and
    // HID entries sharing the log.
    log_.push_back("warning:" + kit::ToQString(message.text).toStdString());
    return answer;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    // static_cast to uint8_t keeps the low eight bits, so 0x1FF would become 0xFF.
    for (const int value : values) {
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

QStringList Listed(const CallLog& log) {
    QStringList list;
    for (const std::string& entry : log) {
        list << QString::fromStdString(entry);
    }
    return list;
}

std::wstring PanelFixture::KeyboardPath(int interfaceNumber, uint16_t vendor) {
    // Built from the same vendor, product, collection and socket as the fake interface, so
    // DeviceStatus sees the default call name the fixture's keyboard.
    return fakes::MakeHidPath(vendor, kProduct, interfaceNumber, kCollection, L"sock:/kb");
}

PanelFixture::PanelFixture(bool keyboardPresent) {
    // The resources must be in the folder before MakeGalleryApp, which is given the folder.
    folder.AddResource("layout", "panels", "layout/panels.xml", panel_layout::kLayout);
    folder.AddResource("translator", "panel_cn", "translator/panel_cn.xml", panel_layout::kChinese);
    app = MakeGalleryApp(folder);
    app->NamedIds().Set(uires::NamedIds());
    config.vid = kVendor;
    config.pid = kProduct;
    config.interface = kInterface;
    config.subdevice = kCollection;
    if (keyboardPresent) {
        fakes::FakeHidInterface keyboardInterface =
            fakes::MakeHidInterface(kVendor, kProduct, kInterface, kCollection,
                                    {0x06, 0xFF00, 0, 9, 9}, 0x0100, L"sock:/kb");
        // A canned feature answer stored under 0x07 on the fake interface.
        keyboardInterface.featureAnswers[0x07] = Bytes({0x07, 0x01, 0x00, 0, 0, 0, 0, 0});
        hid.AddInterface(keyboardInterface);
    }
    // Every HID call passes here; set and write calls are kept as reports, with output true only
    // for writes.
    hid.SetCallHook([this](const fakes::RecordedHidCall& call) {
        if (const char* name = KindName(call.kind)) {
            log.push_back(name);
        }
        if (call.kind == fakes::HidCall::kSetFeature || call.kind == fakes::HidCall::kWrite) {
            reports.push_back({call.data, clock.NowMs(), call.kind == fakes::HidCall::kWrite});
        }
    });
    // The tables load before the host is created, so the panels show what the files hold.
    const std::wstring dir = folder.ProgramDir().toStdWString() + L"/";
    macros.Load(dir + L"macro.xml");
    records.Load(dir + L"record.xml");
    sideLights.load(dir + L"sidemodel.xml");
    effects.load(dir + L"ledeffect.xml");
    host = std::make_unique<kit::SHostWnd>(L"LAYOUT:panels");
    host->Create();
    host->SetEventHandler([this](kit::Event& event) {
        // The reset button is handled here and never reaches the panel; returning true marks the
        // event as taken.
        if (event.kind == kit::EventKind::Command && event.name == L"btn_restore_factory") {
            reset.RestoreFactory();
            return true;
        }
        return panel.HandleEvent(event);
    });
}

QString PanelFixture::ReadFile(const char* name) const {
    QFile file(folder.ProgramDir() + "/" + name);
    // If the file cannot be opened, readAll gives no bytes and the result is an empty string.
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void PanelFixture::StartPanels() {
    // Controls are found before opening, so the panels can show the keyboard's state and lighting
    // once it is open.
    panel.FindControls(*host);
    status.FindControls(*host);
    keyboard.StampLastCommandTime();
    status.OpenAtStart();
    panel.ShowEffect(true);
    panel.ShowSideLight(true);
    Forget();
}

void PanelFixture::Forget() {
    // Only the log and reports are cleared; the warnings shown, the tables and the clock keep
    // their state.
    log.clear();
    reports.clear();
}
