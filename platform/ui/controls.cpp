// The standard control kinds over Qt widgets.
#include "controls.h"

#include "form.h"
#include "twips.h"

#include "platform/core/error.h"
#include "platform/ui/event_guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QValidator>

namespace platform::ui {

namespace {

// Maps the alignment codes (0 left, 1 right, 2 centre) to Qt flags. AlignAbsolute keeps left and
// right fixed on screen, so a right-to-left widget does not swap them. Any code other than 1 or 2
// falls to the default and reads as left.
Qt::Alignment horizontal(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

// Raises error 380 for an out-of-range argument. Every range check in this file that has no error
// of its own ends here.
[[noreturn]] void invalidValue()
{
    throw Error(380, QStringLiteral("Invalid property value"));
}

// A label shows "&x" as an underlined x; there is no buddy to jump to, so show the plain text.
QString withoutMnemonic(const QString& caption)
{
    // Each "&&" becomes one "&", and each single "&" is dropped along with its mnemonic role. For
    // example, "Save && &Exit" becomes "Save & Exit", and a trailing lone "&" simply disappears.
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += QLatin1Char('&'), ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

// The drop-down list opens in a window of its own, which would take the application's direction:
// it takes the box's, so that a right-to-left box lists its entries right to left.
class DirectedComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // The popup's window gets the box's direction again before every showing, so a change of
        // the box's direction after the first opening still reaches the list.
        view()->window()->setLayoutDirection(layoutDirection());
        QComboBox::showPopup();
    }
};

} // namespace

// --- Label ---

Label::Label(const ControlInit& init) : Control(init, QStringLiteral("Label"))
{
    // The caption is kept in a dynamic property because the text shown can differ from it:
    // mnemonics are removed, line breaks are normalised, isolates may be added and the text may be
    // elided. Reading Caption gives back exactly what was set.
    m_label = new QLabel(containerWidget());
    m_label->setWordWrap(true);
    m_label->setProperty("caption", QString());
    // A QLabel has no click signal of its own, so Click and DblClick come from mouse release and
    // double click.
    setClickFromMouse(true);
    setWidget(m_label);
    // Runs after setWidget() so that the stored alignment and direction reach the new label.
    applyAlignment();
}

QString Label::caption() const
{
    return m_label->property("caption").toString();
}

void Label::setCaption(const QString& caption)
{
    m_label->setProperty("caption", caption);
    showCaption();
}

void Label::showCaption()
{
    // A carriage return and line feed are one line break, as the classic label drew them; a
    // carriage return left in the text is laid out as a character of its own and pushes a
    // right-aligned line past the label's edge.
    QString shown = withoutMnemonic(caption());
    // "\r\n" is replaced before any lone "\r". In the other order, "a\r\nb" would become "a\n\nb",
    // two breaks instead of one.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    // An isolate lays the whole caption out as one left-to-right run, whatever the label's
    // direction.
    if (m_leftToRightText) shown = QChar(0x2066) + shown + QChar(0x2069); // LRI ... PDI
    if (m_elide != Qt::ElideNone)
        shown = m_label->fontMetrics().elidedText(shown, m_elide, m_label->contentsRect().width());
    m_label->setText(shown);
}

void Label::setLeftToRightText(bool on)
{
    m_leftToRightText = on;
    showCaption();
}

void Label::setElide(Qt::TextElideMode mode)
{
    m_elide = mode;
    // Elision cuts a single line, so word wrap is switched off while it is active.
    if (mode != Qt::ElideNone) m_label->setWordWrap(false);
    showCaption();
}

bool Label::filterEvent(QObject* watched, QEvent* event)
{
    // Resize and font changes alter the room for an elided caption, so it is computed again.
    // Returning false lets the label still handle the event.
    if (m_elide != Qt::ElideNone && watched == m_label &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        showCaption();
    return false;
}

void Label::applyAlignment()
{
    // Label text always hangs from the top edge; only the horizontal part follows the Alignment
    // property.
    m_label->setAlignment(horizontal(m_alignment) | Qt::AlignTop);
}

void Label::setWordWrap(bool on)
{
    m_label->setWordWrap(on);
}

void Label::setBackStyle(int style)
{
    // BackStyle 1 (opaque) fills the background; any other value leaves the label transparent.
    m_label->setAutoFillBackground(style == 1);
}

void Label::setBorderStyle(int style)
{
    // BorderStyle 1 draws a box; every other value draws no frame.
    m_label->setFrameShape(style == 1 ? QFrame::Box : QFrame::NoFrame);
}

// --- CommandButton ---

CommandButton::CommandButton(const ControlInit& init) : Control(init, QStringLiteral("CommandButton"))
{
    m_button = new QPushButton(containerWidget());
    // The form decides which button Enter presses (the Default button, or the focused one).
    m_button->setAutoDefault(false);
    // The button's own clicked signal is the Click event, whether a mouse, a key or animateClick()
    // pressed it.
    connect(m_button, &QPushButton::clicked, this, [this] { fireClick(); });
    setWidget(m_button);
}

QString CommandButton::caption() const
{
    return m_button->text();
}

void CommandButton::setCaption(const QString& caption)
{
    m_button->setText(caption);
}

void CommandButton::setDefault(bool on)
{
    // At most one button per form is the default. Turning one on clears the flag and the widget
    // state on every other CommandButton of the form.
    if (on)
        for (Control* c : form()->controls())
            if (auto* b = qobject_cast<CommandButton*>(c); b && b != this)
                b->m_default = false, b->m_button->setDefault(false);
    m_default = on;
    m_button->setDefault(on);
}

void CommandButton::setCancel(bool on)
{
    // Only one Cancel button per form: the others lose their flag. Nothing is changed on any
    // widget here.
    if (on)
        for (Control* c : form()->controls())
            if (auto* b = qobject_cast<CommandButton*>(c); b && b != this) b->m_cancel = false;
    m_cancel = on;
}

void CommandButton::setPicture(const QPixmap& picture)
{
    m_button->setIcon(QIcon(picture));
    // The icon is shown at the picture's own pixel size, not at the style's default icon size.
    m_button->setIconSize(picture.size());
}

// --- CheckBox ---

CheckBox::CheckBox(const ControlInit& init) : Control(init, QStringLiteral("CheckBox"))
{
    m_box = new QCheckBox(containerWidget());
    // Value changes from code raise Click too, as they did.
    connect(m_box, &QCheckBox::stateChanged, this, [this] { fireClick(); });
    setWidget(m_box);
}

QString CheckBox::caption() const
{
    return m_box->text();
}

void CheckBox::setCaption(const QString& caption)
{
    m_box->setText(caption);
}

int CheckBox::value() const
{
    // Maps Qt's check states to the classic values: 0 unchecked, 1 checked, 2 grey.
    switch (m_box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value)
{
    // Only 0, 1 and 2 are allowed; anything else raises 380.
    if (value < 0 || value > 2) invalidValue();
    // Value 2 needs a tristate box, which is switched on here. It stays on after the value goes
    // back to 0 or 1.
    if (value == 2) m_box->setTristate(true);
    m_box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::applyAlignment()
{
    // The box stands at the reading start, whatever the alignment says: mirroring a window swaps
    // the alignments, and the box must still come before its caption.
    m_box->setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// --- OptionButton ---

OptionButton::OptionButton(const ControlInit& init) : Control(init, QStringLiteral("OptionButton"))
{
    m_radio = new QRadioButton(containerWidget());
    // toggled fires for the button turned off as well as the one turned on. Only the one turned on
    // raises Click, so one choice gives one Click.
    connect(m_radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on) fireClick();
    });
    setWidget(m_radio);
}

QString OptionButton::caption() const
{
    return m_radio->text();
}

void OptionButton::setCaption(const QString& caption)
{
    m_radio->setText(caption);
}

bool OptionButton::value() const
{
    return m_radio->isChecked();
}

void OptionButton::setValue(bool on)
{
    m_radio->setChecked(on);
}

void OptionButton::applyAlignment()
{
    // The radio sits at the reading start, exactly as the check box does.
    m_radio->setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// --- Frame ---

Frame::Frame(const ControlInit& init) : Control(init, QStringLiteral("Frame"))
{
    m_box = new QGroupBox(containerWidget());
    setClickFromMouse(true);
    setWidget(m_box);
}

QString Frame::caption() const
{
    return m_box->title();
}

void Frame::setCaption(const QString& caption)
{
    m_box->setTitle(caption);
}

void Frame::applyAlignment()
{
    // The frame's title follows the right-to-left flag, not the Alignment property. It is
    // absolute, so Qt does not mirror it a second time.
    m_box->setAlignment((m_rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
}

QWidget* Frame::childArea(int) const
{
    // Controls placed in a Frame are parented straight to the group box. Their Left and Top count
    // from its corner.
    return m_box;
}

void Frame::setBorderStyle(int style)
{
    // BorderStyle 0 gives a flat group box with no raised border.
    m_box->setFlat(style == 0);
}

// --- TextBox ---

namespace {

// The line edit cuts a text at its maximum length in UTF-16 units, which can keep the first half of a
// character outside the basic plane (an emoji at the limit) and store it as U+FFFD. A half left
// alone is dropped, so that a character is kept whole or not at all.
class WholeCharacters : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& text, int& pos) const override
    {
        // Scans the text in UTF-16 units. A high surrogate followed by a low one is a whole
        // character and is skipped as a pair. Any other surrogate is removed, and the caret moves
        // back if it stood after it. For example, with "ab" plus a lone high surrogate and the
        // caret at 3, the text becomes "ab" and the caret 2.
        for (qsizetype i = 0; i < text.size();) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                i += 2;
            } else if (text.at(i).isSurrogate()) {
                text.remove(i, 1);
                if (pos > i) --pos;
            } else {
                ++i;
            }
        }
        // Always Acceptable: the validator only repairs, it never rejects input.
        return Acceptable;
    }
};

} // namespace

TextBox::TextBox(const ControlInit& init, bool multiLine) : Control(init, QStringLiteral("TextBox"))
{
    // Exactly one of m_edit and m_multi is created. Every member below tests m_edit to pick the
    // widget.
    if (multiLine) {
        m_multi = new QPlainTextEdit(containerWidget());
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (onChange) runEventHandler([&] { onChange(); });
        });
        setWidget(m_multi);
    } else {
        m_edit = new QLineEdit(containerWidget());
        connect(m_edit, &QLineEdit::textChanged, this, [this] {
            if (onChange) runEventHandler([&] { onChange(); });
        });
        setWidget(m_edit);
    }
    applyAlignment();
}

