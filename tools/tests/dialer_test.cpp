// The telephone dialer against a modem played by a pseudo-terminal: the dial command for the
// ticked codes, the wait for "OK", Cancel and a close request during the wait, a port that cannot
// be opened, the "Dial" settings, a number that is no dial string, and pictures of the window.
#include "tools/dialer/FrmDialer.h"
#include "tools/dialer/dial_rules.h"

#include "platform/sys/tests/pty_modem.h"
#include "small_windows_fixture.h"

#include <QTimer>

using namespace toolstest;
using namespace tools::dialer;
namespace ui = platform::ui;

namespace {

const QString Dial = QStringLiteral("Dial");
const QString LiftHandset = QStringLiteral("الرجاء رفع سماعة الهاتف ثم اختر موافق");
const QString PortMissing = QStringLiteral("مخرج المودم الحالي غير متوفر ، حدد مخرج آخر");
// Added to the expected button style of every box the dialer shows.
constexpr int DialerRtl = 0x180000;

// Port 1 is mapped to the pseudo-terminal modem and ports 2 to 6 to paths that do not exist, so
// the port chosen in the window decides whether the open succeeds.
class DialerTest : public SmallWindowsTest
{
protected:
    void SetUp() override
    {
        SmallWindowsTest::SetUp();
        // Without a working pseudo-terminal no dial can be checked, so the test stops here.
        ASSERT_TRUE(modem.ok());
        platform::setSerialPortDevice(1, modem.device());
        // Nothing behind the others: opening them fails.
        for (int n = 2; n <= 6; ++n)
            platform::setSerialPortDevice(n, product.file(QStringLiteral("no-such-tty%1").arg(n)));
    }
    void TearDown() override
    {
        // All six mappings are cleared so the next test starts without them.
        for (int n = 1; n <= 6; ++n)
            platform::setSerialPortDevice(n, {});
        SmallWindowsTest::TearDown();
    }
    // Opens the dialer and runs `act` on it while it is shown; Exit closes it afterwards unless
    // `act` closed it.
    void callPhone(const std::function<void(FrmDialer&)>& act,
                   const QString& number = QStringLiteral("5551234"),
                   const QString& key1 = QStringLiteral("00966"), const QString& key2 = QStringLiteral("11"))
    {
        // The handler must be registered before CallPhone, which shows the window modally and does
        // not return until it is closed.
        ui::TestDriver::onModal(QStringLiteral("FrmDialer"), [&](ui::Form& f) {
            auto& w = static_cast<FrmDialer&>(f);
            act(w);
            if (w.isVisible()) w.QuitButton->fireClick();
        });
        tools.CallPhone(number, key1, key2);
        // Zero pending modals means the handler was used, so the window really appeared.
        EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
    }
    // The modem answers the dial command with "OK" in two pieces, a moment apart.
    void answerOkInTwoPieces()
    {
        // onHeard runs after the modem receives bytes; it answers only once a whole dial command
        // has arrived and before any hang-up, so the "ATH" that follows gets no second answer.
        modem.onHeard = [](testkit::PtyModem& m) {
            if (!m.heard().startsWith("ATDT") || !m.heard().endsWith("\r") || m.heard().contains("ATH"))
                return;
            // Sending "OK" in two pieces 50 ms apart means the dialer has to join separate reads
            // before it can recognise the answer.
            m.say("\r\nO");
            QTimer::singleShot(50, [&m] { m.say("K\r\n"); });
        };
    }
    // The state expected whenever no dial is under way: Dial, Quit and the port list enabled,
    // Cancel disabled, the dialling labels hidden and the port closed.
    static void expectIdle(FrmDialer& w)
    {
        EXPECT_FALSE(w.dialling());
        EXPECT_TRUE(w.DialButton->enabled());
        EXPECT_TRUE(w.QuitButton->enabled());
        EXPECT_TRUE(w.Combo2->enabled());
        EXPECT_FALSE(w.CancelButton->enabled());
        EXPECT_FALSE(w.Label2->visible());
        EXPECT_FALSE(w.lblNo->visible());
        for (ui::CheckBox* b : {w.ChkInt, w.ChkLocal, w.ChkExt})
            EXPECT_TRUE(b->enabled());
        EXPECT_FALSE(w.Comm1->portOpen());
    }

