// FrmDialer: the telephone dialer, which dials a number with the modem on a serial port, tells the
// user to lift the handset and hangs the modem up; its choices are kept under section "Dial".
#pragma once

#include "common/context.h"
#include "platform/sys/serial_port.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <array>
#include <functional>

namespace tools::dialer {

// Idle: Dial, Exit, the port list and the tick boxes enabled, Cancel disabled, the dialling texts
// hidden. Dialling: from the Dial button until the modem answered (message, hang-up), Cancel or a
// close request (hang-up, no message), or at once when the port cannot be opened.
class FrmDialer : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmDialer(const common::LibraryContext& ctx, QWidget* parent = nullptr);

    std::array<platform::ui::Label*, 5> Label1; // the row captions, Label1(0) to Label1(4)
    platform::ui::TextBox* txtNo;
    platform::ui::CheckBox* ChkInt;
    platform::ui::TextBox* txtInt;
    platform::ui::CheckBox* ChkLocal;
    platform::ui::TextBox* txtLocal;
    platform::ui::CheckBox* ChkExt;
    platform::ui::TextBox* txtExt;
    platform::ui::ComboBox* Combo2;
    platform::ui::CommandButton* DialButton;
    platform::ui::CommandButton* CancelButton;
    platform::ui::CommandButton* QuitButton;
    platform::ui::Label* Label2;
    platform::ui::Label* lblNo;
    platform::SerialPort* Comm1;

    // True from the Dial button until the dial's steps end.
    bool dialling() const { return m_dialling; }

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, bool closing) override;
    void onUnload() override;

private:
    void DialButton_Click();
    void CancelButton_Click();
    void dial(const QString& digits);
    void tickClicked(platform::ui::CheckBox* box, platform::ui::TextBox* text);

    const common::LibraryContext& m_ctx;
    bool m_cancel = false;
    bool m_dialling = false;
    // Set while the dial waits for the modem: looks at the input and the cancel flag.
    std::function<void()> m_checkWait;
};

// Loads the dialer (a saved "Dial" value that is no number raises error 13 here, and nothing is
// shown), fills in the number and the two codes, and shows it modally.
void CallPhone(const common::LibraryContext& ctx, const QString& PhoneNum, const QString& vKey1,
               const QString& vKey2);

} // namespace tools::dialer
