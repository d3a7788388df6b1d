// The standard control kinds: labels, buttons, boxes, lists, frames, pictures, shapes, timers, menus,
// tab controls, progress bars, image lists and a host for custom controls.
#pragma once

#include "control.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QStringList>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QTabBar;
class QTimer;
class QPlainTextEdit;

namespace platform::ui {

class PictureFrame;

// Label: caption, alignment, Click/DblClick. BackStyle 0 is transparent (the default here), 1 opaque.
class Label : public Control
{
    Q_OBJECT
public:
    explicit Label(const ControlInit& init);
    bool hasCaption() const override { return true; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool hasRightToLeft() const override { return true; }
    bool hasAlignment() const override { return true; }
    void setWordWrap(bool on);
    // One line, shortened with an ellipsis when it is wider than the label, where `mode` says
    // (Qt::ElideNone: never); the caption itself stays whole.
    void setElide(Qt::TextElideMode mode);
    // Shortened in its middle: a long path keeps its start and its file name.
    void setElideMiddle(bool on) { setElide(on ? Qt::ElideMiddle : Qt::ElideNone); }
    // The caption is shown as one left-to-right run (a path or a file name) inside the label's own
    // direction: an Arabic file name keeps its ".MDB" at its end. The caption itself is unchanged.
    void setLeftToRightText(bool on);
    void setBackStyle(int style);   // 0 transparent, 1 opaque
    void setBorderStyle(int style); // 0 none, 1 fixed single
    QLabel* label() const { return m_label; }

protected:
    void applyAlignment() override;
    bool filterEvent(QObject* watched, QEvent* event) override;

private:
    void showCaption();

    QLabel* m_label;
    Qt::TextElideMode m_elide = Qt::ElideNone;
    bool m_leftToRightText = false;
};

// CommandButton: caption ("&" marks the access key), Default (Enter) and Cancel (Esc) buttons, an
// optional picture.
class CommandButton : public Control
{
    Q_OBJECT
public:
    explicit CommandButton(const ControlInit& init);
    bool hasCaption() const override { return true; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool hasRightToLeft() const override { return true; }
    // Enter anywhere in the form presses the default button, Esc the cancel button.
    void setDefault(bool on);
    bool isDefault() const { return m_default; }
    void setCancel(bool on);
    bool isCancel() const { return m_cancel; }
    void setPicture(const QPixmap& picture);
    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
    bool m_default = false;
    bool m_cancel = false;
};

// CheckBox: Value 0 unchecked, 1 checked, 2 greyed; Click when the value changes (also from code).
class CheckBox : public Control
{
    Q_OBJECT
public:
    explicit CheckBox(const ControlInit& init);
    bool hasCaption() const override { return true; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool hasRightToLeft() const override { return true; }
    bool hasAlignment() const override { return true; }
    int value() const;
    void setValue(int value);
    QCheckBox* checkBox() const { return m_box; }

protected:
    void applyAlignment() override;

private:
    QCheckBox* m_box;
    bool m_settingValue = false;
};

// OptionButton: option buttons in one container exclude each other. Click when one becomes chosen.
class OptionButton : public Control
{
    Q_OBJECT
public:
    explicit OptionButton(const ControlInit& init);
    bool hasCaption() const override { return true; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool hasRightToLeft() const override { return true; }
    bool hasAlignment() const override { return true; }
    bool value() const;
    void setValue(bool on);
    QRadioButton* radioButton() const { return m_radio; }

protected:
    void applyAlignment() override;

private:
    QRadioButton* m_radio;
};

// Frame: a captioned box that contains controls (their coordinates are relative to its corner).
class Frame : public Control
{
    Q_OBJECT
public:
    explicit Frame(const ControlInit& init);
    bool hasCaption() const override { return true; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool hasRightToLeft() const override { return true; }
    QWidget* childArea(int tab = -1) const override;
    void setBorderStyle(int style); // 0 none, 1 fixed single

protected:
    void applyAlignment() override; // the caption stands at the reading start

private:
    QGroupBox* m_box;
};

// TextBox: text, alignment, Locked, MaxLength, PasswordChar, MultiLine, selection; Change on each edit.
class TextBox : public Control
{
    Q_OBJECT
public:
    explicit TextBox(const ControlInit& init, bool multiLine = false);
    bool hasText() const override { return true; }
    QString text() const override;
    void setText(const QString& text) override;
    bool hasRightToLeft() const override { return true; }
    bool hasAlignment() const override { return true; }
    bool locked() const;
    void setLocked(bool on);
    void setMaxLength(int length); // 0: no limit
    void setPasswordChar(const QString& ch);
    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;
    void selectAll();
    bool isMultiLine() const { return m_multi != nullptr; }
    QLineEdit* lineEdit() const { return m_edit; }

protected:
    void applyAlignment() override;

private:
    QLineEdit* m_edit = nullptr;
    QPlainTextEdit* m_multi = nullptr;
};

// MaskEdBox: a text box with an input mask ("##/##/####"; "#" a digit, other characters literal).
// Text is the shown text with the literals, ClipText only what was typed.
class MaskEdBox : public Control
{
    Q_OBJECT
public:
    explicit MaskEdBox(const ControlInit& init);
    bool hasText() const override { return true; }
    QString text() const override;
    void setText(const QString& text) override;
    QString mask() const { return m_mask; }
    void setMask(const QString& mask);
    QString clipText() const;
    QLineEdit* lineEdit() const { return m_edit; }

private:
    QLineEdit* m_edit;
    QString m_mask;
};

// ComboBox: Style 0 drop-down combo (editable), 2 drop-down list. Entries carry ItemData. Click when
// the chosen entry changes (by the user or by setting ListIndex), Change when the edit text is typed.
class ComboBox : public Control
{
    Q_OBJECT
public:
    enum Style { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };
    explicit ComboBox(const ControlInit& init, Style style = DropDownList);
    bool hasText() const override { return true; }
    QString text() const override;
    void setText(const QString& text) override;
    bool hasRightToLeft() const override { return true; }
    void addItem(const QString& text, int index = -1); // index -1 appends
    void removeItem(int index);
    void clear();
    int listCount() const;
    QString list(int index) const;
    void setList(int index, const QString& text);
    long itemData(int index) const;
    void setItemData(int index, long data);
    int listIndex() const; // -1 when nothing is chosen
    void setListIndex(int index);
    int newIndex() const { return m_newIndex; } // where the last addItem put its entry
    QComboBox* comboBox() const { return m_combo; }

private:
    QComboBox* m_combo;
    int m_newIndex = -1;
};

// ListBox: entries with ItemData, single or multiple selection, optional check boxes (Style 1).
class ListBox : public Control
{
    Q_OBJECT
public:
    explicit ListBox(const ControlInit& init, bool multiSelect = false, bool checkBoxes = false);
    bool hasText() const override { return true; }
    QString text() const override; // the chosen entry's text
    bool hasRightToLeft() const override { return true; }
    void addItem(const QString& text, int index = -1);
    void removeItem(int index);
    void clear();
    int listCount() const;
    QString list(int index) const;
    void setList(int index, const QString& text);
    long itemData(int index) const;
    void setItemData(int index, long data);
    int listIndex() const;
    void setListIndex(int index);
    bool selected(int index) const; // selected, or checked for a check box list
    void setSelected(int index, bool on);
    int selCount() const;
    int newIndex() const { return m_newIndex; }
    int topIndex() const;
    void setTopIndex(int index);
    QListWidget* listWidget() const { return m_list; }

private:
    QListWidget* m_list;
    bool m_checkBoxes;
    int m_newIndex = -1;
};

// PictureBox: a panel that contains controls and may show a picture; BorderStyle 0 none, 1 fixed.
class PictureBox : public Control
{
    Q_OBJECT
public:
    explicit PictureBox(const ControlInit& init);
    bool hasRightToLeft() const override { return true; }
    QWidget* childArea(int tab = -1) const override;
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }
    void setBorderStyle(int style);
    double scaleWidth() const; // inner size in twips
    double scaleHeight() const;

private:
    PictureFrame* m_frame;
    QPixmap m_picture;
};

// Image: a picture, stretched to the control when Stretch is on.
class Image : public Control
{
    Q_OBJECT
public:
    explicit Image(const ControlInit& init);
    bool hasFont() const override { return false; }
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }
    void setStretch(bool on);

private:
    QLabel* m_label;
    QPixmap m_picture;
    bool m_stretch = false;
};

// Shape: a rectangle (0), square (1), oval (2), circle (3), rounded rectangle (4) or rounded square (5).
// It takes no mouse input.
class Shape : public Control
{
    Q_OBJECT
public:
    explicit Shape(const ControlInit& init);
    bool hasFont() const override { return false; }
    bool hasToolTip() const override { return false; }
    void setShape(int shape);
    int shape() const { return m_shape; }
    void setBorderColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderWidth(int pixels);
    void setFillColor(const QColor& color);
    void setFillStyle(int style); // 0 solid, 1 transparent (the default)
    void setBackStyle(int style); // 0 transparent (the default), 1 opaque with BackColor

private:
    friend class ShapeWidget;
    int m_shape = 0;
    QColor m_borderColor = Qt::black;
    int m_borderWidth = 1;
    QColor m_fillColor = Qt::black;
    int m_fillStyle = 1;
    int m_backStyle = 0;
    QColor m_back = Qt::white;
};

// Line: from (x1, y1) to (x2, y2) in twips within its container. It has no Left/Top/Width/Height.
class Line : public Control
{
    Q_OBJECT
public:
    explicit Line(const ControlInit& init);
    bool hasPosition() const override { return false; }
    bool hasFont() const override { return false; }
    bool hasToolTip() const override { return false; }
    void setPoints(double x1, double y1, double x2, double y2);
    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }
    void setBorderColor(const QColor& color);
    QColor borderColor() const { return m_color; }
    void setBorderWidth(int pixels);

private:
    friend class LineWidget;
    void place();
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    QColor m_color = Qt::black;
    int m_borderWidth = 1;
};

// Timer: raises onTimer every Interval milliseconds while Enabled (setEnabled) and Interval > 0.
class Timer : public Control
{
    Q_OBJECT
public:
    explicit Timer(const ControlInit& init);
    int interval() const { return m_interval; }
    void setInterval(int milliseconds);
    std::function<void()> onTimer;
    QTimer* timer() const { return m_timer; }

protected:
    void applyEnabled(bool enabled) override;

private:
    void restart();
    QTimer* m_timer;
    int m_interval = 0;
};

// Menu: a menu title (on the form's menu bar when visible) or an item of a parent menu (the container
// given to Form::add). Caption "-" is a separator. A hidden title can still pop up through
// Form::popupMenu. Visible, Enabled and Checked are the item's. Choosing it runs onClick.
class Menu : public Control
{
    Q_OBJECT
public:
    explicit Menu(const ControlInit& init);
    bool hasCaption() const override { return true; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool hasToolTip() const override { return false; }
    bool checked() const { return m_checked; }
    void setChecked(bool on);
    Menu* parentMenu() const { return m_parent; }
    QList<Menu*> items() const { return m_items; }
    QAction* action() const { return m_action; }
    // The drop-down of a menu with items (created on first use).
    QMenu* menu();

protected:
    void applyVisible(bool visible) override;
    void applyEnabled(bool enabled) override;

private:
    friend class Form;
    Menu* m_parent = nullptr;
    bool m_checked = false;
    QString m_caption;
    QList<Menu*> m_items;
    QAction* m_action;
    QMenu* m_menu = nullptr;
};

// SSTab: a tabbed dialog. Its pages are containers: a control on page p is added with
// Form::add<T>(name, tab->page(p)); coordinates are relative to the tab control's corner. Tab numbers
// start at 0. Click fires when the current tab changes (previousTab is the one left).
// A control on a page that is not shown keeps its Left as placed and is hidden with its page (the
// classic tab control moved such controls 75000 twips to the left instead); containerTab() tells
// which page a control is on.
class SSTab : public Control
{
    Q_OBJECT
public:
    explicit SSTab(const ControlInit& init, int tabs = 3);
    Container page(int tab) { return Container(this, tab); }
    QWidget* childArea(int tab = -1) const override;
    int tabs() const;
    void setTabs(int count);
    int tab() const; // the current page
    void setTab(int tab);
    QString tabCaption(int tab) const;
    void setTabCaption(int tab, const QString& caption);
    bool tabVisible(int tab) const;
    void setTabVisible(int tab, bool on);
    bool tabEnabled(int tab) const;
    void setTabEnabled(int tab, bool on);
    void setTabHeight(double twips);
    double tabHeight() const { return m_tabHeight; }
    int previousTab() const { return m_previousTab; }
    QTabBar* tabBar() const { return m_bar; }

protected:
    void geometryChanged() override;

private:
    void showPage(int tab);
    QTabBar* m_bar;
    QList<QWidget*> m_pages;
    double m_tabHeight = 300;
    int m_previousTab = 0;
};

// TabStrip: a row of tabs that contains nothing (the window shows its own controls per tab). Tabs are
// numbered from 1. Click fires when the chosen tab changes.
class TabStrip : public Control
{
    Q_OBJECT
public:
    explicit TabStrip(const ControlInit& init);
    int tabCount() const;
    void addTab(const QString& caption, const QString& key = {});
    void removeTab(int index);
    void clearTabs();
    QString tabCaption(int index) const;
    void setTabCaption(int index, const QString& caption);
    QString tabKey(int index) const;
    int selectedIndex() const; // 0 when none
    void setSelectedIndex(int index);
    QTabBar* tabBar() const { return m_bar; }

protected:
    void geometryChanged() override;

private:
    QFrame* m_frame;
    QTabBar* m_bar;
    QStringList m_keys;
};

// ProgressBar: Min, Max and Value.
class ProgressBar : public Control
{
    Q_OBJECT
public:
    explicit ProgressBar(const ControlInit& init);
    bool hasFont() const override { return false; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    double value() const { return m_value; }
    void setMin(double v);
    void setMax(double v);
    // Raises error 380 (invalid property value) outside Min..Max.
    void setValue(double v);
    QProgressBar* progressBar() const { return m_bar; }

private:
    void apply();
    QProgressBar* m_bar;
    double m_min = 0, m_max = 100, m_value = 0;
};

// ImageList: pictures by key and by 1-based index, for tree views and buttons. Not visible.
class ImageList : public Control
{
    Q_OBJECT
public:
    explicit ImageList(const ControlInit& init);
    bool hasToolTip() const override { return false; }
    // Adds a picture; a key already present raises 35602.
    void add(const QString& key, const QPixmap& picture);
    int count() const { return int(m_pixmaps.size()); }
    bool contains(const QString& key) const;
    // The picture of a key; raises 35601 (element not found) for an unknown key.
    QPixmap picture(const QString& key) const;
    QPixmap picture(int index) const; // 1-based
    void clear();

private:
    QList<QPixmap> m_pixmaps;
    QStringList m_keys;
};

// A control of another kind (a control library's control, such as a date box) hosted in the form's
// control model. Pass the widget to host (it is reparented to the container) and the kind name the
// control reports. Such a control has caption, alignment and right-to-left flag only when its
// provider says so through the flags.
class CustomControl : public Control
{
    Q_OBJECT
public:
    struct Traits
    {
        bool rightToLeft = true; // has the right-to-left flag
        bool alignment = false;
        bool font = true;
    };
    CustomControl(const ControlInit& init, const QString& kind, QWidget* widget, Traits traits);
    CustomControl(const ControlInit& init, const QString& kind, QWidget* widget);
    bool hasRightToLeft() const override { return m_traits.rightToLeft; }
    bool hasAlignment() const override { return m_traits.alignment; }
    bool hasFont() const override { return m_traits.font; }

private:
    Traits m_traits;
};

} // namespace platform::ui