    testkit::PtyModem modem;
};

} // namespace

TEST(DialRules, DialledDigitsAndDialStrings)
{
    // The ticked codes are joined in the order international, local, number; a ticked extension
    // follows after ",," (for example all ticked gives "ILN,,E"), and an unticked number-less call
    // with only the international code ticked gives "00966".
    EXPECT_EQ(dialledDigits(true, "I", true, "L", "N", true, "E"), QStringLiteral("ILN,,E"));
    EXPECT_EQ(dialledDigits(false, "I", false, "L", "N", false, "E"), QStringLiteral("N"));
    EXPECT_EQ(dialledDigits(true, "00966", false, "11", "", false, "7"), QStringLiteral("00966"));
    EXPECT_EQ(dialCommand(QStringLiteral("123")), QStringLiteral("ATDT123;\r"));
    // Digits, spaces, brackets, hyphens, commas, * # + and W or P in either case pass, and so does
    // the empty text.
    for (const char* good : {"", "0096611 555-1234", "(011) 555,,12", "*70#", "+966W5P1", "9w5p"})
        EXPECT_TRUE(isDialString(QString::fromLatin1(good))) << good;
    // Carriage return, line feed, ';', AT command letters, '.', and digits outside ASCII are all
    // refused.
    for (const char* bad : {"555\rATZ", "555;ATH", "555AT&F", "12.5", "555\n", "٥٥٥"})
        EXPECT_FALSE(isDialString(QString::fromUtf8(bad))) << bad;
}

TEST_F(DialerTest, DialsTheTickedCodesAndHangsUpAfterTheAnswer)
{
    answerOkInTwoPieces();
    QByteArray heardAtMessage;
    // The box handler records what the modem had heard at that moment, which proves the hang-up is
    // sent only after the box is answered.
    ui::TestDriver::setMessageBoxHandler([&](const ui::ShownBox&) {
        heardAtMessage = modem.heard();
        return int(ui::vbOK);
    });
    callPhone([&](FrmDialer& w) {
        EXPECT_EQ(w.txtNo->text(), QStringLiteral("5551234"));
        EXPECT_EQ(w.txtInt->text(), QStringLiteral("00966"));
        EXPECT_EQ(w.txtLocal->text(), QStringLiteral("11"));
        EXPECT_EQ(w.Combo2->text(), QStringLiteral("COM1"));
        expectIdle(w);
        w.txtExt->setText(QStringLiteral("77"));
        w.DialButton->fireClick(); // returns when the dial's steps have ended
        expectIdle(w);
        EXPECT_EQ(w.caption(), QStringLiteral("إتصال"));
    });
    modem.hearAll();
    // The four parts trace into one command: 00966 + 11 + 5551234, then ",," and the extension 77,
    // closed by ";\r".
    EXPECT_EQ(heardAtMessage, QByteArray("ATDT00966115551234,,77;\r"));
    EXPECT_EQ(modem.heard(), QByteArray("ATDT00966115551234,,77;\rATH\r"));
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, LiftHandset);
    EXPECT_EQ(ui::TestDriver::lastShown().buttons, ui::vbInformation + DialerRtl);
}

// Unticking a box disables its text box, and its code is left out even when text was typed into
// it.
TEST_F(DialerTest, WithNoBoxTickedOnlyTheNumberIsDialled)
{
    answerOkInTwoPieces();
    ui::TestDriver::queueAnswer(ui::vbOK);
    callPhone([&](FrmDialer& w) {
        for (ui::CheckBox* b : {w.ChkInt, w.ChkLocal, w.ChkExt})
            b->setValue(0);
        EXPECT_FALSE(w.txtInt->enabled());
        EXPECT_FALSE(w.txtLocal->enabled());
        EXPECT_FALSE(w.txtExt->enabled());
        w.txtExt->setText(QStringLiteral("77"));
        w.DialButton->fireClick();
    });
    modem.hearAll();
    EXPECT_EQ(modem.heard(), QByteArray("ATDT5551234;\rATH\r"));
    // The queued OK was taken, so the lift-handset box was still shown after the bare number was
    // dialled.
    EXPECT_EQ(ui::TestDriver::pendingAnswers(), 0);
}