QString TextBox::text() const
{
    return m_edit ? m_edit->text() : m_multi->toPlainText();
}

void TextBox::setText(const QString& text)
{
    if (m_edit)
        m_edit->setText(text);
    else
        m_multi->setPlainText(text);
}

void TextBox::applyAlignment()
{
    // A right-to-left box starts its text, and its caret, at the right: left justification there
    // is the reading start. Right and centre are the same in both directions.
    const Qt::Alignment h =
        m_alignment == 0 && m_rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : horizontal(m_alignment);
    // Only the single-line edit takes the alignment here.
    if (m_edit) m_edit->setAlignment(h | Qt::AlignVCenter);
}

bool TextBox::locked() const
{
    return m_edit ? m_edit->isReadOnly() : m_multi->isReadOnly();
}

void TextBox::setLocked(bool on)
{
    if (m_edit)
        m_edit->setReadOnly(on);
    else
        m_multi->setReadOnly(on);
}

void TextBox::setMaxLength(int length)
{
    if (!m_edit) return;
    // The validator is installed once, on the first MaxLength, and replaced on no later call.
    if (!m_edit->validator()) m_edit->setValidator(new WholeCharacters(m_edit));
    // A length of 0 or less means no classic limit and is stored as 32767 characters.
    m_edit->setMaxLength(length > 0 ? length : 32767);
}

