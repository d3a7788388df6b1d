// Control: the base of every control of a window (name, kind, container, index order, twips geometry,
// caption, tool tip, right-to-left flag, alignment, font, colours) and its classic events.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>

namespace platform::ui {

class Form;
class Control;

// "Object doesn't support this property or method": what reading or writing a property raises on a
// control kind that lacks it. Passes that walk every control (mirroring, translation, fonts) test the
// has...() functions or catch platform::Error.
constexpr int ErrNoSuchProperty = 438;

// A widget property: when true, the style lays the widget's tab captions out left to right whatever
// the widget's direction (the tab strip's captions are stored for a left-to-right line).
constexpr char CaptionsLeftToRight[] = "tallexCaptionsLeftToRight";

// The direction a text reads in on its own: that of its first letter of a script with a direction
// (Arabic or Latin), or fallback for a text without one (numbers, signs). A grid cell or header
// lays its text out so, whatever the grid's direction: "No." in a right-to-left grid stays "No.".
Qt::LayoutDirection textDirection(const QString& text, Qt::LayoutDirection fallback);

// Where a control lies: directly on the form (no control), in a Frame or PictureBox, or on one page of
// an SSTab (tab = page number from 0). A control's Left and Top are measured from its container's
// top-left corner, for an SSTab from the corner of the whole tab control (tab row included).
struct Container
{
    Container() = default;
    Container(std::nullptr_t) {}
    Container(Control* c, int page = -1) : control(c), tab(page) {}
    Control* control = nullptr;
    int tab = -1;
};

// What every control constructor takes; Form::add() fills it in.
struct ControlInit
{
    Form* form = nullptr;
    QString name;
    int index = -1; // index within a control array, -1 for a plain control
    Container container;
};

// Base of every control. A Control is a QObject owned by its form; the Qt widget that shows it (if
// any) is a child of its container's widget and is reached through widget(). Geometry is kept in
// twips exactly as set, so that reading back gives what was set; the widget gets the nearest pixels.
//
// Properties a kind does not have raise platform::Error 438 (ErrNoSuchProperty); hasCaption(),
// hasText(), hasAlignment(), hasRightToLeft(), hasFont() and hasPosition() tell in advance.
//
// Events are plain callbacks, set by the window that owns the control:
//     CmdSave->onClick = [this] { save(); };
//     Text1->onKeyDown = [this](int& keyCode, int shift) { if (keyCode == vbKeyReturn) { find(); keyCode = 0;
//     } };
// Setting keyCode (KeyDown) or keyAscii (KeyPress) to 0 swallows the key; changing keyAscii types the
// new character instead.
class Control : public QObject
{
    Q_OBJECT
public:
    ~Control() override;

    // A control library's own control derives from Control too: its constructor takes the
    // ControlInit, creates its widget parented to containerWidget() and calls setWidget().

    const QString& name() const { return m_name; }
    int index() const { return m_index; } // -1 when not part of a control array
    bool isArrayItem() const { return m_index >= 0; }
    // The kind name as the classic class name: "Label", "CommandButton", "TreeView", "MSFlexGrid", ...
    const QString& kind() const { return m_kind; }
    Form* form() const { return m_form; }
    // The container control; nullptr when the control lies directly on the form. Menu items give
    // their parent menu.
    Control* container() const { return m_container.control; }
    // The SSTab page the control lies on, -1 when its container is no SSTab.
    int containerTab() const { return m_container.tab; }
    // The Qt widget that shows the control; nullptr for Timer, Menu and ImageList.
    QWidget* widget() const { return m_widget; }
    // The widget that children placed in this control are parented to (Frame, PictureBox, SSTab page).
    // Raises error 5 for kinds that cannot contain controls.
    virtual QWidget* childArea(int tab = -1) const;

    // --- geometry in twips, relative to the container ---
    // False for kinds without Left/Top/Width/Height (Timer, Menu, ImageList, Line); their geometry
    // functions raise error 438 (Line has x1/y1/x2/y2 instead).
    virtual bool hasPosition() const { return m_widget != nullptr; }
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void move(double left, double top);
    void move(double left, double top, double width, double height);

