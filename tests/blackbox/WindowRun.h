#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "profiles/ProfileStore.h"
#include "ui/kit/SApplication.h"
#include "ui/main/CMainDlg.h"

// The main window of a program folder of its own, over the simulator of that folder, set up
// as the program's start-up does.
class WindowRun {
public:
    explicit WindowRun(const std::string& firmware = "1.0");
    ~WindowRun();

    bool Started() const { return started_ && profilesOpen_ && !window->IsDestroyed(); }
    // The reports asked for so far have reached the keyboard (they go out on the writer's
    // thread, paced, after the handler that asked has returned).
    void Settle() const;
    std::vector<blackbox::KeyboardRecord> SetFeaturesAfter(int64_t seq) const;
    // Waits for the start-up lighting and the delayed report; the last record's number.
    int64_t WaitStartedUp() const;
    QString DataFile(const char* name) const;
    std::wstring VersionLabel() const;
    // Answers the next message box with its first or second button.
    static void AnswerNextBox(const wchar_t* button);
    // Presses `key` on the next message box, on the control that has its focus, and tells
    // whether one had it (a box where none has it is closed, which cancels it).
    static void PressOnNextBox(Qt::Key key, bool& pressed);
    // Chooses the item of command `id` in the next pop-up menu, as a user does with the keys,
    // and tells whether it was ticked.
    static void ChooseInNextMenu(int id, bool& ticked);
    // The entries of the next pop-up menu: their texts, "*" before a ticked one, "-" before
    // one that cannot be chosen; chooses the item of command `id`, or none for 0.
    static void ReadNextMenu(int id, QStringList& entries);

    blackbox::ProgramRun run;
    std::unique_ptr<kit::SApplication> app;
    std::unique_ptr<ProfileStore> profiles;
    std::unique_ptr<CMainDlg> window;

private:
    bool started_ = false;
    bool profilesOpen_ = false;
};