void TextBox::setPasswordChar(const QString& ch)
{
    // Any non-empty PasswordChar switches the line edit to password echo; an empty one shows the
    // text again.
    if (m_edit) m_edit->setEchoMode(ch.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

int TextBox::selStart() const
{
    // With nothing selected, SelStart is the caret position. With a selection, it is the
    // selection's start.
    if (m_edit) return m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    return m_multi->textCursor().selectionStart();
}

void TextBox::setSelStart(int start)
{
    if (m_edit) {
        // Setting SelStart clears any selection, so the text box holds just a caret at the new
        // place.
        m_edit->deselect();
        m_edit->setCursorPosition(start);
    } else {
        QTextCursor c = m_multi->textCursor();
        c.setPosition(start);
        m_multi->setTextCursor(c);
    }
}

int TextBox::selLength() const
{
    // Lengths are counted in UTF-16 units, the same units that SelStart and MaxLength use.
    if (m_edit) return int(m_edit->selectedText().size());
    return int(m_multi->textCursor().selectedText().size());
}

void TextBox::setSelLength(int length)
{
    // The selection starts at the current SelStart. Setting SelStart and then SelLength selects a
    // range, as in the classic order.
    const int start = selStart();
    if (m_edit) {
        m_edit->setSelection(start, length);
    } else {
        QTextCursor c = m_multi->textCursor();
        c.setPosition(start);
        // The anchor goes to start and the position to start + length, so that part of the text is
        // selected.
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        m_multi->setTextCursor(c);
    }
}

QString TextBox::selText() const
{
    return m_edit ? m_edit->selectedText() : m_multi->textCursor().selectedText();
}

void TextBox::selectAll()
{
    if (m_edit)
        m_edit->selectAll();
    else
        m_multi->selectAll();
}

// --- MaskEdBox ---

MaskEdBox::MaskEdBox(const ControlInit& init) : Control(init, QStringLiteral("MaskEdBox"))
{
    m_edit = new QLineEdit(containerWidget());
    // The change signal follows every text change, typed or set from code, mask literals included.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        if (onChange) runEventHandler([&] { onChange(); });
    });
    setWidget(m_edit);
}

QString MaskEdBox::text() const
{
    // The display text shows the mask: literals and '_' in each blank position. ClipText below
    // gives the text without the blanks.
    return m_edit->displayText();
}

void MaskEdBox::setText(const QString& text)
{
    m_edit->setText(text);
}

void MaskEdBox::setMask(const QString& mask)
{
    // "#" digit, "?" letter, "A" letter or digit, "&"/"a" any character; the rest is literal.
    QString qt;
    // Translates the classic mask into a Qt input mask. "#" and "9" become "0" (digit), "?"
    // becomes "a" (letter), "A" becomes "n" (letter or digit), and "&", "a" and "C" become "x"
    // (any character). These Qt forms allow a position to be left blank.
    for (QChar ch : mask) {
        switch (ch.unicode()) {
        case '#':
        case '9':
            qt += QLatin1Char('0');
            break;
        case '?':
            qt += QLatin1Char('a');
            break;
        case 'A':
            qt += QLatin1Char('n');
            break;
        case '&':
        case 'a':
        case 'C':
            qt += QLatin1Char('x');
            break;
        default:
            // A literal that is a Qt mask letter or sign gets a backslash so that Qt keeps it
            // literal. For example, "N#" becomes "\N0". Signs such as "-" or "(" pass through
            // unchanged.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;").contains(ch)) qt += QLatin1Char('\\');
            qt += ch;
        }
    }
    m_mask = mask;
    // ";_" makes '_' the blank character. An empty mask removes the input mask altogether.
    m_edit->setInputMask(mask.isEmpty() ? QString() : qt + QStringLiteral(";_"));
}

QString MaskEdBox::clipText() const
{
    return m_edit->text();
}

// --- ComboBox ---

ComboBox::ComboBox(const ControlInit& init, Style style) : Control(init, QStringLiteral("ComboBox"))
{
    m_combo = new DirectedComboBox(containerWidget());
    // Only the DropDownList style has no edit field.
    m_combo->setEditable(style != DropDownList);
    // NoInsert keeps Enter in the edit field from adding the typed text as a new entry.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 means the choice was cleared. That raises no Click; only choosing an entry
        // does.
        if (i >= 0) fireClick();
    });
    if (m_combo->isEditable())
        connect(m_combo, &QComboBox::editTextChanged, this, [this] {
            if (onChange) runEventHandler([&] { onChange(); });
        });
    setWidget(m_combo);
}

QString ComboBox::text() const
{
    return m_combo->currentText();
}

void ComboBox::setText(const QString& text)
{
    if (m_combo->isEditable()) {
        m_combo->setEditText(text);
        return;
    }
    // MatchFixedString compares without regard to case. A list-only box can take only the text of
    // an existing entry; any other text raises 383.
    const int i = m_combo->findText(text, Qt::MatchFixedString);
    if (i < 0) throw Error(383, QStringLiteral("'Text' property is read-only"));
    m_combo->setCurrentIndex(i);
}

