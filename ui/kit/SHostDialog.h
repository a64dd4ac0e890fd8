#pragma once

#include "ui/kit/SHostWnd.h"

class QEventLoop;

namespace kit {

// A host window run modally until EndDialog. The first end request of a run fixes its result;
// closing the window or pressing Escape is the kit's cancel.
class SHostDialog : public SHostWnd {
public:
    static constexpr const wchar_t* kTag = L"hostdialog";
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit SHostDialog(std::wstring layout, QWidget* parent = nullptr);

    // Builds the window (once), calls OnInitDialog, shows it modally and answers its result.
    int DoModal(QWidget* owner = nullptr);
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int GetResult() const { return result_; }

    // Commands of controls whose id is kOk or kCancel end the dialog with that id.
    bool OnEvent(Event& event) override;

protected:
    // After the layout is built, before the dialog shows.
    virtual void OnInitDialog() {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RunModalLoop();

    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    int result_ = kCancel;
};

}  // namespace kit
