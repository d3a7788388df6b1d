// Message boxes, the input box and the application title, with the test driver's answers in test mode.
#include "message_box.h"
#include "input_box.h"

#include "form.h"
#include "test_driver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {

// The title stays null until setAppTitle runs. appTitle checks for null, not for emptiness, to
// fall back to the application name.
QString& titleStore()
{
    static QString title;
    return title;
}

// A box is parented to whatever runs a modal loop, so it stays above a modal form or another box.
// Otherwise it goes to the last shown form that is still visible, or to nothing.
QWidget* boxParent()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return Form::activeForm();
}

// Pairs the Qt button shown with the classic answer msgBox returns for it.
struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int answer;
};

// The low three bits choose the set, in the order the buttons are added and counted for the
// default button. For example, 36 (vbYesNo + vbQuestion) gives 36 & 7 = 4, which is Yes then No.
// Values 6 and 7 fall to OK alone.
QList<ButtonSpec> buttonsOf(int style)
{
    switch (style & 7) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {
            {QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

// Process-wide caption overrides keyed by answer; a missing key means the English word is used.
QHash<int, QString>& captionStore()
{
    static QHash<int, QString> captions;
    return captions;
}

QString englishCaption(int answer)
{
    switch (answer) {
    case vbOK:
        return QStringLiteral("OK");
    case vbCancel:
        return QStringLiteral("Cancel");
    case vbAbort:
        return QStringLiteral("Abort");
    case vbRetry:
        return QStringLiteral("Retry");
    case vbIgnore:
        return QStringLiteral("Ignore");
    case vbYes:
        return QStringLiteral("Yes");
    case vbNo:
        return QStringLiteral("No");
    default:
        return {};
    }
}

} // namespace

void setButtonCaption(int answer, const QString& caption)
{
    if (caption.isEmpty())
        captionStore().remove(answer);
    else
        captionStore().insert(answer, caption);
}

// An unknown answer with no override gives an empty caption.
QString buttonCaption(int answer)
{
    return captionStore().value(answer, englishCaption(answer));
}

QStringList buttonCaptions(int buttons)
{
    QStringList captions;
    for (const ButtonSpec& s : buttonsOf(buttons))
        captions << buttonCaption(s.answer);
    return captions;
}

// The current translator is kept when the same locale is asked for again without a folder. Any
// other call removes and deletes it before trying the new one, so an English request or a failed
// load leaves Qt's English rather than the previous language.
bool useQtTranslation(const QLocale& locale, const QString& folder)
{
    // One translator for the process; it moves with the interface language.
    static QPointer<QTranslator> installed;
    static QString installedName;
    if (installed && installedName == locale.name() && folder.isEmpty()) return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return false;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // QTranslator tries qtbase_ plus the locale name and its shorter forms in the folder, for
    // example qtbase_ar_EG and then qtbase_ar.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), from)) {
        delete translator;
        return false;
    }
    // A right-to-left translation would turn the whole application right to left; the windows
    // set their own directions, so the application keeps the one it has and only Qt's texts change.
    QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
    QCoreApplication::installTranslator(translator);
    installed = translator;
    // When a folder is given the name is not remembered, so the next call reloads even for the
    // same locale.
    installedName = folder.isEmpty() ? locale.name() : QString();
    return true;
}

QString appTitle()
{
    if (titleStore().isNull()) return QCoreApplication::applicationName();
    return titleStore();
}

void setAppTitle(const QString& title)
{
    // A null argument becomes an empty but non-null title, so the application-name fallback does
    // not come back.
    titleStore() = title.isNull() ? QStringLiteral("") : title;
}

int msgBox(const QString& prompt, int buttons, const QString& title)
{
    // The record is filled before the test-mode check so the driver sees the same captions and
    // title a real box would show.
    ShownBox box;
    box.prompt = prompt;
    box.buttons = buttons;
    box.buttonCaptions = buttonCaptions(buttons);
    box.title = title.isEmpty() ? appTitle() : title;
    if (TestDriver::testMode()) return TestDriver::answerMessageBox(box);

    QMessageBox mb(boxParent());
    mb.setWindowTitle(box.title);
    mb.setText(prompt);
    mb.setTextFormat(Qt::PlainText);
    // Bits 0x70 choose the icon. 48 gives Warning, while combinations such as 80 match no case and
    // show no icon.
    switch (buttons & 0x70) {
    case vbCritical:
        mb.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        mb.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        mb.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        mb.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    if (buttons & vbMsgBoxRtlReading) mb.setLayoutDirection(Qt::RightToLeft);
    // The text label is found by Qt's internal object name; if it is not found, the alignment
    // stays as Qt sets it. AlignAbsolute keeps right meaning right even when the box is laid out
    // right to left.
    if (auto* label = mb.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAlignment(((buttons & vbMsgBoxRight) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                            Qt::AlignVCenter);
    const QList<ButtonSpec> specs = buttonsOf(buttons);
    QHash<QAbstractButton*, int> answers;
    for (const ButtonSpec& s : specs) {
        QAbstractButton* b = mb.addButton(s.button);
        b->setText(buttonCaption(s.answer));
        answers.insert(b, s.answer);
    }
    // Bits 8 and 9 give the default index, clamped to the last button. For example, vbYesNo +
    // vbDefaultButton3 = 516 gives min(1, 2) = 1, which is the No button.
    const int defaultIndex = qMin(int(specs.size()) - 1, (buttons & 0x300) >> 8);
    mb.setDefaultButton(specs[defaultIndex].button);
    // Esc answers Cancel where there is one, OK on an OK-only box, and nothing otherwise.
    for (const ButtonSpec& s : specs)
        if (s.answer == vbCancel || (specs.size() == 1 && s.answer == vbOK))
            mb.setEscapeButton(mb.button(s.button));
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    // clickedButton is null when the box was closed without a button, and the answers map holds
    // only the buttons added here.
    if (clicked && answers.contains(clicked)) return answers.value(clicked);
    // Closed without a button (by the window system): the answer that agrees to nothing.
    switch (buttons & 7) {
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNo:
        return vbNo;
    case vbOKOnly:
        return vbOK;
    default:
        return vbCancel;
    }
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* ok)
{
    ShownBox box;
    box.kind = ShownBox::Kind::InputBox;
    box.prompt = prompt;
    box.title = title.isEmpty() ? appTitle() : title;
    box.defaultText = defaultText;
    if (TestDriver::testMode()) return TestDriver::answerInputBox(box, ok);

    QInputDialog dialog(boxParent());
    dialog.setWindowTitle(box.title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOkButtonText(buttonCaption(vbOK));
    dialog.setCancelButtonText(buttonCaption(vbCancel));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // ok is optional. A cancel returns a null string, so a caller that must tell a cancel from an
    // accepted empty text has to pass ok.
    if (ok) *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

} // namespace platform::ui