TEST_F(DialerTest, CancelDuringTheWaitHangsUpWithoutAMessage)
{
    // No answer is set up here, so the dialer keeps waiting until Cancel is clicked from inside
    // onHeard.
    callPhone([&](FrmDialer& w) {
        bool sawDialling = false;
        modem.onHeard = [&](testkit::PtyModem& m) {
            if (!m.heard().endsWith(";\r")) return;
            // During the wait only Cancel is enabled and lblNo shows the dialled digits, without
            // an extension because ChkExt was unticked.
            sawDialling = w.dialling() && w.CancelButton->enabled() && !w.DialButton->enabled() &&
                          !w.QuitButton->enabled() && !w.Combo2->enabled() && w.Label2->visible() &&
                          w.lblNo->caption() == QStringLiteral("00966115551234");
            w.CancelButton->fireClick();
        };
        w.ChkExt->setValue(0);
        w.DialButton->fireClick();
        EXPECT_TRUE(sawDialling);
        expectIdle(w);
    });
    modem.hearAll();
    EXPECT_EQ(modem.heard(), QByteArray("ATDT00966115551234;\rATH\r"));
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST_F(DialerTest, ACloseDuringTheWaitActsAsCancelAndASecondCloseSucceeds)
{
    // The flag starts true, so the test fails if onHeard never ran.
    bool closedWhileWaiting = true;
    callPhone([&](FrmDialer& w) {
        modem.onHeard = [&](testkit::PtyModem& m) {
            if (!m.heard().endsWith(";\r")) return;
            // A close request during the wait does not close the window; it stops the wait as
            // Cancel would.
            w.close();
            closedWhileWaiting = !w.isVisible();
        };
        w.DialButton->fireClick();
        EXPECT_TRUE(w.isVisible());
        expectIdle(w);
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_FALSE(closedWhileWaiting);
    modem.hearAll();
    EXPECT_TRUE(modem.heard().endsWith(";\rATH\r")) << modem.heard().toStdString();
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST_F(DialerTest, APortThatCannotBeOpenedSendsNothing)
{
    ui::TestDriver::queueAnswer(ui::vbOK);
    callPhone([&](FrmDialer& w) {
        // List index 1 selects port 2, which is mapped to a path that does not exist.
        w.Combo2->setListIndex(1);
        EXPECT_EQ(w.Comm1->commPort(), 2);
        w.DialButton->fireClick();
        expectIdle(w);
    });
    modem.hearAll();
    EXPECT_TRUE(modem.heard().isEmpty());
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, PortMissing);
    EXPECT_EQ(ui::TestDriver::lastShown().buttons, ui::vbCritical + DialerRtl);
}

TEST_F(DialerTest, ANumberThatIsNoDialStringIsRefusedAndNothingIsSent)
{
    ui::TestDriver::queueAnswer(ui::vbOK);
    // Both the number and a code are checked: a carriage return in the number, or "AT&F" as the
    // international code, each give one refusal box and send nothing.
    callPhone([&](FrmDialer& w) { w.DialButton->fireClick(); }, QStringLiteral("555;\rATZ"));
    ui::TestDriver::queueAnswer(ui::vbOK);
    callPhone([&](FrmDialer& w) { w.DialButton->fireClick(); }, QStringLiteral("555"),
              QStringLiteral("AT&F"));
    modem.hearAll();
    EXPECT_TRUE(modem.heard().isEmpty());
    ASSERT_EQ(ui::TestDriver::shown().size(), 2);
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("رقم الهاتف يحتوي على رموز غير مسموح بها"));
    EXPECT_EQ(ui::TestDriver::lastShown().buttons, ui::vbCritical + DialerRtl);
}

TEST_F(DialerTest, TheDialSettingsSurviveTheWindow)
{
    callPhone([&](FrmDialer& w) {
        w.Combo2->setListIndex(5);
        w.ChkLocal->setValue(0);
    });
    // COM stores the list index, so index 5 is saved as "5" and restored as COM6; the check boxes
    // are saved as 1 or 0.
    EXPECT_EQ(setting(Dial, QStringLiteral("COM")), QStringLiteral("5"));
    EXPECT_EQ(setting(Dial, QStringLiteral("ChkInt")), QStringLiteral("1"));
    EXPECT_EQ(setting(Dial, QStringLiteral("ChkLocal")), QStringLiteral("0"));
    EXPECT_EQ(setting(Dial, QStringLiteral("ChkExt")), QStringLiteral("1"));

    callPhone([&](FrmDialer& w) {
        EXPECT_EQ(w.Combo2->text(), QStringLiteral("COM6"));
        EXPECT_EQ(w.Comm1->commPort(), 6);
        // Saved unticked: the box stays unticked and its text box enabled until it is clicked.
        EXPECT_EQ(w.ChkLocal->value(), 0);
        EXPECT_TRUE(w.txtLocal->enabled());
        EXPECT_EQ(w.ChkInt->value(), 1);
        EXPECT_TRUE(w.txtInt->enabled());
    });

    // A stored index with no matching entry falls back to COM1 and port 1.
    setSetting(Dial, QStringLiteral("COM"), QStringLiteral("9"));
    answerOkInTwoPieces();
    ui::TestDriver::queueAnswer(ui::vbOK);
    callPhone([&](FrmDialer& w) {
        EXPECT_EQ(w.Combo2->text(), QStringLiteral("COM1"));
        EXPECT_EQ(w.Comm1->commPort(), 1);
        w.DialButton->fireClick();
    });
    modem.hearAll();
    // The local code saved unticked is not dialled.
    EXPECT_EQ(modem.heard(), QByteArray("ATDT009665551234,,;\rATH\r"));
}

TEST_F(DialerTest, ASavedValueThatIsNoNumberFailsTheCallBeforeAnyWindow)
{
    for (const char* key : {"COM", "ChkInt", "ChkLocal", "ChkExt"}) {
        SCOPED_TRACE(key);
        // The section is emptied on each pass so that only one value is unreadable at a time.
        platform::SettingsStore(SettingsName).removeSection(Dial);
        setSetting(Dial, QString::fromLatin1(key), QStringLiteral("x"));
        ui::ExpectUiFailures guard;
        // An unreadable saved value makes CallPhone fail with error 13 before the window opens.
        EXPECT_EQ(testkit::errorOf([&] { tools.CallPhone("1", "2", "3"); }), 13);
        EXPECT_TRUE(guard.failures().isEmpty()); // no window was shown
    }
}

TEST_F(DialerTest, EnglishAndPictures)
{
    // The same dial is run in each language, and a picture of the window is saved both idle and
    // while dialling.
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        callPhone([&](FrmDialer& w) {
            if (lang == QLatin1String("E")) {
                EXPECT_EQ(w.caption(), QStringLiteral("Call"));
                EXPECT_EQ(w.DialButton->caption(), QStringLiteral("Dial"));
                EXPECT_EQ(w.Label1[0]->caption(), QStringLiteral("Number :"));
                EXPECT_FALSE(w.rightToLeft());
                EXPECT_GT(w.DialButton->left(), w.txtNo->left()); // the buttons on the right
            }
            expectLaidOut(w);
            savePicture(w, lang + QStringLiteral("_idle"));
            // The dialling picture is taken while the wait is under way; Cancel then ends the wait
            // so callPhone can close the window.
            modem.onHeard = [&](testkit::PtyModem& m) {
                if (!m.heard().endsWith(";\r")) return;
                savePicture(w, lang + QStringLiteral("_dialling"));
                w.CancelButton->fireClick();
            };
            w.DialButton->fireClick();
        });
    }
}