void ComboBox::addItem(const QString& text, int index)
{
    // Index -1 or below appends. An index above the count raises 380, and an index equal to the
    // count also appends.
    if (index > m_combo->count()) invalidValue();
    const bool wasEmpty = m_combo->count() == 0;
    const QString edit = m_combo->isEditable() ? m_combo->currentText() : QString();
    {
        // Qt chooses the first entry of an empty box; the classic box stays without a choice.
        QSignalBlocker block(m_combo);
        // m_newIndex keeps where the entry went, e.g. 3 when appended to a box of three entries.
        m_newIndex = index < 0 ? m_combo->count() : index;
        // Every new entry starts with item data 0.
        m_combo->insertItem(m_newIndex, text, QVariant::fromValue<qlonglong>(0));
        if (wasEmpty) {
            // With signals blocked, this de-selection raises neither Click nor Change. An editable
            // box keeps the text it had before the first entry was added.
            m_combo->setCurrentIndex(-1);
            if (m_combo->isEditable()) m_combo->setEditText(edit);
        }
    }
}

void ComboBox::removeItem(int index)
{
    if (index < 0 || index >= m_combo->count()) invalidValue();
    QSignalBlocker block(m_combo);
    const QString edit = m_combo->currentText();
    // Removing the chosen entry leaves the box with no choice. An editable box keeps the text that
    // was shown.
    const bool wasCurrent = index == m_combo->currentIndex();
    m_combo->removeItem(index);
    if (wasCurrent) {
        m_combo->setCurrentIndex(-1);
        if (m_combo->isEditable()) m_combo->setEditText(edit);
    }
}

void ComboBox::clear()
{
    QSignalBlocker block(m_combo);
    m_combo->clear();
    // No entry has been added since the box was cleared, so the new-index record is reset to -1.
    m_newIndex = -1;
}

int ComboBox::listCount() const
{
    return m_combo->count();
}

QString ComboBox::list(int index) const
{
    // Qt's itemText() returns an empty string for an index out of range, so this read raises
    // nothing.
    return m_combo->itemText(index);
}

void ComboBox::setList(int index, const QString& text)
{
    if (index < 0 || index >= m_combo->count()) invalidValue();
    m_combo->setItemText(index, text);
}

long ComboBox::itemData(int index) const
{
    if (index < 0 || index >= m_combo->count()) invalidValue();
    // Item data is stored as a 64-bit number and read back as long.
    return long(m_combo->itemData(index).toLongLong());
}

void ComboBox::setItemData(int index, long data)
{
    if (index < 0 || index >= m_combo->count()) invalidValue();
    m_combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

int ComboBox::listIndex() const
{
    return m_combo->currentIndex();
}

void ComboBox::setListIndex(int index)
{
    // Index -1 clears the choice; anything below -1 or at or past the count raises 380.
    if (index < -1 || index >= m_combo->count()) invalidValue();
    m_combo->setCurrentIndex(index);
}

// --- ListBox ---

ListBox::ListBox(const ControlInit& init, bool multiSelect, bool checkBoxes)
    : Control(init, QStringLiteral("ListBox")), m_checkBoxes(checkBoxes)
{
    m_list = new QListWidget(containerWidget());
    // MultiSelection toggles each row on click, with no need for Ctrl.
    m_list->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection
                                         : QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, as when the list is cleared, raises no Click.
        if (row >= 0) fireClick();
    });
    setWidget(m_list);
}

QString ListBox::text() const
{
    QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

void ListBox::addItem(const QString& text, int index)
{
    if (index > m_list->count()) invalidValue();
    auto* item = new QListWidgetItem(text);
    // Item data lives under Qt::UserRole and starts at 0.
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(0));
    if (m_checkBoxes) {
        // In a check-box list, each entry gets its own unchecked box, and Selected reads those
        // boxes.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_newIndex = index < 0 ? m_list->count() : index;
    // Inserting raises no Click, even when Qt moves the current row.
    QSignalBlocker block(m_list);
    m_list->insertItem(m_newIndex, item);
}

void ListBox::removeItem(int index)
{
    if (index < 0 || index >= m_list->count()) invalidValue();
    QSignalBlocker block(m_list);
    // takeItem() hands the item over to the caller, and deleting it frees it.
    delete m_list->takeItem(index);
}

void ListBox::clear()
{
    QSignalBlocker block(m_list);
    m_list->clear();
    m_newIndex = -1;
}

int ListBox::listCount() const
{
    return m_list->count();
}

QString ListBox::list(int index) const
{
    // Reading past the ends gives an empty string rather than an error, unlike setList().
    QListWidgetItem* item = m_list->item(index);
    return item ? item->text() : QString();
}

void ListBox::setList(int index, const QString& text)
{
    if (index < 0 || index >= m_list->count()) invalidValue();
    m_list->item(index)->setText(text);
}

long ListBox::itemData(int index) const
{
    if (index < 0 || index >= m_list->count()) invalidValue();
    return long(m_list->item(index)->data(Qt::UserRole).toLongLong());
}

void ListBox::setItemData(int index, long data)
{
    if (index < 0 || index >= m_list->count()) invalidValue();
    m_list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

int ListBox::listIndex() const
{
    return m_list->currentRow();
}

void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= m_list->count()) invalidValue();
    m_list->setCurrentRow(index);
}

bool ListBox::selected(int index) const
{
    if (index < 0 || index >= m_list->count()) invalidValue();
    QListWidgetItem* item = m_list->item(index);
    // In a check-box list, Selected means checked; otherwise it means selected in the view.
    return m_checkBoxes ? item->checkState() == Qt::Checked : item->isSelected();
}

