/*
 * Builds the key function dialog's world for a test and drives it without a modal loop. The
 * constructor makes the shipped application in a temporary folder, loads the library from that
 * folder's macro.xml, puts two media keys and two combinations into the configuration, and opens
 * the channel's device while the fake peer serves on a temporary socket path. OpenOn replaces any
 * earlier dialog with a new one, then creates, initialises and shows it. Key passes one driver
 * event through the peer and then delivers what was posted to the dialog, so a test sees the
 * effect when the call returns. AnswerNextMessage answers a message box from a zero-delay timer.
 */
#include "KeyDlgHarness.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "TempVhidRoot.h"
#include "ui/kit/SButton.h"

// peer is declared before channel, so it is built before the channel exists.
KeyDlgHarness::KeyDlgHarness() : peer(TempFilterSocketPath()) {
    app = MakeShippedApp(folder);
    library.Load((folder.ProgramDir() + "/macro.xml").toStdWString());
    config.functionKeys = {{L"Volume up", 0xC00E9, L"", L""}, {L"Mute", 0xC00E2, L"", L""}};
    // "Empty" has no steps, so the dialog also meets a combination with nothing to play.
    config.combinationKeys = {{L"Copy", {{0xE0, 10}, {0x06, 0}}}, {L"Empty", {}}};
    channel.Device().Open();
}

KeyDlgHarness::~KeyDlgHarness() {
    // The dialog was built over the channel, library and configuration, so it goes first, before
    // the monitor stops.
    dialog_.reset();
    channel.StopMonitor();
}

OpenDialog& KeyDlgHarness::Open() {
    return OpenOn(std::nullopt);
}

OpenDialog& KeyDlgHarness::OpenOn(const KeyRecord& record) {
    return OpenOn(std::optional<KeyRecord>(record));
}

OpenDialog& KeyDlgHarness::OpenOn(const std::optional<KeyRecord>& record) {
    // make_unique runs before the assignment, so an earlier dialog is destroyed only after the new
    // one exists.
    dialog_ = std::make_unique<OpenDialog>(nullptr, &keys, library, channel, config, clock);
    if (record) {
        // The assigned function is given before Create, so initialisation sees it.
        dialog_->ShowAssignedFunction(*record);
    }
    dialog_->Create();
    dialog_->OnInitDialog();
    dialog_->show();
    return *dialog_;
}

void KeyDlgHarness::Command(const wchar_t* name) {
    kit::Control* control = dialog_->FindChildByName(name);
    // On failure QVERIFY2 records the failure and returns from this function, so no event is sent.
    QVERIFY2(control, "no such control");
    kit::Event event = control->MakeEvent(kit::EventKind::Command);
    control->FireEvent(event);
}

bool KeyDlgHarness::Key(uint32_t code, bool pressed) {
    // The low three bytes of the code come first, lowest first, then 1 for pressed and 0 for
    // released; 0x70004 pressed gives {0x04, 0x00, 0x07, 1}.
    const std::array<uint8_t, 4> record{
        static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8 & 0xFF),
        static_cast<uint8_t>(code >> 16 & 0xFF), static_cast<uint8_t>(pressed ? 1 : 0)};
    // Fails when the channel is not waiting for a key or the send fails.
    if (!peer.WaitForPendingKey() || !peer.SendKey(record)) {
        return false;
    }
    // The monitor thread asks for the next key only once the observer has posted this one.
    if (!peer.WaitForPendingKey()) {
        return false;
    }
    // Delivers what the observer posted to the dialog, so its handling is done when this returns.
    QApplication::sendPostedEvents(dialog_.get());
    return true;
}

std::string KeyDlgHarness::SavedLibrary() const {
    QFile file(folder.ProgramDir() + "/macro.xml");
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

std::size_t KeyDlgHarness::RequestCount(uint32_t code) const {
    std::size_t count = 0;
    // Counts the requests whose code matches, over everything the peer recorded; zero when none
    // match.
    for (const auto& request : peer.Requests()) {
        count += request.code == code ? 1 : 0;
    }
    return count;
}

void AnswerNextMessage(std::wstring& text, bool mayNotCome) {
    // A zero-delay timer runs once the event loop turns again, so inside the box's modal loop;
    // `text` is held by reference and must outlive that moment.
    QTimer::singleShot(0, [&text, mayNotCome] {
        auto* box = dynamic_cast<kit::SHostDialog*>(QApplication::activeModalWidget());
        // With mayNotCome, a missing box or a box without msgtext ends the answer quietly.
        if (mayNotCome && (!box || !box->FindChildByName(L"msgtext"))) {
            return;
        }
        QVERIFY2(box, "no message box");
        kit::Control* message = box->FindChildByName(L"msgtext");
        text = message ? message->GetWindowText() : L"<no text>";
        // The first button is clicked as the OK answer, which closes the box.
        box->FindChildByName2<kit::SButton>(L"button1st")->click();
    });
}