    // --- texts ---
    // Caption: Label, CommandButton, CheckBox, Frame, OptionButton, Menu, and custom controls that
    // give one.
    virtual bool hasCaption() const { return false; }
    virtual QString caption() const;
    virtual void setCaption(const QString& caption);
    // Text: TextBox, MaskEdBox, ComboBox, ListBox (selected entry), grids (current cell).
    virtual bool hasText() const { return false; }
    virtual QString text() const;
    virtual void setText(const QString& text);
    // Tool tip (every visible kind; Timer, Menu and ImageList have none and raise 438).
    virtual bool hasToolTip() const { return m_widget != nullptr; }
    QString toolTipText() const;
    void setToolTipText(const QString& tip);
    // A free text the window may keep on the control.
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // --- right to left, alignment, font, colours ---
    // The right-to-left flag. Kinds that have it: Label, CommandButton, CheckBox, Frame, OptionButton,
    // TextBox, ComboBox, ListBox, PictureBox, MSFlexGrid, DataGrid (and custom controls that say so).
    // Setting it sets the widget's Qt layout direction (text direction, check box side, arrows,
    // scroll bar side). Kinds without it raise 438: Image, Shape, Line, Timer, Menu, MaskEdBox,
    // SSTab, TabStrip, TreeView, ProgressBar, ImageList.
    virtual bool hasRightToLeft() const { return false; }
    bool rightToLeft() const;
    void setRightToLeft(bool rtl);
    // Lays the widget out right to left without the flag (the tree's or tab row's own window style).
    void setLayoutRightToLeft(bool rtl);
    bool layoutRightToLeft() const;
    // Alignment: 0 left, 1 right, 2 centre. Label, CheckBox, OptionButton, TextBox. Left and right are
    // absolute: they do not swap with the layout direction, except that a right-to-left text box
    // starts its text at the right for 0 (its reading start). The box of a check box or option
    // button stands at its reading start: on the right exactly when the right-to-left flag is set,
    // so that a window mirrored to left to right has every box on the left.
    virtual bool hasAlignment() const { return false; }
    int alignment() const;
    void setAlignment(int alignment);
    // Font: every kind with a widget except Image, Shape, Line and ProgressBar.
    virtual bool hasFont() const { return m_widget != nullptr; }
    QFont font() const;
    void setFont(const QFont& font);
    QColor foreColor() const;
    void setForeColor(const QColor& color);
    QColor backColor() const;
    void setBackColor(const QColor& color);

    // --- state ---
    // The control's own flags (Visible reads True while the form is hidden). For a Timer, Enabled
    // starts and stops it; for a Menu, Visible and Enabled are the item's.
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setFocus();
    bool hasFocus() const;
    // Repaints now (the classic Refresh).
    void refresh();
    void zOrder(int position = 0); // 0 to the front, 1 to the back

    // --- events ---
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onChange;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyCode, int shift)> onKeyUp;
    std::function<void(int& keyAscii)> onKeyPress;
    // Mouse position in twips within the control.
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;

    // Raises the events from code, as a user's action would (tests and "value = True" semantics).
    void fireClick();

protected:
    // Registers the control with its form (index order) and checks the name/index is free.
    Control(const ControlInit& init, const QString& kind);
    // Shows the control through this widget: applies stored geometry, direction and tool tip, and
    // routes the widget's keyboard, mouse and focus events to the callbacks. Called once by the
    // subclass constructor, with a widget parented to containerWidget().
    void setWidget(QWidget* widget);
    // The widget new controls of this control's container are parented to.
    QWidget* containerWidget() const;
    // Lets a kind take events its widget does not deliver itself (e.g. Click from QAbstractButton).
    // Returns true to swallow the event.
    virtual bool filterEvent(QObject* watched, QEvent* event);
    // Applies the alignment and direction to the widget; kinds with alignment override.
    virtual void applyAlignment();
    // Geometry hook for kinds that lay out children when resized.
    virtual void geometryChanged() {}
    // Visible/Enabled of kinds without a widget (Menu, Timer) or with their own meaning.
    virtual void applyVisible(bool visible);
    virtual void applyEnabled(bool enabled);
    // Kinds whose widget has no click of its own get Click/DblClick from mouse release/double click.
    void setClickFromMouse(bool on) { m_clickFromMouse = on; }
    // The widget whose mouse events count (a scroll area's viewport); defaults to widget().
    void setMouseWidget(QWidget* w);
    [[noreturn]] void raiseNoSuchProperty(const char* property) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_alignment = 0;
    bool m_rightToLeft = false;

private:
    void applyGeometry();
    bool handleKey(QEvent* event);
    void watch(QWidget* w);

    Form* m_form;
    QString m_name;
    QString m_kind;
    int m_index;
    Container m_container;
    QPointer<QWidget> m_widget;
    QString m_tag;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_clickFromMouse = false;
    bool m_inSyntheticKey = false;
    QPointer<QWidget> m_mouseWidget;
};

} // namespace platform::ui