void ListBox::setSelected(int index, bool on)
{
    if (index < 0 || index >= m_list->count()) invalidValue();
    QListWidgetItem* item = m_list->item(index);
    if (m_checkBoxes)
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    else
        item->setSelected(on);
}

int ListBox::selCount() const
{
    int n = 0;
    // Counts the entries for which selected() is true, so a check-box list counts its ticks.
    for (int i = 0; i < m_list->count(); ++i)
        n += selected(i) ? 1 : 0;
    return n;
}

int ListBox::topIndex() const
{
    // The item under viewport point (1, 1) is the first visible row. An empty or scrolled-out view
    // gives 0.
    QListWidgetItem* item = m_list->itemAt(1, 1);
    return item ? m_list->row(item) : 0;
}

void ListBox::setTopIndex(int index)
{
    // An index with no item is ignored.
    if (QListWidgetItem* item = m_list->item(index))
        m_list->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// --- PictureBox ---

class PictureFrame : public QFrame
{
public:
    // The frame draws the pixmap through a pointer to its PictureBox's member, so it must not
    // outlive that PictureBox.
    PictureFrame(QWidget* parent, const QPixmap* picture) : QFrame(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (!m_picture->isNull()) {
            QPainter p(this);
            // The picture is drawn unscaled at the inner corner, inside the sunken border.
            p.drawPixmap(contentsRect().topLeft(), *m_picture);
        }
    }

private:
    const QPixmap* m_picture;
};

PictureBox::PictureBox(const ControlInit& init) : Control(init, QStringLiteral("PictureBox"))
{
    // The frame gets the address of m_picture. setPicture() only swaps the pixmap and asks for a
    // repaint.
    m_frame = new PictureFrame(containerWidget(), &m_picture);
    m_frame->setFrameShape(QFrame::Panel);
    m_frame->setFrameShadow(QFrame::Sunken);
    setClickFromMouse(true);
    setWidget(m_frame);
}

QWidget* PictureBox::childArea(int) const
{
    // Child controls are parented to the frame itself.
    return m_frame;
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    m_frame->update();
}

void PictureBox::setBorderStyle(int style)
{
    // BorderStyle 0 removes the frame; any other value gives the panel.
    m_frame->setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::Panel);
}

double PictureBox::scaleWidth() const
{
    // ScaleWidth and ScaleHeight are the interior of the picture box, without its border, given in
    // twips.
    return pixelsToTwips(m_frame->contentsRect().width());
}

double PictureBox::scaleHeight() const
{
    return pixelsToTwips(m_frame->contentsRect().height());
}

// --- Image ---

Image::Image(const ControlInit& init) : Control(init, QStringLiteral("Image"))
{
    m_label = new QLabel(containerWidget());
    // Absolute top-left: a right-to-left container does not move the picture to the right.
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
    setClickFromMouse(true);
    setWidget(m_label);
}

void Image::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    m_label->setPixmap(picture);
}

void Image::setStretch(bool on)
{
    m_stretch = on;
    // Stretch scales the picture to the control's size; without it the picture keeps its own size.
    m_label->setScaledContents(on);
}

// --- Shape ---

class ShapeWidget : public QWidget
{
public:
    ShapeWidget(QWidget* parent, Shape* shape) : QWidget(parent), m_shape(shape)
    {
        // A shape takes no mouse input; clicks go through to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Shapes 0 and 1 (rectangle and square) are drawn without antialiasing. Circles, ovals and
        // rounded shapes are drawn with it.
        p.setRenderHint(QPainter::Antialiasing, m_shape->m_shape >= 2);
        const int bw = m_shape->m_borderWidth;
        // The rectangle is inset by half the pen width so that the stroke stays inside the widget.
        // For example, with width 4 it is inset 2 on top and left and 2.5 on right and bottom.
        QRectF r = QRectF(rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0 - 0.5, -bw / 2.0 - 0.5);
        // Shapes 1, 3 and 5 are the square forms. They use the shorter side and are centred in the
        // rectangle.
        if (m_shape->m_shape == 1 || m_shape->m_shape == 3 || m_shape->m_shape == 5) {
            const double side = qMin(r.width(), r.height());
            r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        }
        // BackStyle 1 fills the whole widget with the back colour before the outline is drawn.
        if (m_shape->m_backStyle == 1) p.fillRect(rect(), m_shape->m_back);
        p.setPen(QPen(m_shape->m_borderColor, bw));
        // FillStyle 0 fills with FillColor; every other style leaves the inside unfilled.
        p.setBrush(m_shape->m_fillStyle == 0 ? QBrush(m_shape->m_fillColor) : QBrush(Qt::NoBrush));
        switch (m_shape->m_shape) {
        case 2:
        case 3:
            p.drawEllipse(r);
            break;
        case 4:
        case 5:
            // The corner radii are an eighth of each side.
            p.drawRoundedRect(r, r.width() / 8, r.height() / 8);
            break;
        default:
            p.drawRect(r);
        }
    }

private:
    Shape* m_shape;
};

Shape::Shape(const ControlInit& init) : Control(init, QStringLiteral("Shape"))
{
    // The widget paints straight from this Shape's members. Each setter below only stores a value
    // and repaints.
    setWidget(new ShapeWidget(containerWidget(), this));
}

void Shape::setShape(int shape)
{
    // Only shapes 0 to 5 are allowed.
    if (shape < 0 || shape > 5) invalidValue();
    m_shape = shape;
    widget()->update();
}

void Shape::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    widget()->update();
}

void Shape::setBorderWidth(int pixels)
{
    // Widths below 1 pixel are raised to 1.
    m_borderWidth = qMax(1, pixels);
    widget()->update();
}

