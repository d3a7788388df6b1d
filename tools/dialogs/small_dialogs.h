// The small dialogs: the yes/no question with its box against asking again, the one-line text
// prompt, and the sample picture window. Each call loads a fresh window and unloads it before it
// returns; the host keeps whatever it wants to remember.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tools::dialogs {

// The yes/no question. Its caption is the application title; Tag "OK" when "نعم" closed it.
class FrmYesNo : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmYesNo(const common::LibraryContext& ctx, QWidget* parent = nullptr);

    platform::ui::PictureBox* Picture1;
    platform::ui::Label* lblMsg;
    platform::ui::CheckBox* Check1;
    platform::ui::CommandButton* OKButton;
    platform::ui::CommandButton* CancelButton;

protected:
    void onLoad() override;

private:
    const common::LibraryContext& m_ctx;
};

// The one-line text prompt. Tag "OK" when "موافق" closed it.
class FrmGetTxt : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmGetTxt(const common::LibraryContext& ctx, QWidget* parent = nullptr);

    platform::ui::TextBox* Text1;
    platform::ui::CommandButton* cmdOK;
    platform::ui::CommandButton* cmdCancel;

protected:
    void onLoad() override;

private:
    const common::LibraryContext& m_ctx;
};

// The sample picture; a click on it closes the window. Shown as designed: centred only.
class FrmSample : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmSample(QWidget* parent = nullptr);

    platform::ui::Image* Image1;

protected:
    void onLoad() override;
};

// 6 for yes, 7 otherwise, 5 more when the box against asking again was ticked (6, 7, 11, 12).
int16_t MsgYesNo(const common::LibraryContext& ctx, const QString& vMsg);

// The text in the box when the user accepted, otherwise vDefault. Read-only shows the text and
// cannot be accepted. The caption is vCaption, or the application title when it is empty or missing.
QString GetText(const common::LibraryContext& ctx, bool vReadOnly, const QString& vDefault,
                const std::optional<QString>& vCaption = std::nullopt);

// Shows the sample picture until the user clicks it or closes the window.
void ShowSample();

} // namespace tools::dialogs
