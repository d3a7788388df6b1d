// Message boxes with the classic button, icon, default-button and right-to-left flags and answers, and
// the process-wide application title they show.
#pragma once

#include <QString>
#include <QStringList>

class QLocale;

namespace platform::ui {

// Flags of msgBox, added together: one button set, one icon, one default button, reading flags.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
    vbMsgBoxRight = 524288,       // text aligned right
    vbMsgBoxRtlReading = 1048576, // right-to-left reading order (buttons laid out from the right)
};

// Answers.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// Shows a message box modally and returns the answer. The title defaults to appTitle(). Esc (or
// closing the box) answers Cancel when there is a Cancel button, OK for vbOKOnly, and is ignored
// otherwise. In test mode the answer comes from the TestDriver queue (see test_driver.h).
int msgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {});

// The captions of the boxes' buttons, by answer (vbOK ... vbNo), for the whole process: the English
// words until the interface language gives others. An empty caption brings the English word back.
void setButtonCaption(int answer, const QString& caption);
QString buttonCaption(int answer);
// The captions of a box's buttons in their order, for its flags.
QStringList buttonCaptions(int buttons);

// Gives Qt's own dialogs and texts (file and folder pickers, print and font dialogs, the context
// menus of text boxes) the language of `locale` from Qt's translation files, replacing the one
// given before; English, or a language whose file is not installed, leaves Qt's own English.
// Answers whether a translation is in use. `folder` overrides where the files are looked for.
bool useQtTranslation(const QLocale& locale, const QString& folder = {});

// The process-wide application title (the title of boxes without their own). It starts as the
// application name.
QString appTitle();
void setAppTitle(const QString& title);

} // namespace platform::ui