void Shape::setFillColor(const QColor& color)
{
    m_fillColor = color;
    widget()->update();
}

void Shape::setFillStyle(int style)
{
    m_fillStyle = style;
    widget()->update();
}

void Shape::setBackStyle(int style)
{
    m_backStyle = style;
    widget()->update();
}

// --- Line ---

class LineWidget : public QWidget
{
public:
    LineWidget(QWidget* parent, Line* line) : QWidget(parent), m_line(line)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(m_line->m_color, m_line->m_borderWidth));
        // The endpoints are container pixels. Subtracting the widget's own position turns them
        // into widget coordinates.
        const QPoint origin = pos();
        p.drawLine(QPoint(twipsToPixels(m_line->m_x1), twipsToPixels(m_line->m_y1)) - origin,
                   QPoint(twipsToPixels(m_line->m_x2), twipsToPixels(m_line->m_y2)) - origin);
    }

private:
    Line* m_line;
};

Line::Line(const ControlInit& init) : Control(init, QStringLiteral("Line"))
{
    setWidget(new LineWidget(containerWidget(), this));
    // place() sizes the widget to fit the line, since a line has no Left/Top/Width/Height of its
    // own.
    place();
}

void Line::setPoints(double x1, double y1, double x2, double y2)
{
    m_x1 = x1, m_y1 = y1, m_x2 = x2, m_y2 = y2;
    place();
}

void Line::setBorderColor(const QColor& color)
{
    m_color = color;
    widget()->update();
}

void Line::setBorderWidth(int pixels)
{
    m_borderWidth = qMax(1, pixels);
    // The widget's margin depends on the width, so the widget is placed again.
    place();
}

void Line::place()
{
    // The widget covers the endpoints' box, widened on each side by the border width. For example,
    // pixels (10,40)-(30,20) with width 1 give the rect (9,19)-(31,41), and the line is drawn from
    // (1,21) to (21,1).
    const QRect r = QRect(QPoint(twipsToPixels(m_x1), twipsToPixels(m_y1)),
                          QPoint(twipsToPixels(m_x2), twipsToPixels(m_y2)))
                        .normalized()
                        .adjusted(-m_borderWidth, -m_borderWidth, m_borderWidth, m_borderWidth);
    widget()->setGeometry(r);
    widget()->update();
}

// --- Timer ---

Timer::Timer(const ControlInit& init) : Control(init, QStringLiteral("Timer"))
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Each timeout runs the Timer event, if one is set.
        if (onTimer) runEventHandler([&] { onTimer(); });
    });
}

void Timer::setInterval(int milliseconds)
{
    // A negative interval raises 380; 0 is allowed and stops the timer.
    if (milliseconds < 0) invalidValue();
    m_interval = milliseconds;
    restart();
}

void Timer::applyEnabled(bool)
{
    // Enabled only starts or stops the countdown; this kind has no widget to disable.
    restart();
}

void Timer::restart()
{
    // The timer runs only while it is enabled and has a positive interval. Each call starts the
    // full interval anew.
    if (enabled() && m_interval > 0)
        m_timer->start(m_interval);
    else
        m_timer->stop();
}

// --- Menu ---

Menu::Menu(const ControlInit& init) : Control(init, QStringLiteral("Menu"))
{
    m_action = new QAction(this);
    connect(m_action, &QAction::triggered, this, [this] {
        // The classic menu item does not tick itself; only code sets Checked.
        if (m_action->isCheckable()) m_action->setChecked(m_checked);
        fireClick();
    });
    if (Control* parent = container()) {
        // A menu item's container must be a Menu; any other control raises InvalidProcedureCall.
        m_parent = qobject_cast<Menu*>(parent);
        if (!m_parent)
            throw Error(err::InvalidProcedureCall, QStringLiteral("A menu item's container must be a menu"));
        // The item is added to the end of its parent's submenu, so the order of creation is the
        // order shown.
        m_parent->m_items.append(this);
        m_parent->menu()->addAction(m_action);
    } else {
        // A menu without a container is a title on the form's menu bar.
        form()->addMenuTitle(this);
    }
}

QString Menu::caption() const
{
    return m_caption;
}

void Menu::setCaption(const QString& caption)
{
    m_caption = caption;
    // A caption of exactly "-" makes the item a separator with no text.
    const bool separator = caption == QLatin1String("-");
    m_action->setSeparator(separator);
    // A separator with a text is drawn as a titled section, the "-" beside the line.
    m_action->setText(separator ? QString() : caption);
    // A submenu created earlier takes the new caption as its title.
    if (m_menu) m_menu->setTitle(caption);
    // Only a top-level title changes the form's menu bar.
    if (!m_parent) form()->updateMenuBar();
}

void Menu::setChecked(bool on)
{
    m_checked = on;
    // Once an item has been checked, it stays checkable when unchecked, so it keeps its tick
    // space.
    m_action->setCheckable(on || m_action->isCheckable());
    m_action->setChecked(on);
}

void Menu::applyVisible(bool visible)
{
    m_action->setVisible(visible);
    // Hiding or showing a top-level title rebuilds the form's menu bar.
    if (!m_parent) form()->updateMenuBar();
}

void Menu::applyEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
}

QMenu* Menu::menu()
{
    // The submenu is created on first use, owned by the form, with the form's direction at that
    // moment. Its action becomes a submenu entry.
    if (!m_menu) {
        m_menu = new QMenu(m_caption, form());
        m_menu->setLayoutDirection(form()->layoutDirection());
        m_action->setMenu(m_menu);
    }
    return m_menu;
}

// --- SSTab ---

