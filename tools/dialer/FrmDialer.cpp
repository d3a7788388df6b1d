// FrmDialer: the dialer window, its settings and its conversation with the modem.
#include "tools/dialer/FrmDialer.h"

#include "common/form_setup.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "tools/dialer/dial_rules.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>

namespace tools::dialer {

using namespace platform::ui;

namespace {

// The settings section that onLoad reads and onUnload writes, with the keys COM, ChkInt, ChkLocal
// and ChkExt.
const QString Section = QStringLiteral("Dial");
// The list order gives the serial port number: entry i is port i + 1, so index 3 selects port 4,
// COM4, when Combo2 is clicked.
const QStringList Ports = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                           QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6")};

// Serial failures after the port is open are passed over: the next step runs.
template <class F> void passingOver(F&& f)
{
    // Only std::exception is caught, so anything else thrown by the call still leaves the handler.
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

FrmDialer::FrmDialer(const common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmDialer"), parent), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    // Sizes and positions are in twips, the unit setClientSize also takes in FrmSample, where it
    // comes from pixelsToTwips. The rows below are 420 apart.
    setClientSize(5520, 3240);
    setCaption(QStringLiteral("إتصـال"));
    setRightToLeft(true);

    const char* captions[] = {"الرقم :", "المفتاح الدولي :", "المفتاح المحلي :", "تحويله :", "مخرج المودم:"};
    // There are five captions, one per row. Row i starts at 285 + 420 i, so the port caption (i =
    // 4) is at 1965, level with Combo2.
    for (int i = 0; i < 5; ++i) {
        Label1[i] = addItem<Label>(QStringLiteral("Label1"), i);
        Label1[i]->move(3840, 285 + i * 420, 1560, 285);
        Label1[i]->setCaption(QString::fromUtf8(captions[i]));
        Label1[i]->setRightToLeft(true);
        Label1[i]->setAlignment(1);
    }
    // Builds one input row: an optional tick box left of the caption, then the text box beside it,
    // both on the same 420 step as the captions.
    auto row = [this](const char* check, const char* text, int i, CheckBox** box, TextBox** edit) {
        if (check) {
            *box = add<CheckBox>(QString::fromLatin1(check));
            (*box)->move(3480, 270 + i * 420, 270, 285);
            (*box)->setRightToLeft(true);
        }
        *edit = add<TextBox>(QString::fromLatin1(text));
        (*edit)->move(1500, 240 + i * 420, 1860, 315);
        (*edit)->setAlignment(0);
    };
    // The number row has no tick box, so the lambda leaves this pointer null and nothing uses it
    // afterwards.
    CheckBox* none = nullptr;
    row(nullptr, "txtNo", 0, &none, &txtNo);
    row("ChkInt", "txtInt", 1, &ChkInt, &txtInt);
    row("ChkLocal", "txtLocal", 2, &ChkLocal, &txtLocal);
    row("ChkExt", "txtExt", 3, &ChkExt, &txtExt);
    // A drop-down list, so the port can only be one of the six entries in Ports.
    Combo2 = add<ComboBox>(QStringLiteral("Combo2"), Container{}, ComboBox::DropDownList);
    Combo2->move(1500, 240 + 4 * 420, 1860, 315);

    DialButton = add<CommandButton>(QStringLiteral("DialButton"));
    DialButton->move(120, 240, 1260, 405);
    DialButton->setCaption(QStringLiteral("إتـصـل"));
    DialButton->setRightToLeft(true);
    DialButton->setDefault(true);
    CancelButton = add<CommandButton>(QStringLiteral("CancelButton"));
    CancelButton->move(120, 765, 1260, 405);
    CancelButton->setCaption(QStringLiteral("إلغاء الأمر"));
    CancelButton->setRightToLeft(true);
    // Cancel is enabled only while DialButton_Click runs, and onQueryUnload relies on that to know
    // a dial is waiting.
    CancelButton->setEnabled(false);
    QuitButton = add<CommandButton>(QStringLiteral("QuitButton"));
    QuitButton->move(120, 1290, 1260, 405);
    QuitButton->setCaption(QStringLiteral("&خروج"));
    QuitButton->setRightToLeft(true);

    Label2 = add<Label>(QStringLiteral("Label2"));
    Label2->move(120, 2400, 5280, 285);
    Label2->setCaption(QStringLiteral("جاري الإتصال الآن . اختر [ إلغاء الأمر ] للتوقف  ."));
    Label2->setRightToLeft(true);
    Label2->setAlignment(2);
    Label2->setVisible(false);
    lblNo = add<Label>(QStringLiteral("lblNo"));
    lblNo->move(120, 2760, 5280, 315);
    lblNo->setAlignment(2);
    lblNo->setForeColor(QColor(0, 0, 160));
    QFont bold = lblNo->font();
    bold.setBold(true);
    lblNo->setFont(bold);
    lblNo->setVisible(false);

    // The port is a child of the window and is not opened here; dial opens and closes it for each
    // call.
    Comm1 = new platform::SerialPort(this);

    // Each tick box enables its text box only while the box reads 1.
    ChkInt->onClick = [this] { tickClicked(ChkInt, txtInt); };
    ChkLocal->onClick = [this] { tickClicked(ChkLocal, txtLocal); };
    ChkExt->onClick = [this] { tickClicked(ChkExt, txtExt); };
    // Sets the port number straight from the selection, index + 1; with no selection the index -1
    // gives port 0. A failure is swallowed.
    Combo2->onClick = [this] { passingOver([&] { Comm1->setCommPort(Combo2->listIndex() + 1); }); };
    DialButton->onClick = [this] { DialButton_Click(); };
    CancelButton->onClick = [this] { CancelButton_Click(); };
    // unload runs onUnload, which saves the choices.
    QuitButton->onClick = [this] { unload(); };
}

void FrmDialer::onLoad()
{
    common::SetUpForm(m_ctx, this);
    const platform::SettingsStore store(m_ctx.iniPath);
    // The list is rebuilt on each load before the saved index is applied, so the index always
    // refers to Ports.
    Combo2->clear();
    for (const QString& port : Ports)
        Combo2->addItem(port);
    Comm1->setInputLen(0);

    // A saved value that is no number fails the opening with a type mismatch.
    const double port =
        platform::CDbl(platform::Variant(store.value(Section, QStringLiteral("COM"), QStringLiteral("0"))));
    // Worked cases: saved 3 gives index 3 (COM4); saved 7 is past the list, so COM1; saved -4
    // gives -1, no port selected; a missing key gives "0", COM1.
    Combo2->setListIndex(port > 5 ? 0 : std::max(-1, int(platform::CInt(platform::Variant(port)))));
    // A missing key gives 1, so the tick boxes start ticked.
    auto saved = [&](const char* key) {
        return platform::CInt(
            platform::Variant(store.value(Section, QString::fromLatin1(key), QStringLiteral("1"))));
    };
    ChkInt->setValue(saved("ChkInt"));
    ChkLocal->setValue(saved("ChkLocal"));
    ChkExt->setValue(saved("ChkExt"));
}

void FrmDialer::tickClicked(CheckBox* box, TextBox* text)
{
    text->setEnabled(box->value() == 1);
}

void FrmDialer::DialButton_Click()
{
    // m_dialling covers the whole span, including the wait inside dial.
    m_dialling = true;
    DialButton->setEnabled(false);
    QuitButton->setEnabled(false);
    CancelButton->setEnabled(true);
    Combo2->setEnabled(false);
    Label2->setVisible(true);
    lblNo->setVisible(true);
    for (CheckBox* b : {ChkInt, ChkLocal, ChkExt})
        b->setEnabled(false);

    // Codes "00966" and "1" ticked, number "4567890" and extension "12" ticked give
    // "0096614567890,,12". Unticked parts are left out, though their text stays in the boxes.
    const QString digits =
        dialledDigits(ChkInt->value() == 1, txtInt->text(), ChkLocal->value() == 1, txtLocal->text(),
                      txtNo->text(), ChkExt->value() == 1, txtExt->text());
    lblNo->setCaption(digits);
    // An empty text passes this check too.
    if (isDialString(digits)) {
        passingOver([&] { CancelButton->setFocus(); });
        // dial returns only once the modem answered, the user cancelled, or the port failed to
        // open.
        dial(digits);
    } else {
        // Nothing is sent: a carriage return or ";" in a number would start commands of its own.
        msgBox(common::GetLangMsg(m_ctx, QStringLiteral("رقم الهاتف يحتوي على رموز غير مسموح بها")),
               vbCritical + common::MsgRtlFlags(m_ctx));
    }

    // The idle state comes back whether the dial ran, was cancelled or was refused for its
    // characters.
    DialButton->setEnabled(true);
    QuitButton->setEnabled(true);
    CancelButton->setEnabled(false);
    Combo2->setEnabled(true);
    for (CheckBox* b : {ChkInt, ChkLocal, ChkExt})
        b->setEnabled(true);
    Label2->setVisible(false);
    lblNo->setVisible(false);
    setCaption(common::GetLangMsg(m_ctx, QStringLiteral("إتصال")));
    m_dialling = false;
}

void FrmDialer::dial(const QString& digits)
{
    const QString command = dialCommand(digits);
    // The line settings go in before the port is opened; a failure here is ignored.
    passingOver([&] { Comm1->setSettings(LineSettings); });
    try {
        // Only a failure to open stops the dial. The user is told, and the port is left alone, so
        // no hang-up is sent.
        Comm1->setPortOpen(true);
    } catch (const std::exception&) {
        msgBox(common::GetLangMsg(m_ctx, QStringLiteral("مخرج المودم الحالي غير متوفر ، حدد مخرج آخر")),
               vbCritical + common::MsgRtlFlags(m_ctx));
        return;
    }
    // Empties the input buffer, so an earlier "OK" cannot end this wait.
    passingOver([&] { Comm1->setInBufferCount(0); });
    passingOver([&] { Comm1->output(command); });

    // The wait has no time limit: it ends when "OK" is anywhere in what came back since the
    // command, or by Cancel. The window stays responsive meanwhile.
    QString received;
    bool answered = false;
    QEventLoop wait;
    // The checker captures these locals by reference. It is cleared below before they go out of
    // scope, so later signals or Cancel clicks cannot reach them.
    m_checkWait = [&] {
        passingOver([&] {
            if (Comm1->inBufferCount() > 0) received += Comm1->input();
        });
        // The cancel flag counts only when no answer has come, and it is reset when used so the
        // next dial starts clear.
        if (received.contains(ModemAnswer)) {
            answered = true;
            wait.quit();
        } else if (m_cancel) {
            m_cancel = false;
            wait.quit();
        }
    };
    const auto connection = connect(Comm1, &platform::SerialPort::received, this, [this] {
        if (m_checkWait) m_checkWait();
    });
    // One check before waiting catches an answer, or a Cancel, that arrived before the connection
    // existed; without it the loop would wait for further input.
    m_checkWait();
    if (!answered) wait.exec();
    // The signal is disconnected before the checker is cleared, and the slot also tests
    // m_checkWait for null.
    disconnect(connection);
    m_checkWait = nullptr;

    if (answered) {
        QApplication::beep();
        msgBox(common::GetLangMsg(m_ctx, QStringLiteral("الرجاء رفع سماعة الهاتف ثم اختر موافق")),
               vbInformation + common::MsgRtlFlags(m_ctx));
    }
    // The hang-up goes out whether the modem answered or the user cancelled, and the port is
    // closed after it.
    passingOver([&] { Comm1->output(HangUpCommand); });
    passingOver([&] { Comm1->setPortOpen(false); });
}

void FrmDialer::CancelButton_Click()
{
    // When no dial is waiting, m_checkWait is null and only this flag is set.
    m_cancel = true;
    CancelButton->setEnabled(false);
    Label2->setVisible(false);
    lblNo->setVisible(false);
    setCaption(common::GetLangMsg(m_ctx, QStringLiteral("إتصال")));
    // Runs the checker at once, so the wait ends without the modem having to send anything more.
    if (m_checkWait) m_checkWait();
}

void FrmDialer::onQueryUnload(bool& cancel, bool)
{
    // A dial is waiting: the request to close cancels it instead.
    if (CancelButton->enabled()) {
        // fireClick runs CancelButton_Click, which ends the wait; DialButton_Click then restores
        // the idle state, and the window stays open until it is closed again.
        CancelButton->fireClick();
        cancel = true;
    }
}

void FrmDialer::onUnload()
{
    platform::SettingsStore store(m_ctx.iniPath);
    // No selection saves -1, which onLoad turns back into no selection.
    store.setValue(Section, QStringLiteral("COM"), QString::number(Combo2->listIndex()));
    store.setValue(Section, QStringLiteral("ChkInt"), QString::number(ChkInt->value()));
    store.setValue(Section, QStringLiteral("ChkLocal"), QString::number(ChkLocal->value()));
    store.setValue(Section, QStringLiteral("ChkExt"), QString::number(ChkExt->value()));
}

void CallPhone(const common::LibraryContext& ctx, const QString& PhoneNum, const QString& vKey1,
               const QString& vKey2)
{
    FrmDialer frm(ctx);
    // Loaded first, so onLoad fills the port list and the ticks before the number and codes go in.
    // The extension is left for the user.
    frm.load();
    frm.txtNo->setText(PhoneNum);
    frm.txtInt->setText(vKey1);
    frm.txtLocal->setText(vKey2);
    frm.showModal();
    // Exit may already have unloaded the window; otherwise unloading here runs onUnload and saves
    // the choices.
    if (frm.isLoaded()) frm.unload();
}

} // namespace tools::dialer