namespace {

// A tab bar whose tabs are exactly as high as the bar the window designed: the style's own height
// would run below the bar, and the bar would cut the captions' lower parts.
class FittedTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;
    void setTabHeight(int pixels)
    {
        // An unchanged height does nothing, so repeated geometry passes cause no relayout.
        if (pixels == m_height) return;
        m_height = pixels;
        // Marks the tabs to be laid out again by their new hint.
        setIconSize(iconSize());
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        // A height of 0, before any TabHeight is set, keeps the style's own height.
        if (m_height > 0) size.setHeight(m_height);
        return size;
    }

private:
    int m_height = 0;
};

} // namespace

SSTab::SSTab(const ControlInit& init, int tabs) : Control(init, QStringLiteral("SSTab"))
{
    // The root widget holds the frame panel, the tab bar and one page widget per tab. The root is
    // what the control's geometry moves.
    auto* root = new QWidget(containerWidget());
    auto* panel = new QFrame(root);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    m_bar = new FittedTabBar(root);
    m_bar->setExpanding(true);
    m_bar->setDrawBase(false);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int tab) {
        // Index -1, when there are no tabs, is ignored.
        if (tab < 0) return;
        showPage(tab);
        fireClick();
        // m_previousTab is updated only after Click, so during Click it still holds the tab that
        // was shown before.
        m_previousTab = tab;
    });
    setWidget(root);
    // Runs after setWidget(), since the pages are parented to the root widget.
    setTabs(tabs);
}

QWidget* SSTab::childArea(int tab) const
{
    // A tab of -1 or below means the first page. A tab at or past the count raises 380.
    const int t = tab < 0 ? 0 : tab;
    if (t >= m_pages.size()) throw Error(380, QStringLiteral("Invalid property value"));
    return m_pages[t];
}

int SSTab::tabs() const
{
    return int(m_pages.size());
}

void SSTab::setTabs(int count)
{
    // At least one tab is required. Growing adds pages named "pageN" with captions "Tab N" from 0;
    // shrinking deletes the last pages and the controls on them.
    if (count < 1) invalidValue();
    // Adding and removing tabs raises no Click.
    QSignalBlocker block(m_bar);
    while (m_pages.size() < count) {
        const int t = int(m_pages.size());
        auto* page = new QWidget(widget());
        page->setObjectName(QStringLiteral("page%1").arg(t));
        m_pages.append(page);
        m_bar->addTab(QStringLiteral("Tab %1").arg(t));
    }
    while (m_pages.size() > count) {
        delete m_pages.takeLast();
        m_bar->removeTab(m_bar->count() - 1);
    }
    geometryChanged();
    // The current tab is kept within range. For example, a current tab 4 after shrinking to 3 tabs
    // shows page 2, and no current tab shows page 0.
    showPage(qBound(0, m_bar->currentIndex(), count - 1));
}

int SSTab::tab() const
{
    return m_bar->currentIndex();
}

void SSTab::setTab(int tab)
{
    if (tab < 0 || tab >= m_pages.size()) invalidValue();
    // Choosing the tab already shown does nothing and raises no Click.
    if (tab == m_bar->currentIndex()) return;
    m_bar->setCurrentIndex(tab);
}

QString SSTab::tabCaption(int tab) const
{
    if (tab < 0 || tab >= m_pages.size()) invalidValue();
    return m_bar->tabText(tab);
}

void SSTab::setTabCaption(int tab, const QString& caption)
{
    if (tab < 0 || tab >= m_pages.size()) invalidValue();
    m_bar->setTabText(tab, caption);
}

bool SSTab::tabVisible(int tab) const
{
    // Visibility and Enabled are passed straight to the tab bar, with no range check here.
    return m_bar->isTabVisible(tab);
}

void SSTab::setTabVisible(int tab, bool on)
{
    m_bar->setTabVisible(tab, on);
}

bool SSTab::tabEnabled(int tab) const
{
    return m_bar->isTabEnabled(tab);
}

void SSTab::setTabEnabled(int tab, bool on)
{
    m_bar->setTabEnabled(tab, on);
}

void SSTab::setTabHeight(double twips)
{
    m_tabHeight = twips;
    geometryChanged();
}

void SSTab::showPage(int tab)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == tab);
    // The pages cover the tab row too, so the bar is raised to stay visible and clickable above
    // them.
    m_bar->raise();
}

void SSTab::geometryChanged()
{
    QWidget* root = widget();
    // Geometry can change before setWidget(), while the root widget does not exist yet.
    if (!root) return;
    const int tabH = twipsToPixels(m_tabHeight);
    // m_bar is created as a FittedTabBar in the constructor, so this cast holds.
    static_cast<FittedTabBar*>(m_bar)->setTabHeight(tabH);
    m_bar->setGeometry(0, 0, root->width(), tabH);
    if (auto* panel = root->findChild<QFrame*>(QStringLiteral("panel"), Qt::FindDirectChildrenOnly))
        panel->setGeometry(0, tabH - 1, root->width(), root->height() - tabH + 1);
    for (QWidget* page : m_pages)
        page->setGeometry(0, 0, root->width(), root->height());
    m_bar->raise();
}

// --- TabStrip ---

TabStrip::TabStrip(const ControlInit& init) : Control(init, QStringLiteral("TabStrip"))
{
    auto* root = new QWidget(containerWidget());
    m_frame = new QFrame(root);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_bar = new QTabBar(root);
    // The strip draws its own frame below the tabs instead of the bar's base line.
    m_bar->setDrawBase(false);
    // The tabs follow the strip's direction; each caption reads as one left-to-right line, as the
    // classic strip drew it: a stored Arabic caption such as "(... (credit" has its brackets where
    // such a line puts them, and a right-to-left line would turn both the wrong way.
    m_bar->setProperty(CaptionsLeftToRight, true);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int i) {
        // Index -1 (no tabs left) raises no Click.
        if (i >= 0) fireClick();
    });
    setWidget(root);
}

int TabStrip::tabCount() const
{
    return m_bar->count();
}

void TabStrip::addTab(const QString& caption, const QString& key)
{
    // Adding tabs raises no Click. The key list runs parallel to the tabs, one key for each tab.
    QSignalBlocker block(m_bar);
    m_bar->addTab(caption);
    m_keys.append(key);
    geometryChanged();
}

void TabStrip::removeTab(int index)
{
    // Indexes are 1-based; anything outside 1 to count raises 35600. Signals are not blocked here,
    // so removing the current tab may raise Click.
    if (index < 1 || index > m_bar->count()) throw Error(35600, QStringLiteral("Index out of bounds"));
    m_bar->removeTab(index - 1);
    m_keys.removeAt(index - 1);
}

void TabStrip::clearTabs()
{
    QSignalBlocker block(m_bar);
    while (m_bar->count())
        m_bar->removeTab(0);
    m_keys.clear();
}

QString TabStrip::tabCaption(int index) const
{
    if (index < 1 || index > m_bar->count()) throw Error(35600, QStringLiteral("Index out of bounds"));
    return m_bar->tabText(index - 1);
}

void TabStrip::setTabCaption(int index, const QString& caption)
{
    if (index < 1 || index > m_bar->count()) throw Error(35600, QStringLiteral("Index out of bounds"));
    m_bar->setTabText(index - 1, caption);
}

QString TabStrip::tabKey(int index) const
{
    if (index < 1 || index > m_bar->count()) throw Error(35600, QStringLiteral("Index out of bounds"));
    return m_keys[index - 1];
}

int TabStrip::selectedIndex() const
{
    // Returns 1-based indexes, and 0 when there is no current tab.
    return m_bar->currentIndex() + 1;
}

void TabStrip::setSelectedIndex(int index)
{
    if (index < 1 || index > m_bar->count()) throw Error(35600, QStringLiteral("Index out of bounds"));
    m_bar->setCurrentIndex(index - 1);
}

void TabStrip::geometryChanged()
{
    QWidget* root = widget();
    if (!root) return;
    // The bar takes its own preferred height. The frame overlaps it by one pixel below.
    const int barH = m_bar->sizeHint().height();
    m_bar->setGeometry(0, 0, root->width(), barH);
    m_frame->setGeometry(0, barH - 1, root->width(), root->height() - barH + 1);
    m_bar->raise();
}

// --- ProgressBar ---

ProgressBar::ProgressBar(const ControlInit& init) : Control(init, QStringLiteral("ProgressBar"))
{
    m_bar = new QProgressBar(containerWidget());
    m_bar->setTextVisible(false);
    // The bar works in 0..10000 steps, so fractional Min, Max and Value still move it smoothly.
    m_bar->setRange(0, 10000);
    setWidget(m_bar);
    apply();
}

void ProgressBar::setMin(double v)
{
    // Min must stay below Max. Value is raised to Min if it falls below.
    if (v >= m_max) invalidValue();
    m_min = v;
    m_value = qMax(m_value, v);
    apply();
}

void ProgressBar::setMax(double v)
{
    // Max must stay above Min. Value is lowered to Max if it rises above.
    if (v <= m_min) invalidValue();
    m_max = v;
    m_value = qMin(m_value, v);
    apply();
}

void ProgressBar::setValue(double v)
{
    // A value outside Min..Max raises 380.
    if (v < m_min || v > m_max) invalidValue();
    m_value = v;
    apply();
}

void ProgressBar::apply()
{
    // The value's share of the range, in ten-thousandths. For example, Min 0, Max 50 and Value 20
    // give 4000.
    m_bar->setValue(qRound((m_value - m_min) / (m_max - m_min) * 10000));
}

// --- ImageList ---

ImageList::ImageList(const ControlInit& init) : Control(init, QStringLiteral("ImageList")) {}

void ImageList::add(const QString& key, const QPixmap& picture)
{
    // Keys must be unique, but an empty key may repeat. Such pictures can be reached only by
    // index.
    if (!key.isEmpty() && m_keys.contains(key))
        throw Error(35602, QStringLiteral("Key is not unique in collection"));
    m_keys.append(key);
    m_pixmaps.append(picture);
}

bool ImageList::contains(const QString& key) const
{
    return !key.isEmpty() && m_keys.contains(key);
}

QPixmap ImageList::picture(const QString& key) const
{
    const qsizetype i = key.isEmpty() ? -1 : m_keys.indexOf(key);
    // An empty key is never found and raises 35601, naming the key.
    if (i < 0) throw Error(35601, QStringLiteral("Element not found"), key);
    return m_pixmaps[i];
}

QPixmap ImageList::picture(int index) const
{
    // Indexes are 1-based, in the order the pictures were added.
    if (index < 1 || index > m_pixmaps.size()) throw Error(35600, QStringLiteral("Index out of bounds"));
    return m_pixmaps[index - 1];
}

void ImageList::clear()
{
    m_keys.clear();
    m_pixmaps.clear();
}

// --- CustomControl ---

CustomControl::CustomControl(const ControlInit& init, const QString& kind, QWidget* w, Traits traits)
    : Control(init, kind), m_traits(traits)
{
    // The caller's widget is moved into the container's area before setWidget() applies the stored
    // geometry.
    w->setParent(containerWidget());
    setWidget(w);
}

CustomControl::CustomControl(const ControlInit& init, const QString& kind, QWidget* w)
    : CustomControl(init, kind, w, Traits{})
{
}

} // namespace platform::ui
